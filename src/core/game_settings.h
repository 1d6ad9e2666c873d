// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of one game type and of the match played with them, and the fixed tables the
// derived values come from.
#pragma once

#include <array>
#include <string>

#include "core/ref.h"

namespace nf {

// The fixed tables of the configuration (class-wide values of CoreConfigController).
struct ConfigTables {
  static constexpr int offsetindexplayer = 2;  // indexcountplayers + this = number of players
  static constexpr int limitplayers = 9;       // most players, and the length of the name list
  static constexpr int limitsaves = 2;         // states kept by a save slot
  static constexpr int defaultselectindexfield = 0;
  static constexpr std::array<int, 10> timerlist = {0, 15, 30, 45, 60, 90, 120, 180, 240, 300};
  static constexpr std::array<int, 1> fieldssizelist = {10};
};

struct GameSettings {
  int indexgametype = 0;  // a GameType value
  int indexgamename = 0;  // into fieldssizelist
  int version = 0;        // the application's version as a whole number (online matches)
  int indexlanguage = 0;
  std::string myword;  // carried
  bool onlyfriends = false;
  int indexlevelbot = 0;
  int indexcountplayers = 0;  // number of players minus 2
  int indextimerstarted = 2;  // into timerlist: 30 seconds
  int indexuseweapon = 0;     // 0 every strike kind, 1 the single cell only
  // Online: players not seated may watch the match. Absent from tables and saves made before
  // the setting existed, which therefore stay private.
  bool allowwatch = false;

  // fieldssizelist[indexgamename]; an index outside the list acts as the default one.
  int FieldSize() const;
  // indexcountplayers + 2, never more than 9 and, for a stored value below 0, 2.
  int MaxPlayers() const;
  // timerlist[indextimerstarted]; an index outside the list means no time limit (0).
  int CountTimer() const;
  // The first position of `fsize` in fieldssizelist, or -1.
  static int GetIndexFieldsBySize(int fsize);

  NF_FIELDS(GameSettings, indexgametype, indexgamename, version, indexlanguage, myword, onlyfriends,
            indexlevelbot, indexcountplayers, indextimerstarted, indexuseweapon, allowwatch);
};

}  // namespace nf
