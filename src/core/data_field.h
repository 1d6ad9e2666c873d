// SPDX-License-Identifier: GPL-3.0-or-later
// One player's sea: the fleet and the use counters of the strike kinds.
#pragma once

#include <array>
#include <vector>

#include "core/ref.h"

namespace nf {

// Deck counts of the ten ships of every fleet, in fleet order; a ship's index is its position here.
inline constexpr std::array<int, 10> kFleetDecks = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
// The strike kinds of the strike table, and so the use counters every sea keeps.
inline constexpr int kStrikeKinds = 7;
// A match counter (strike uses, bonus coins, shots, hits) above this is no match this game played;
// stored ones are held below it, so the sums the rules make of them cannot overflow.
inline constexpr int kMatchCounterLimit = 1000000;

// A cell is one integer, row x size + column; row 0 is the top row, column 0 the left.
struct Cell {
  int index = -1;   // -1: not placed
  int result = -1;  // a ShootType value: -1 nothing known (for a deck: intact), 0 hit, 1 miss
  NF_FIELDS(Cell, index, result);
};

// How many times the sea's owner has fired one strike kind in this match.
struct MaxStrike {
  int strike = 0;
  NF_FIELDS(MaxStrike, strike);
};

struct Ship {
  int index = 0;   // position in shipslist (0 ... 9)
  int life = 0;    // decks not yet hit; 0 means destroyed
  int direct = 0;  // 0 horizontal (decks run to increasing column), 1 vertical (increasing row)
  std::vector<Cell> decks;
  NF_FIELDS(Ship, index, life, direct, decks);
};

struct DataField {
  using Ship = nf::Ship;
  using Cell = nf::Cell;
  using MaxStrike = nf::MaxStrike;

  std::vector<Ship> shipslist;
  std::vector<MaxStrike> maxStrike;  // one entry per strike kind, in the order of the strike table
  NF_FIELDS(DataField, shipslist, maxStrike);
};

}  // namespace nf
