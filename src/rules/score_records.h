// SPDX-License-Identifier: GPL-3.0-or-later
// The records of scoring: the naval rank of an experience value and the local best-players table.
#pragma once

#include <string>
#include <vector>

#include "core/player.h"
#include "core/ref.h"

namespace nf {

// The experience step of the rank ladder: rank i begins at 500 x i x (i + 1).
inline constexpr int kStepProgress = 1000;

// The rank of one experience value and the progress towards the next rank.
struct PlayerLevel {
  int step = kStepProgress;
  int prev = 0;            // experience at which the current rank began
  int next = 0;            // experience at which the next rank begins; 0 at the top rank
  int lvl = 0;             // the rank, 0 ... 17
  float indicator = 0.0f;  // progress from prev to next, 0 ... 1
  float average = 0.0f;    // carried
  NF_FIELDS(PlayerLevel, step, prev, next, lvl, indicator, average);
};

// The best players of this device, stored under "localscore_0". Of each entry the name, the type
// and the long-term figures carry the meaning.
struct BestPlayers {
  std::string title;
  std::vector<Ref<Player>> players;
  NF_FIELDS(BestPlayers, title, players);
};

}  // namespace nf
