// SPDX-License-Identifier: GPL-3.0-or-later
// The robot levels: what Easy leaves alone, which cell Hard picks, how it finishes a wounded
// ship, and that a stored level of 0 (or one no level knows) keeps the standard robot.
#include "rules/robot_levels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/random.h"
#include "rules/logic.h"
#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

SeaView OpenSea(int size, std::vector<int> afloat) {
  SeaView view;
  view.size = size;
  view.marks.assign(size * size, SeaView::open);
  view.afloat = std::move(afloat);
  return view;
}

bool Orthogonal(int a, int b, int size) {
  const int dr = std::abs(a / size - b / size), dc = std::abs(a % size - b % size);
  return dr + dc == 1;
}

TEST(RobotLevels, EasyFiresAtRandomOpenCellsAndNeverIntoASunkShipsRing) {
  // A sunk single deck in the middle of a 5x5 sea whose ring the view leaves open, a miss, and a
  // wounded deck in a corner: Easy skips the ring, never fires a known cell, and does not chase.
  SeaView view = OpenSea(5, {2});
  view.marks[12] = SeaView::sunk;
  view.marks[0] = SeaView::miss;
  view.marks[24] = SeaView::wounded;
  const std::set<int> ring = {6, 7, 8, 11, 13, 16, 17, 18};
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    platform::Random::Seed(seed);
    const int cell = EasyRobotCell(view);
    ASSERT_GE(cell, 0);
    EXPECT_EQ(view.marks[cell], SeaView::open) << "cell " << cell;
    EXPECT_FALSE(ring.count(cell)) << "cell " << cell;
    seen.insert(cell);
  }
  // 25 cells less the ring, the sunk deck, the miss and the wounded deck: every one is drawn,
  // the wounded deck's neighbours no more than the rest.
  EXPECT_EQ(seen.size(), 14u);

  SeaView full = OpenSea(2, {});
  full.marks = {SeaView::miss, SeaView::miss, SeaView::sunk, SeaView::miss};
  EXPECT_EQ(EasyRobotCell(full), -1);
}

TEST(RobotLevels, HardFiresAtTheCellMostPlacementsCover) {
  // A 4x4 sea, one ship of three decks afloat, misses at (0,0) and (2,2). Counting by hand:
  // (1,1) is covered by two placements along its row and two along its column; no other cell
  // has four.
  SeaView view = OpenSea(4, {3});
  view.marks[0] = SeaView::miss;
  view.marks[10] = SeaView::miss;
  const std::vector<int> expected = {0, 2, 1, 2,  //
                                     2, 4, 2, 3,  //
                                     1, 2, 0, 2,  //
                                     2, 3, 2, 2};
  EXPECT_EQ(PlacementDensity(view), expected);
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    platform::Random::Seed(seed);
    EXPECT_EQ(HardRobotCell(view, false), 5);
  }
}

TEST(RobotLevels, HardAndAdmiralFinishAWoundedShipAlongItsLine) {
  // A hidden three-decker at (2,1)-(2,3) of a 6x6 sea, first hit in its middle. Every shot until
  // it sinks is next to a wounded deck, and it takes at most two misses across and one past an
  // end: five shots.
  const std::set<int> ship = {13, 14, 15};
  for (bool admiral : {false, true}) {
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
      platform::Random::Seed(seed);
      SeaView view = OpenSea(6, {3, 1});
      view.marks[14] = SeaView::wounded;
      int hits = 1, shots = 0;
      while (hits < 3) {
        const int cell = HardRobotCell(view, admiral);
        ASSERT_GE(cell, 0);
        ASSERT_EQ(view.marks[cell], SeaView::open);
        bool nextToWound = false;
        for (int c = 0; c < 36; ++c)
          nextToWound =
              nextToWound || (view.marks[c] == SeaView::wounded && Orthogonal(c, cell, 6));
        EXPECT_TRUE(nextToWound) << "admiral " << admiral << " seed " << seed << " cell " << cell;
        ++shots;
        if (ship.count(cell)) {
          view.marks[cell] = SeaView::wounded;
          ++hits;
        } else {
          view.marks[cell] = SeaView::miss;
        }
        ASSERT_LE(shots, 5) << "admiral " << admiral << " seed " << seed;
      }
    }
  }
}

