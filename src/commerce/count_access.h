// SPDX-License-Identifier: GPL-3.0-or-later
// Stored use counters, one per key in the key-value store (an absent key counts 0): they let the
// game do something only the first N times ("showcalibrate", "scalefield") or only after N times
// ("adsopencount"). Counters survive restarts and are never reset by the game.
#pragma once

#include <string>

namespace nf {

class CountAccess {
 public:
  CountAccess() = delete;

  static constexpr int countbanner = 80;
  static constexpr int countopen = 80;
  static constexpr int countinter = 80;

  // True for the first `maxvalue` calls with `key`, false from then on.
  static bool notShow(const std::string& key, int maxvalue);

  // False for the first `maxvalue` + 1 calls with `key`, true from then on; the counter stops at
  // `maxvalue` + 1.
  static bool Show(const std::string& key, int maxvalue);
};

}  // namespace nf
