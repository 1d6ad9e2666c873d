// SPDX-License-Identifier: GPL-3.0-or-later
// One shot or one pass of the match.
#pragma once

#include <vector>

#include "core/data_field.h"

namespace nf {

struct GameHistory {
  int playerindex = -1;         // who acted
  int fieldindex = -1;          // the sea fired at; a pass records 0
  int enver = -1;               // carried, never read
  std::vector<Cell> cellslist;  // the cells fired at, in firing order; empty for a pass
  NF_FIELDS(GameHistory, playerindex, fieldindex, enver, cellslist);
};

}  // namespace nf