TEST(RobotLevels, HardNeverLaysAShipAgainstAWoundedOneOrASunkOne) {
  // Two wounded decks side by side: the ship runs along the row, so the cells above and below
  // them are never tried; and a cell touching a sunk ship is never the choice.
  SeaView view = OpenSea(6, {3});
  view.marks[14] = SeaView::wounded;
  view.marks[15] = SeaView::wounded;
  view.marks[35] = SeaView::sunk;
  const auto density = PlacementDensity(view);
  for (int c : {8, 9, 20, 21, 28, 29, 34}) EXPECT_EQ(density[c], 0) << "cell " << c;
  EXPECT_GT(density[13], 0);
  EXPECT_GT(density[16], 0);
}

TEST(RobotLevels, AdmiralHuntsWhereAMissIsLeastLikelyToLieNextToAShip) {
  // The whole fleet afloat on an open 10x10 sea. Hard fires into the 4x4 centre, where the most
  // placements cross. With the ring's trade alone, Admiral fires at one of the four cells two in
  // from a corner: nearly as many placements cross them, but far fewer ships would lie next to
  // them, and a miss next to a ship is one its sinking would have shown for nothing. Weighing too
  // the room the bigger ships, laid first and mostly across the middle, leave the smaller ones, it
  // opens on an edge, four cells from a corner.
  const SeaView view = OpenSea(10, {4, 3, 3, 2, 2, 2, 1, 1, 1, 1});
  HuntWeights ringAlone;
  ringAlone.exclusion = 0;
  std::set<int> hard, ring, admiral;
  for (std::uint64_t seed = 1; seed <= 80; ++seed) {
    platform::Random::Seed(seed);
    hard.insert(HardRobotCell(view, false));
    ring.insert(AdmiralRobotCell(view, ringAlone));
    admiral.insert(HardRobotCell(view, true));
  }
  for (int cell : hard) {
    EXPECT_TRUE(cell / 10 >= 3 && cell / 10 <= 6 && cell % 10 >= 3 && cell % 10 <= 6) << cell;
  }
  EXPECT_EQ(ring, (std::set<int>{22, 27, 72, 77}));
  EXPECT_EQ(admiral, (std::set<int>{3, 6, 30, 39, 60, 69, 93, 96}));
}

TEST(RobotLevels, AdmiralLooksForTheLastSingleDeckersWhereTheGameLaysThemMost) {
  // One single-decker afloat, three sunk, and two open cells: one in open water (the centre), one
  // in a corner. Counting fleets makes them equally likely, and Hard fires at either. But the game
  // lays single-deckers one after another, each uniformly over the cells the ones before it left
  // free, and a deck in open water takes more cells from the later ones, so the sets holding the
  // centre weigh more: Admiral always fires there.
  SeaView last = OpenSea(10, {1});
  for (auto& mark : last.marks) mark = SeaView::miss;
  for (int sunk : {22, 27, 77}) last.marks[sunk] = SeaView::sunk;
  last.marks[55] = last.marks[0] = SeaView::open;
  std::set<int> hard, admiral;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    hard.insert(HardRobotCell(last, false));
    admiral.insert(HardRobotCell(last, true));
  }
  EXPECT_EQ(hard, (std::set<int>{0, 55}));
  EXPECT_EQ(admiral, std::set<int>{55});

  // Four afloat on an open sea, too many sets to weigh: a hit also shows its ring empty, so
  // Admiral fires where the ring is whole, never at an edge.
  const SeaView four = OpenSea(10, {1, 1, 1, 1});
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    const int cell = HardRobotCell(four, true);
    EXPECT_TRUE(cell / 10 >= 1 && cell / 10 <= 8 && cell % 10 >= 1 && cell % 10 <= 8) << cell;
  }
}

