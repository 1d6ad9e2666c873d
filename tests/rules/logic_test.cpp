// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/logic.h"

#include <set>
#include <vector>

#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

// Tests the choice of target made by the robot player and the tokens that mark its pending turn.
// Tests shape the fleets, record shots with Fire and Miss, and call Choose, which gives the turn
// to a seat and asks Runs for a shot. The expected order is to finish a damaged ship on the lowest
// seat that is neither the robot's own nor out, and otherwise to fire at a random open cell.
// Choices are repeated under many seeds, so that each permitted target shows up and a forbidden
// one is caught. RunLogicTurn hands over a choice with a token, which IsPoolLogic accepts while
// that turn is pending.
class RobotTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    NewMatch(4);
    for (int i = 0; i < 4; ++i) Sea(i).shipslist = KnownFleet();
  }

  // The robot's choice for the seat whose turn it is, as (sea, cell); cell -1 when none.
  static std::pair<int, int> Choose(int robot) {
    State().gameTurn->playerturnindex = robot;
    const GameHistory choice = Robot().Runs();
    // The robot names the target only; the shooter is left at -1.
    EXPECT_EQ(choice.playerindex, -1);
    if (choice.cellslist.empty()) return {choice.fieldindex, -1};
    EXPECT_EQ(choice.cellslist.size(), 1u);
    return {choice.fieldindex, choice.cellslist[0].index};
  }

  // Records a miss directly, whatever the fleet has in that cell, so a test can also build a
  // history that contradicts the ships.
  static void Miss(int shooter, int sea, int cell) {
    GameHistory entry;
    entry.playerindex = shooter;
    entry.fieldindex = sea;
    entry.cellslist = {Cell{.index = cell, .result = 1}};
    History().AddAnyHistory(entry);
  }

  static bool IsOpen(int sea, int cell) {
    for (const auto& c : History().GetFreeCellsList(sea))
      if (c.index == cell) return true;
    return false;
  }
};

TEST_F(RobotTest, RandomShotsNeverAtItsOwnOrAnOutSea) {
  // With seat 3 out and the robot on seat 1, only seas 0 and 2 remain as targets.
  Seat(3).datagamescore->resultat = ScoreResultat::outgame;
  Miss(0, 0, 55);  // a history that damages nothing
  std::set<int> seas;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    platform::Random::Seed(seed);
    const auto [sea, cell] = Choose(1);
    ASSERT_TRUE(sea == 0 || sea == 2) << "seed " << seed << " sea " << sea;
    EXPECT_TRUE(IsOpen(sea, cell)) << "seed " << seed << " cell " << cell;
    seas.insert(sea);
  }
  // Equality also demands that both seas turn up, so a robot that always picks the same opponent
  // fails.
  EXPECT_EQ(seas, (std::set<int>{0, 2}));
}

TEST_F(RobotTest, AfterOneHitItTriesAnOrthogonalNeighbour) {
  // direct is 0 for a ship lying along a row and 1 for one running down a column. The neighbours
  // of 22 are 22 - 10, 22 - 1, 22 + 1 and 22 + 10, less those already known as misses.
  const struct {
    int start, direct, decks, hit;
    std::vector<int> misses;
    std::set<int> neighbours;
  } cases[] = {
      {22, 0, 2, 22, {}, {12, 21, 23, 32}},
      {0, 0, 2, 0, {}, {1, 10}},
      {9, 1, 2, 9, {}, {8, 19}},     // cell 10 is no neighbour of cell 9
      {98, 0, 2, 99, {}, {89, 98}},  // nor cell 100 of cell 99
      {22, 0, 2, 22, {12, 21}, {23, 32}},
  };
  for (const auto& c : cases) {
    // Clears the shots of the previous case, which would otherwise count against the new ship.
    History().Prepare();
    Sea(2).shipslist = {MakeShip(0, c.start, c.direct, c.decks)};
    Fire(0, 2, c.hit);
    for (int m : c.misses) Miss(0, 2, m);
    std::set<int> chosen;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      platform::Random::Seed(seed);
      const auto [sea, cell] = Choose(1);
      ASSERT_EQ(sea, 2) << "hit at " << c.hit;
      chosen.insert(cell);
    }
    // Comparing whole sets catches a forbidden cell as well as a neighbour that is never tried.
    EXPECT_EQ(chosen, c.neighbours) << "hit at " << c.hit;
  }
}

