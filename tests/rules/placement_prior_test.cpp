// SPDX-License-Identifier: GPL-3.0-or-later
// The generated placement weights: sane as a table (positive on the sea, nothing off it, an
// average of one per length, the square's symmetries), and in step with the fleet generator as
// it stands, so a change to how fleets are laid shows here until the table is made again.
#include "rules/placement_prior.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

constexpr int kSize = kPlacementPriorSize;

bool OnSea(int length, int direct, int start) {
  if (length == 1 && direct == 1) return false;
  return (direct == 0 ? start % kSize : start / kSize) + length <= kSize;
}

// The start of the placement (length, direct, start) under symmetry `t` of the square, and its
// direction.
std::pair<int, int> Mirrored(int length, int direct, int start, int t) {
  int lowest = kSize * kSize, highest = -1;
  for (int k = 0; k < length; ++k) {
    const int cell = direct == 0 ? start + k : start + k * kSize;
    int r = cell / kSize, c = cell % kSize;
    if (t & 1) std::swap(r, c);
    if (t & 2) r = kSize - 1 - r;
    if (t & 4) c = kSize - 1 - c;
    lowest = std::min(lowest, r * kSize + c);
    highest = std::max(highest, r * kSize + c);
  }
  return {lowest, length > 1 && highest - lowest >= kSize ? 1 : 0};
}

TEST(PlacementPrior, IsPositiveOnTheSeaAveragesOneAndKeepsTheSquaresSymmetries) {
  for (int length = 1; length <= 4; ++length) {
    double sum = 0;
    int places = 0;
    for (int direct = 0; direct < 2; ++direct)
      for (int start = 0; start < kSize * kSize; ++start) {
        const float w = kPlacementPrior[length][direct][start];
        if (!OnSea(length, direct, start)) {
          EXPECT_EQ(w, 0.0f) << length << " " << direct << " " << start;
          continue;
        }
        EXPECT_GT(w, 0.2f) << length << " " << direct << " " << start;
        EXPECT_LT(w, 5.0f) << length << " " << direct << " " << start;
        sum += w;
        ++places;
        for (int t = 1; t < 8; ++t) {
          const auto [s, d] = Mirrored(length, direct, start, t);
          EXPECT_NEAR(kPlacementPrior[length][d][s], w, 2e-4) << length << " " << start;
        }
      }
    EXPECT_NEAR(sum / places, 1.0, 0.01) << "length " << length;
  }
}

class PlacementPriorFleets : public RulesFixture {};

TEST_F(PlacementPriorFleets, MatchesHowTheGeneratorLaysShips) {
  // Fleets laid here, on seeds of their own: single decks sit in corners about twice as often as
  // an even spread would put them, and the four-decker, laid first, evenly. The table must say
  // the same within the draw's noise (about 3% for the corners).
  constexpr int kFleets = 20000;
  double cornerSingles = 0, innerFours = 0;
  for (int f = 0; f < kFleets; ++f) {
    platform::Random::Seed(900000 + f);
    DataField data;
    data.shipslist = Ships().MakeShips();
    Ships().RandomStateAllShips(data);
    for (const auto& ship : data.shipslist) {
      const int first = ship.decks.front().index, last = ship.decks.back().index;
      const bool edge = first / kSize == 0 || first % kSize == 0 || last / kSize == kSize - 1 ||
                        last % kSize == kSize - 1;
      if (ship.decks.size() == 1 && (first == 0 || first == 9 || first == 90 || first == 99))
        ++cornerSingles;
      if (ship.decks.size() == 4 && !edge) ++innerFours;
    }
  }
  // Evenly, 4 of 100 cells for each of four single decks; 60 of the 140 four-decker placements
  // touch no edge.
  const double cornerSeen = cornerSingles / (kFleets * 4 * 4.0 / 100);
  const double innerSeen = innerFours / (kFleets * 60.0 / 140);
  const double cornerTable = kPlacementPrior[1][0][0];
  double innerTable = 0;
  for (int direct = 0; direct < 2; ++direct)
    for (int start = 0; start < kSize * kSize; ++start) {
      const int r = start / kSize, c = start % kSize;
      const int r1 = direct == 0 ? r : r + 3, c1 = direct == 0 ? c + 3 : c;
      if (OnSea(4, direct, start) && r > 0 && c > 0 && r1 < kSize - 1 && c1 < kSize - 1)
        innerTable += kPlacementPrior[4][direct][start] / 60.0;
    }
  EXPECT_GT(cornerTable, 1.5);
  EXPECT_NEAR(cornerSeen, cornerTable, 0.12);
  EXPECT_NEAR(innerSeen, innerTable, 0.04);
}

}  // namespace
}  // namespace nf::testing
