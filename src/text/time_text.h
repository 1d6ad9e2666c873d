// SPDX-License-Identifier: GPL-3.0-or-later
// The "mm:ss" form in which every turn time is shown: the running timer and the game cards.
#pragma once

#include <string>

namespace nf {

// Only time left is ever shown, so a negative count reads as no time left ("00:00").
std::string MinutesSecondsText(int second);

}  // namespace nf