TEST_F(RobotTest, AfterTwoHitsItWalksTheLineBothWays) {
  // With two hits the line is known. After 24 and 25 the robot goes on to 26; if that is a miss it
  // turns back to 23. After 28 and 29 the next number, 30, is in another row, so the target is 27.
  // A column steps by ten: 13 and 23 lead to 33, and then to 3.
  const struct {
    const char* what;
    int start, direct, decks;
    std::vector<int> hits, misses;
    int target;
  } cases[] = {
      {"row 2, columns 4 and 5 hit", 23, 0, 3, {24, 25}, {}, 26},
      {"the same with column 6 a miss", 23, 0, 3, {24, 25}, {26}, 23},
      {"hits fired in the other order", 23, 0, 3, {25, 24}, {26}, 23},
      {"the edge of the sea blocks", 27, 0, 3, {28, 29}, {}, 27},
      {"over a gap between hits", 22, 0, 4, {22, 24}, {}, 23},
      {"vertical, downwards first", 3, 1, 4, {13, 23}, {}, 33},
      {"vertical, a miss below", 3, 1, 4, {13, 23}, {33}, 3},
      {"vertical, the bottom edge", 60, 1, 4, {70, 80, 90}, {}, 60},
  };
  for (const auto& c : cases) {
    History().Prepare();
    Sea(2).shipslist = {MakeShip(0, c.start, c.direct, c.decks)};
    for (int h : c.hits) Fire(0, 2, h);
    for (int m : c.misses) Miss(0, 2, m);
    // The target is fully determined here, so every seed must give the same cell.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      platform::Random::Seed(seed);
      EXPECT_EQ(Choose(1), std::make_pair(2, c.target)) << c.what;
    }
  }
}

TEST_F(RobotTest, LowerSeatsAreFinishedFirstButNeverItsOwn) {
  // A sea of -1 marks the case where no damaged ship may be finished and the shot is random.
  const struct {
    const char* what;
    int robot;
    std::vector<int> damaged, out;
    int sea;
  } cases[] = {
      {"seat 1 before seat 3", 2, {1, 3}, {}, 1},
      {"its own damaged ship is passed over", 0, {0, 3}, {}, 3},
      {"a seat that is out is passed over", 2, {1, 3}, {1}, 3},
      {"nothing damaged elsewhere", 1, {1}, {}, -1},
  };
  for (const auto& c : cases) {
    // A new match for each case, because a case may mark seats as out and damage several seas.
    NewMatch(4);
    for (int i = 0; i < 4; ++i) Sea(i).shipslist = KnownFleet();
    // The two-deck ship at 40-41 of each damaged sea is hit once, by the robot itself.
    for (int s : c.damaged) Fire(c.robot, s, 40);
    for (int s : c.out) Seat(s).datagamescore->resultat = ScoreResultat::outgame;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      platform::Random::Seed(seed);
      const auto [sea, cell] = Choose(c.robot);
      if (c.sea >= 0) {
        EXPECT_EQ(sea, c.sea) << c.what;
        // The open neighbours of 40; 39 is not one of them, being the end of the row above.
        EXPECT_TRUE(cell == 30 || cell == 50 || cell == 41) << c.what << " cell " << cell;
      } else {
        EXPECT_NE(sea, c.robot) << c.what;
        EXPECT_TRUE(IsOpen(sea, cell)) << c.what;
      }
    }
  }
}

