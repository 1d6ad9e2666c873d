// SPDX-License-Identifier: GPL-3.0-or-later
// The robot's levels beyond the standard one: what each level fires at on one opponent's sea,
// from what the sea shows (its shot cells, its sunk ships and the deck counts still afloat).
//
// Easy fires at a random open cell and never chases a wounded ship on purpose. Hard counts, for
// every open cell, the placements of the ships still afloat that cover it (no ship touches
// another, not even at a corner, and every known hit must belong to a placement) and fires at the
// densest cell; while a ship is wounded it only counts placements through that ship. Admiral, while
// hunting, also weighs how often a cell would lie next to a ship rather than under one (such a
// miss is shown for free once that ship sinks), weighs each smaller ship's placements by the chance
// that the bigger ones, which the game lays first, leave them room, adds a parity sieve, and once
// only single-deckers are left weighs where they lie by how the game lays its fleet.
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

// What Admiral weighs while it hunts (no ship wounded), cell by cell. The defaults are the level
// as it plays; other values exist for the tuning tool, which plays them on the same fleets.
struct HuntWeights {
  // Placements of the ships afloat covering the cell, and placements of ships of two decks or
  // more having it in their ring (a miss there is shown for free once the ship sinks); both as a
  // share of the densest cell.
  double density = 20;
  double ring = 3;
  // The ring of single decks, likewise.
  double singleRing = 0;
  // How far each placement is weighed by how often the game's generator lays a ship there (0:
  // every placement alike, 1: as measured). With `priorFades` the weight fades as the bigger
  // ships sink, since the generator's lean towards the edges comes from where they lie.
  // Admiral takes back 0.3 of the lean: weighing the room the bigger ships leave (below) already
  // pushes the small ships out further than the generator does.
  double prior = -0.3;
  bool priorFades = false;
  // A hit on a ship that could lie either way costs a miss or so to find its line: the lesser of
  // the placements of ships of two decks or more through the cell along its row and down its
  // column, as a share of the densest cell.
  double across = 0;
  // Per side of the sea the cell touches, and per open cell around it (of eight).
  double edge = 0;
  double openAround = 0;
  // Ships keep apart: 0 counts one ship at a time; 1 weighs a placement by the chance that the
  // ships the generator lays before it lie clear of it, 2 by the chance that all the others do,
  // in `rounds` rounds. With `normalise` each ship's placements add up to one ship rather than
  // to their number. 1 is what the game's generator does, and it plays best; 2 makes every legal
  // fleet alike, which the generator does not, and plays worse.
  int exclusion = 1;
  int rounds = 2;
  bool normalise = false;
  // Up to this many ways to lay the ships left, every cell's share of all of them is counted and
  // the most common cell fired (0: never). Counting fleets makes every legal fleet alike, which
  // the game's generator does not, and drops the ring's trade: Admiral plays better without.
  long long fleetBudget = 0;
  // Whether, once every single deck is sunk, only cells of the smallest ship's stripe are fired.
  bool parity = true;
};

int AdmiralRobotCell(const SeaView& view, const HuntWeights& weights);

// The placement counts behind HardRobotCell (0 for a cell that is not open); exposed so a test
// can see which cell is the densest.
std::vector<int> PlacementDensity(const SeaView& view);

}  // namespace nf
