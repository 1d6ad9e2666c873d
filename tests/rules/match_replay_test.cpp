// SPDX-License-Identifier: GPL-3.0-or-later
// A finished match played again from its final state: the replay's start and every step come
// from the one shot function, and its last step is the match as it ended.
#include "rules/match_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_form.h"
#include "platform/random.h"
#include "rules/rules_fixture.h"
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf::testing {
namespace {

using platform::json::DeepCopy;
using platform::json::ToText;

class MatchReplayTest : public RulesFixture {
 protected:
  // A match played to its end as the game plays it: a random kind with uses left at a random
  // opponent, now and then a pass, each shot stamped with its own clock. Seat 0 is a human.
  void PlayToTheEnd(int seats) {
    NewMatch(seats);
    Ships().Prepare();
    StrikeSelect::PrepareForPlayers(State().dataField);
    for (int i = 0; i < seats; ++i) {
      Seat(i).dataplayer->playertype = i == 0 ? PlayerType::Human : PlayerType::CPU;
      Seat(i).datagamescore->bonuscoins = 2;
    }
    State().gameTurn->playerturnindex = 1;
    State().gameTurn->gameturnindex = 2;
    State().gameTurn->gameFinishStatus.finishgame = 0;
    StrikeSelect select;
    StrikeShot shot(Core());
    for (int turn = 0; turn < 3000 && State().gameTurn->gameFinishStatus.finishgame == 0; ++turn) {
      const auto entry = RandomTurn(shot, select, seats, 25);
      ASSERT_TRUE(entry) << "turn " << turn;
      const std::string clock =
          "2026/12/25 10:" + std::to_string(10 + turn / 60) + ":" + std::to_string(10 + turn % 60);
      ASSERT_TRUE(ResolveShot(State(), *entry, clock).fired) << "turn " << turn;
    }
    ASSERT_NE(State().gameTurn->gameFinishStatus.finishgame, 0);
    State().gameTurn->gameturnindex = 2;  // the replay does not count the flow's turns
  }
};

TEST_F(MatchReplayTest, TheReplayStartsWithWholeFleetsAndEndsAtTheRecordedState) {
  for (int seats : {2, 5}) {
    platform::Random::Seed(77 + seats);
    PlayToTheEnd(seats);
    const GameState final = DeepCopy(State());
    const MatchReplay replay(final);
    ASSERT_EQ(replay.Shots(), static_cast<int>(final.historylist.size()));
    EXPECT_EQ(replay.Forced(), 0);

    const GameState start = replay.StateAt(0);
    EXPECT_TRUE(GameStateValid(start)) << GameStateProblem(start);
    EXPECT_TRUE(start.historylist.empty());
    for (const auto& sea : start.dataField)
      for (const auto& ship : sea->shipslist) EXPECT_EQ(ship.life, ship.decks.size());
    EXPECT_EQ(start.gameTurn->playerturnindex, 1);
    EXPECT_EQ(start.gameTurn->gameFinishStatus.finishgame, 0);
    EXPECT_EQ(ToText(replay.StateAt(replay.Shots())), ToText(final)) << seats << " seats";
  }
}

TEST_F(MatchReplayTest, AnyStepGivesTheSameStateWhateverWasShownBefore) {
  platform::Random::Seed(4);
  PlayToTheEnd(3);
  const MatchReplay replay(State());
  const int n = replay.Shots();
  ASSERT_GT(n, 70);
  // Each state straight from the start, by playing the entries one by one.
  std::vector<std::string> expected;
  GameState state = replay.StateAt(0);
  expected.push_back(ToText(state));
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(
        ResolveShot(state, replay.Entry(i),
                    State().players->playerslist[replay.Entry(i).playerindex]->datagamescore->date)
            .fired);
    expected.push_back(ToText(state));
  }
  // Forward, back, jumps across the checkpoints and past both ends.
  const int steps[] = {1, 2, 1, 0, 33, 32, 31, 64, 65, 64, n, n - 1, n, 5, n + 9, -3};
  for (int step : steps) {
    const int held = std::clamp(step, 0, n);
    EXPECT_EQ(ToText(replay.StateAt(step)), expected[static_cast<std::size_t>(held)]) << step;
  }
}

TEST_F(MatchReplayTest, AShotTheRulesRefuseIsShownAsRecorded) {
  platform::Random::Seed(9);
  PlayToTheEnd(3);
  GameState final = DeepCopy(State());
  // A seat that left is out with its turns passed unseen: the shooter of an entry is not the
  // seat the turn order gives, and one entry fires at a cell fired at before.
  final.historylist[3].playerindex = final.historylist[2].playerindex;
  final.historylist[5] = final.historylist[4];
  const MatchReplay replay(final);
  EXPECT_GE(replay.Forced(), 1);
  const GameState last = replay.StateAt(replay.Shots());
  EXPECT_EQ(last.historylist.size(), final.historylist.size());
  EXPECT_TRUE(GameStateValid(last)) << GameStateProblem(last);
}

}  // namespace
}  // namespace nf::testing