TEST_F(RobotTest, NoNeighbourLeftMeansARandomShot) {
  // History that contradicts the fleet (a deck shown as a miss) leaves the hit with no open
  // neighbour: the robot fires at random instead of stalling.
  Sea(2).shipslist = {MakeShip(0, 22, 0, 2)};
  Fire(0, 2, 22);
  for (int m : {12, 21, 23, 32}) Miss(0, 2, m);
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::Random::Seed(seed);
    const auto [sea, cell] = Choose(1);
    // Any sea but its own is accepted, including sea 2, where the stranded hit lies.
    EXPECT_NE(sea, 1);
    EXPECT_TRUE(IsOpen(sea, cell)) << "sea " << sea << " cell " << cell;
  }
}

TEST_F(RobotTest, NothingLeftToFireAt) {
  NewMatch(2);
  for (int i = 0; i < 2; ++i) Sea(i).shipslist = KnownFleet();
  // Sea 1 is fired out, but its owner has not been marked out yet.
  for (int cell = 0; cell < 100; ++cell) Fire(0, 1, cell);
  // With nothing to fire at, the sea is -1 too and the cell list is empty.
  EXPECT_EQ(Choose(0), std::make_pair(-1, -1));
  Seat(1).datagamescore->resultat = ScoreResultat::outgame;
  EXPECT_EQ(Choose(0), std::make_pair(-1, -1));
}

TEST_F(RobotTest, TokensGuardLateShots) {
  State().gameTurn->playerturnindex = 1;
  int previous = 0;
  for (int n = 0; n < 300; ++n) {
    // Stays -1 if the callback is not run before RunLogicTurn returns, which the range check below
    // would catch.
    int answered = -1;
    Robot().RunLogicTurn([&](const Logic::LogicToken& t) {
      answered = t.token;
      EXPECT_EQ(t.logichistory.cellslist.size(), 1u);
    });
    // Tokens run from 1 to 59999, which leaves 0 free to mean that nothing is pending.
    ASSERT_GE(answered, 1);
    ASSERT_LT(answered, 60000);
    EXPECT_NE(answered, previous) << "a new token equals the last";
    EXPECT_TRUE(Robot().IsPoolLogic(answered));
    if (previous != 0) {
      // Starting a new turn makes the previous token stale, so an answer that arrives late can be
      // told apart and dropped.
      EXPECT_FALSE(Robot().IsPoolLogic(previous));
    }
    previous = answered;
  }
  // After a stop neither the last token nor 0 may be accepted.
  Robot().StopLogic();
  EXPECT_FALSE(Robot().IsPoolLogic(previous));
  EXPECT_FALSE(Robot().IsPoolLogic(0));
}

TEST_F(RobotTest, ANewTokenNeverRepeatsTheLastEvenAcrossANewRobot) {
  State().gameTurn->playerturnindex = 1;
  // Learn the token this seed gives, then replay the same draws with it as the last token.
  platform::Random::Seed(77);
  int first = 0;
  Robot().RunLogicTurn([&](const Logic::LogicToken& t) { first = t.token; });
  Core().CreateLogic();
  EXPECT_FALSE(Robot().IsPoolLogic(first)) << "a new robot starts with nothing pending";
  // The same seed repeats the same draws, so the first candidate equals the earlier token and has
  // to be rejected. The last token must therefore be remembered beyond the robot that issued it.
  platform::Random::Seed(77);
  int second = 0;
  Robot().RunLogicTurn([&](const Logic::LogicToken& t) { second = t.token; });
  EXPECT_NE(second, first);
  EXPECT_TRUE(Robot().IsPoolLogic(second));
}

TEST_F(RobotTest, CreateLogicStopsTheOldRobot) {
  State().gameTurn->playerturnindex = 1;
  // Keeps hold of the former robot, so that it can still be questioned after CreateLogic has
  // replaced it.
  auto old = Core().logic;
  int token = 0;
  old->RunLogicTurn([&](const Logic::LogicToken& t) { token = t.token; });
  ASSERT_TRUE(old->IsPoolLogic(token));
  Core().CreateLogic();
  EXPECT_NE(Core().logic, old);
  // A shot the old robot still had under way must not be accepted once its successor is in place,
  // and the successor starts with token 0.
  EXPECT_FALSE(old->IsPoolLogic(token));
  EXPECT_EQ(Core().logic->LogicTokenMaster, 0);
}

}  // namespace
}  // namespace nf::testing
