// SPDX-License-Identifier: GPL-3.0-or-later
// The one shot function: the rules it checks, what it resolves, and that a match's history
// replayed through it from the starting fleets gives the same state.
#include "rules/shot_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_form.h"
#include "platform/random.h"
#include "rules/rules_fixture.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf::testing {
namespace {

using platform::json::DeepCopy;
using platform::json::ToText;

constexpr const char* kClock = "2026/03/01 10:00:00";

class ShotResolution : public RulesFixture {
 protected:
  // Seats with the known fleet on every sea, fresh stock, seat 0 on turn; seat 0 a human, the
  // others robots.
  void Start(int seats) {
    NewMatch(seats);
    for (int i = 0; i < seats; ++i) {
      Sea(i).shipslist = KnownFleet();
      Seat(i).dataplayer->playertype = i == 0 ? PlayerType::Human : PlayerType::CPU;
    }
    StrikeSelect::PrepareForPlayers(State().dataField);
    State().gameTurn->playerturnindex = 0;
    State().gameTurn->gameturnindex = 2;
  }

  static GameHistory Entry(int shooter, int sea, int kind, std::vector<int> cells) {
    GameHistory entry;
    entry.playerindex = shooter;
    entry.fieldindex = sea;
    entry.enver = kind;
    for (int c : cells) entry.cellslist.push_back(Cell{c, ShootType::hit});  // results untrusted
    return entry;
  }

  static std::vector<int> Indices(const std::vector<Cell>& cells) {
    std::vector<int> out;
    for (const auto& c : cells) out.push_back(c.index);
    return out;
  }
};

TEST_F(ShotResolution, RefusedEntriesLeaveTheStateUntouched) {
  Start(3);
  ASSERT_TRUE(ResolveShot(State(), Entry(0, 1, 0, {99}), kClock).fired);  // a miss: seat 1 on
  State().gameTurn->playerturnindex = 0;
  Sea(0).maxStrike[4].strike = 2;  // both row strikes spent
  Seat(2).datagamescore->resultat = ScoreResultat::outgame;
  std::vector<int> all;
  for (int c = 0; c < 100; ++c) all.push_back(c);

  const struct {
    const char* what;
    GameHistory entry;
    ShotRefusal refusal;
  } cases[] = {
      {"in another player's name", Entry(1, 0, 0, {5}), ShotRefusal::notOnTurn},
      {"at the shooter's own sea", Entry(0, 0, 0, {5}), ShotRefusal::badSea},
      {"at a sea whose owner is out", Entry(0, 2, 0, {5}), ShotRefusal::badSea},
      {"at no sea", Entry(0, 7, 0, {5}), ShotRefusal::badSea},
      {"an unknown kind", Entry(0, 1, 7, {5}), ShotRefusal::unknownKind},
      {"a cell outside the sea", Entry(0, 1, 0, {100}), ShotRefusal::badCells},
      {"a cell fired at before", Entry(0, 1, 0, {99}), ShotRefusal::badCells},
      {"one cell twice", Entry(0, 1, 1, {95, 95, 85, 86}), ShotRefusal::badCells},
      {"a 1x1 at two cells", Entry(0, 1, 0, {5, 6}), ShotRefusal::badCells},
      {"a 2x2 that is no square", Entry(0, 1, 1, {5, 6, 7, 8}), ShotRefusal::badCells},
      {"a 2x2 across the row's edge", Entry(0, 1, 1, {9, 10, 19, 20}), ShotRefusal::badCells},
      {"a whole sea in one entry", Entry(0, 1, 0, all), ShotRefusal::badCells},
      {"a whole sea as x7", Entry(0, 1, 6, all), ShotRefusal::badCells},
      {"an x7 of three cells with more open", Entry(0, 1, 6, {1, 2, 3}), ShotRefusal::badCells},
      {"a shape no kind makes", Entry(0, 1, -1, all), ShotRefusal::unknownKind},
      {"a row strike with none left", Entry(0, 1, 4, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69}),
       ShotRefusal::noShotsLeft},
  };
  const std::string before = ToText(State());
  for (const auto& c : cases) {
    const auto report = ResolveShot(State(), c.entry, kClock);
    EXPECT_FALSE(report.fired) << c.what;
    EXPECT_EQ(report.refusal, c.refusal) << c.what << ": " << ShotRefusalName(report.refusal);
    EXPECT_EQ(ToText(State()), before) << c.what;
  }
  // A match that has ended takes nothing more.
  State().gameTurn->gameFinishStatus.finishgame = 1;
  EXPECT_EQ(ResolveShot(State(), Entry(0, 1, 0, {5}), kClock).refusal, ShotRefusal::notRunning);
}

