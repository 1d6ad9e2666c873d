// SPDX-License-Identifier: GPL-3.0-or-later
// The robot's levels beyond the standard one: what each level fires at on one opponent's sea,
// from what the sea shows (its shot cells, its sunk ships and the deck counts still afloat).
//
// Easy fires at a random open cell and never chases a wounded ship on purpose. Hard counts, for
// every open cell, the placements of the ships still afloat that cover it (no ship touches
// another, not even at a corner, and every known hit must belong to a placement) and fires at the
// densest cell; while a ship is wounded it only counts placements through that ship. Admiral, while
// hunting, also weighs how often a cell would lie next to a ship rather than under one (such a
// miss is shown for free once that ship sinks), adds a parity sieve, once few ships are left
// counts whole fleets of them instead of one ship at a time, and once only single-deckers are left
// weighs where they lie by how the game lays its fleet.
#pragma once

#include <vector>

namespace nf {

// The robot levels as `indexlevelbot` stores them; 0 is the stored default.
struct RobotLevel {
  enum Value : int { Standard = 0, Easy = 1, Hard = 2, Admiral = 3 };
  static constexpr int count = 4;
};

// What one sea shows to its opponents.
struct SeaView {
  enum Mark : unsigned char { open = 0, miss = 1, sunk = 2, wounded = 3 };
  int size = 0;
  std::vector<unsigned char> marks;  // size x size, row x size + column
  std::vector<int> afloat;           // deck counts of the ships not yet sunk
};

// The cell each level fires at on `view`, or -1 when no cell is open.
int EasyRobotCell(const SeaView& view);
int HardRobotCell(const SeaView& view, bool admiral);

// The placement counts behind HardRobotCell (0 for a cell that is not open); exposed so a test
// can see which cell is the densest.
std::vector<int> PlacementDensity(const SeaView& view);

}  // namespace nf
