// SPDX-License-Identifier: GPL-3.0-or-later
// The date stamp of score records: the device clock as "yyyy/MM/dd HH:mm:ss" in local time.
#pragma once

#include <string>

namespace nf {

std::string DateStamp();

}  // namespace nf