TEST_F(ShotResolution, AStrikeIsResolvedCountedChargedAndRecordedWithItsKind) {
  Start(3);
  Seat(0).datagamescore->bonuscoins = 2;
  // A 2x2 at (column 4, row 2): 24 and 25 are the whole two-deck ship, 14 and 15 are empty.
  const auto report = ResolveShot(State(), Entry(0, 1, 1, {15, 24, 14, 25}), kClock);
  ASSERT_TRUE(report.fired);
  EXPECT_EQ(report.kind, 1);
  EXPECT_EQ(report.cells, 4);
  EXPECT_EQ(report.hits, 2);
  ASSERT_EQ(report.ships.size(), 1u);
  EXPECT_EQ(report.ships[0].ship, 3);
  EXPECT_TRUE(report.ships[0].sunk);
  EXPECT_EQ(report.scoregain, 4);  // two decks, found, sunk
  EXPECT_EQ(report.usesspent, 1);
  EXPECT_EQ(report.bonusspent, 1);
  EXPECT_EQ(report.walletcoins, 0);
  EXPECT_TRUE(report.kepturn);
  EXPECT_EQ(report.nextplayer, 0);
  EXPECT_EQ(report.finishgame, 0);

  const GameHistory& last = State().historylist.back();
  EXPECT_EQ(last.enver, 1);
  // Recorded in firing order, the results the fleet gave.
  EXPECT_EQ(Indices(last.cellslist), (std::vector<int>{24, 25, 14, 15}));
  EXPECT_EQ(last.cellslist[0].result, ShootType::hit);
  EXPECT_EQ(last.cellslist[2].result, ShootType::miss);
  EXPECT_EQ(Sea(0).maxStrike[1].strike, 1);
  EXPECT_EQ(Seat(0).datagamescore->totalshoot, 4);
  EXPECT_EQ(Seat(0).datagamescore->bonuscoins, 1);
  EXPECT_EQ(Seat(0).datagamescore->date, kClock);

  // A miss passes the turn; a robot pays nothing for a paid kind.
  const auto miss = ResolveShot(State(), Entry(0, 1, 0, {99}), "2026/03/01 10:00:05");
  EXPECT_FALSE(miss.kepturn);
  EXPECT_EQ(miss.nextplayer, 1);
  const auto robot = ResolveShot(State(), Entry(1, 2, 2, {90, 91, 92, 80, 81, 82, 70, 71, 72}),
                                 "2026/03/01 10:00:09");
  ASSERT_TRUE(robot.fired);
  EXPECT_EQ(robot.bonusspent + robot.walletcoins, 0);
  EXPECT_EQ(robot.nextplayer, 2);
}

TEST_F(ShotResolution, OldEntriesWithoutAKindAreReadByTheirShape) {
  Start(2);
  const struct {
    std::vector<int> cells;
    int kind;
  } cases[] = {
      {{99}, 0},
      {{88, 89, 78, 79}, 1},
      {{60, 61, 62, 63, 64, 65, 66, 67, 68, 69}, 4},
      {{96, 86, 76, 56}, 5},  // the column strike where 66 and 46 and above are known
      {{90, 53, 71, 97, 84, 75, 58}, 6},
  };
  for (const auto& c : cases) {
    State().gameTurn->playerturnindex = 0;
    const auto entry = Entry(0, 1, -1, c.cells);
    EXPECT_EQ(ShotKindOf(State(), entry), c.kind) << "kind " << c.kind;
    const auto report = ResolveShot(State(), entry, kClock);
    ASSERT_TRUE(report.fired) << "kind " << c.kind << ": " << ShotRefusalName(report.refusal);
    EXPECT_EQ(State().historylist.back().enver, c.kind);
    if (c.kind == 4) {
      // Make the column's upper cells known for the next case.
      for (int cell : {6, 16, 26, 36, 46}) {
        State().gameTurn->playerturnindex = 0;
        ResolveShot(State(), Entry(0, 1, 0, {cell}), kClock);
      }
    }
  }
}

