// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game_settings.h"

#include <algorithm>

namespace nf {

// Turns stored setting indexes into usable values. Each getter checks or clamps its index on every
// call and leaves the field as it was, so a bad stored value stays visible but does not reach a
// table. GetIndexFieldsBySize goes the other way, from a size to its index.
int GameSettings::FieldSize() const {
  const int count = static_cast<int>(ConfigTables::fieldssizelist.size());
  const int index = (indexgamename >= 0 && indexgamename < count)
                        ? indexgamename
                        : ConfigTables::defaultselectindexfield;
  return ConfigTables::fieldssizelist[static_cast<std::size_t>(index)];
}

int GameSettings::MaxPlayers() const {
  // Clamped before adding, so that no stored value can overflow; 8 and more still give nine.
  const int index = std::clamp(indexcountplayers, 0,
                               ConfigTables::limitplayers - ConfigTables::offsetindexplayer);
  // 0 gives 2 players and 5 gives 7; a stored 12 was clamped to 7 and gives 9.
  return index + ConfigTables::offsetindexplayer;
}

int GameSettings::CountTimer() const {
  const int count = static_cast<int>(ConfigTables::timerlist.size());
  if (indextimerstarted < 0 || indextimerstarted >= count) return 0;
  return ConfigTables::timerlist[static_cast<std::size_t>(indextimerstarted)];
}

int GameSettings::GetIndexFieldsBySize(int fsize) {
  const auto& sizes = ConfigTables::fieldssizelist;
  auto it = std::find(sizes.begin(), sizes.end(), fsize);
  return it == sizes.end() ? -1 : static_cast<int>(it - sizes.begin());
}

}  // namespace nf
