// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's random source is the game's one shared source, so a seeded test replays every draw.
#pragma once

#include "platform/random.h"

namespace engine {
using Random = platform::Random;
}  // namespace engine
