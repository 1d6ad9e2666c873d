// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/enums.h"

#include <array>

namespace nf {

// Indexes a table laid out in enum order, so a new kind needs its name at the matching position; 4
// gives "Single".
std::string GameTypeName(int gametype) {
  static const std::array<const char*, GameType::count> names = {"Single", "Friend", "Net",
                                                                 "Tutorial"};
  if (gametype < 0 || gametype >= GameType::count) gametype = GameType::Single;
  return names[static_cast<std::size_t>(gametype)];
}

}  // namespace nf