TEST(RobotLevels, AdmiralsDefaultHuntWeightsAreTheLevelAsItPlays) {
  // The tuning tool plays AdmiralRobotCell with weights; with the defaults it must be the level
  // itself, shot for shot, or what it measures is some other robot. A sea mid-hunt: misses
  // scattered, a sunk two-decker with its ring shown, the rest afloat.
  SeaView view = OpenSea(10, {4, 3, 3, 2, 2, 1, 1, 1, 1});
  for (int c : {11, 15, 18, 33, 36, 51, 58, 62, 74, 77, 85, 93}) view.marks[c] = SeaView::miss;
  for (int c : {40, 50}) view.marks[c] = SeaView::sunk;
  for (int c : {30, 31, 41, 51, 60, 61}) view.marks[c] = SeaView::miss;
  std::set<int> picked;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    const int level = HardRobotCell(view, true);
    platform::Random::Seed(seed);
    EXPECT_EQ(AdmiralRobotCell(view, HuntWeights{}), level) << "seed " << seed;
    picked.insert(level);
  }
  // Other weights are other robots: without the ring and the room left by bigger ships, the hunt
  // picks like Hard's density.
  HuntWeights densityOnly;
  densityOnly.ring = 0;
  densityOnly.exclusion = 0;
  std::set<int> dense;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    dense.insert(AdmiralRobotCell(view, densityOnly));
  }
  EXPECT_NE(dense, picked);
}

TEST(RobotLevels, AdmiralLeavesASmallShipNoRoomWhereABiggerOneMustLie) {
  // A 5x5 sea shot out but for a pair of cells in a corner and one cell in the far corner, a
  // two-decker and a single-decker afloat. The two-decker, laid first, can only take the pair,
  // so the single-decker is in the far corner for certain: all three cells are sure hits. Counting
  // one ship at a time puts the single-decker in the pair as well, so Hard finds the pair twice as
  // likely and never fires the far corner; Admiral gives the three cells the same chance.
  SeaView view = OpenSea(5, {2, 1});
  for (auto& mark : view.marks) mark = SeaView::miss;
  for (int c : {0, 1, 24}) view.marks[c] = SeaView::open;
  std::set<int> hard, admiral;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    hard.insert(HardRobotCell(view, false));
    admiral.insert(HardRobotCell(view, true));
  }
  EXPECT_EQ(hard, (std::set<int>{0, 1}));
  EXPECT_EQ(admiral, (std::set<int>{0, 1, 24}));
}

class RobotLevelSetting : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    NewMatch(3);
    for (int i = 0; i < 3; ++i) Sea(i).shipslist = KnownFleet();
    State().gameTurn->playerturnindex = 0;
  }

  static std::vector<std::pair<int, int>> Choices(int level) {
    State().gameSettings->indexlevelbot = level;
    std::vector<std::pair<int, int>> out;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      platform::Random::Seed(seed);
      const GameHistory c = Robot().Runs();
      out.emplace_back(c.fieldindex, c.cellslist.empty() ? -1 : c.cellslist[0].index);
    }
    return out;
  }
};

TEST_F(RobotLevelSetting, StoredZeroAndUnknownValuesKeepTheStandardRobot) {
  Fire(1, 2, 0);  // the four-decker of sea 2 wounded: the standard robot chases it
  const auto standard = Choices(0);
  for (const auto& [sea, cell] : standard) {
    EXPECT_EQ(sea, 2);
    EXPECT_TRUE(cell == 1 || cell == 10) << cell;
  }
  EXPECT_EQ(Choices(-1), standard);
  EXPECT_EQ(Choices(RobotLevel::count), standard);
  EXPECT_NE(Choices(RobotLevel::Easy), standard);
}

TEST_F(RobotLevelSetting, LevelsReadTheSeaAsTheGameShowsIt) {
  // The single deck at (4,3) of sea 1 sunk: its ring is closed to every level; Hard chases the
  // wounded four-decker of sea 2 first, Easy fires anywhere open.
  Fire(0, 1, 43);
  Fire(1, 2, 0);
  State().gameTurn->playerturnindex = 0;
  const std::set<int> ring = {32, 33, 34, 42, 44, 52, 53, 54};
  std::set<int> easySeas;
  for (const auto& [sea, cell] : Choices(RobotLevel::Easy)) {
    ASSERT_GE(cell, 0);
    easySeas.insert(sea);
    if (sea == 1) {
      EXPECT_FALSE(ring.count(cell) || cell == 43) << cell;
    }
  }
  EXPECT_EQ(easySeas, (std::set<int>{1, 2}));
  for (int level : {RobotLevel::Hard, RobotLevel::Admiral})
    for (const auto& [sea, cell] : Choices(level)) {
      EXPECT_EQ(sea, 2);
      EXPECT_TRUE(cell == 1 || cell == 10) << cell;
    }
}

}  // namespace
}  // namespace nf::testing