TEST_F(ShotResolution, APassOrTheLastFleetSunkEndsTheTurnAsTheRulesSay) {
  Start(2);
  GameHistory pass;
  pass.playerindex = 0;
  pass.fieldindex = 1;
  auto report = ResolveShot(State(), pass, kClock);
  ASSERT_TRUE(report.fired);
  EXPECT_TRUE(report.pass);
  EXPECT_EQ(report.nextplayer, 1);
  EXPECT_EQ(State().historylist.back().fieldindex, 0);
  EXPECT_TRUE(State().historylist.back().cellslist.empty());
  EXPECT_EQ(Seat(0).datagamescore->date, kClock);

  // Seat 0's fleet is down to its four-deck ship; seat 1 sinks it with the row strike.
  for (auto& ship : Sea(0).shipslist) {
    if (ship.index == 0) continue;
    for (auto& deck : ship.decks) deck.result = ShootType::hit;
    ship.life = 0;
  }
  // The ring of the sunk three-deck ship leaves 0-3 and 9 open in row 0.
  report = ResolveShot(State(), Entry(1, 0, 4, {0, 1, 2, 3, 9}), kClock);
  ASSERT_TRUE(report.fired) << ShotRefusalName(report.refusal);
  EXPECT_TRUE(report.fleetsunk);
  EXPECT_EQ(report.out, (std::vector<int>{0}));
  EXPECT_TRUE(report.kepturn);
  EXPECT_EQ(report.finishgame, 1);
  EXPECT_EQ(Seat(0).datagamescore->resultat, ScoreResultat::outgame);
  EXPECT_EQ(State().gameTurn->gameFinishStatus.finishgame, 1);
}

// A match played as the game plays it: the player on turn aims a random kind with uses left at
// a random opponent (the x7 drawn on the shooter's device), sometimes passes, and every turn
// ends in the shot function with the clock of that moment. Replaying the recorded history from
// the starting fleets with the same clock gives the same final state, byte for byte.
TEST_F(ShotResolution, AReplayedHistoryReachesTheSameStateByteForByte) {
  platform::Random::Seed(20260301);
  Start(3);
  Ships().Prepare();  // random fleets
  for (int i = 0; i < 3; ++i) Seat(i).datagamescore->bonuscoins = 2;
  const GameState start = DeepCopy(State());
  StrikeSelect select;
  StrikeShot shot(Core());
  std::vector<std::string> clocks;

  for (int turn = 0; turn < 2000 && State().gameTurn->gameFinishStatus.finishgame == 0; ++turn) {
    const std::string clock =
        "2026/03/01 10:" + std::to_string(10 + turn / 60) + ":" + std::to_string(10 + turn % 60);
    const auto entry = RandomTurn(shot, select, 3, 20);
    ASSERT_TRUE(entry) << "turn " << turn;
    ASSERT_TRUE(ResolveShot(State(), *entry, clock).fired) << "turn " << turn;
    clocks.push_back(clock);
  }
  ASSERT_NE(State().gameTurn->gameFinishStatus.finishgame, 0) << "the match ended";

  GameState replay = DeepCopy(start);
  ASSERT_EQ(clocks.size(), State().historylist.size());
  for (std::size_t i = 0; i < State().historylist.size(); ++i)
    ASSERT_TRUE(ResolveShot(replay, State().historylist[i], clocks[i]).fired) << "entry " << i;
  EXPECT_EQ(ToText(replay), ToText(State()));
}

}  // namespace
}  // namespace nf::testing
