// SPDX-License-Identifier: GPL-3.0-or-later
// The one shared random source of the game. Every draw of the rules, the robot and the screens
// goes through it, so that a test that seeds it replays a whole match; only decoration draws from
// a source of its own (DecorRange).
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  // A whole number in [min, maxExclusive); min itself when the range is empty.
  static int Range(int min, int maxExclusive);
  // A float in [min, max].
  static float RangeFloat(float min, float max);
  // A float in [0, 1].
  static float Value();
  static void Seed(std::uint64_t seed);

  // A whole number in [min, maxExclusive) from a second source for what only looks alive (a
  // blinking icon): such draws come once a frame or so, and taking them from the seeded source
  // would make a seeded match depend on how many frames ran before it.
  static int DecorRange(int min, int maxExclusive);
};

}  // namespace platform
