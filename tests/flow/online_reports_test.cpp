// SPDX-License-Identifier: GPL-3.0-or-later
// What the match screen does with every applied server table of an online match.
#include <string>

#include <gtest/gtest.h>

#include "flow/flow_fixture.h"
#include "flow/net_bridge.h"
#include "platform/log.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

struct PostingNet : NetBridge {
  int turns = 0, stops = 0;
  bool hasFigures = true;             // an activated account with figures to send
  std::function<void()> scoreAnswer;  // the server's answer to the score, when one was sent
  void ButtonGameMake() override {}
  void Turn() override { ++turns; }
  // A shot or pass: the table posted with its new entry.
  void Turn(const GameState& table) override {
    ++turns;
    posted = table;
  }
  GameState posted;
  void StopTiks() override { ++stops; }
  void SendScore(std::function<void()> answered) override {
    if (hasFigures) scoreAnswer = std::move(answered);
  }
  void ButtonCloseGame() override {}
  int remembered = 0, forgotten = 0;
  void RememberRunningMatch() override { ++remembered; }
  void ForgetRunningMatch() override { ++forgotten; }
};

class OnlineReports : public FlowFixture {
 protected:
  // A running online match of `seats` seats seen from seat 0, at `phase`.
  void Match(int seats, int phase, int timerindex = 1) {
    Settings(GameType::Net, seats, timerindex);
    auto& core = Core();
    core.historyController->Prepare();
    core.playersController->Prepare();
    core.fieldsController->Prepare();
    core.shipsController->Prepare();
    for (auto& p : core.gameState->players->playerslist) {
      p->dataplayer->playertype = PlayerType::Online;
      p->datagamescore->resultat = ScoreResultat::ingame;
    }
    core.localplayer->dataplayer->playerindex = 0;
    Turn().gameturnindex = phase;
    Turn().playerturnindex = 0;
    core.flagslocal.guiready = true;
    game->netController = &net;
    ServerController::Of(core).netController = &net;
  }
  PostingNet net;
};

TEST_F(OnlineReports, TheStartingCountdownFollowsTheServerClock) {
  const struct {
    int spent;
    int holder;
    const char* label;  // nullptr: no label
    int posts;
  } cases[] = {
      {2, 0, "3", 0},
      {5, 0, nullptr, 0},  // 0 shows "To battle"
      {6, 0, nullptr, 1},  // below zero: the holder's device starts play
      {6, 1, nullptr, 0},  // another device holds the turn
  };
  for (const auto& c : cases) {
    log.calls.clear();
    net.turns = 0;
    Match(2, 1);
    Turn().playerturnindex = c.holder;
    ServerController::ServerDataOnceTurn.Raise();  // the countdown's table arrives
    Turn().timestreamsecond = c.spent;
    ServerController::ServerDataOnceTime.Raise();
    if (c.label) {
      EXPECT_NE(log.Find("label", c.label), nullptr) << "spent " << c.spent;
    }
    if (c.spent == 5) {
      EXPECT_NE(log.Find("label", LocalizationText::index49()), nullptr);
    }
    EXPECT_EQ(net.turns, c.posts) << "spent " << c.spent << ", holder " << c.holder;
    EXPECT_EQ(Turn().gameturnindex, 1) << "the server's table brings the next phase";
  }
}

TEST_F(OnlineReports, TheEndOfTheCountdownIsPostedOncePerTurnIndexNotOncePerPoll) {
  Match(2, 1);
  ServerController::ServerDataOnceTurn.Raise();
  // The server answers the start a few polls later; every poll until then still reads turn 1.
  for (int spent = 6; spent <= 9; ++spent) {
    Turn().timestreamsecond = spent;
    ServerController::ServerDataOnceTime.Raise();
  }
  EXPECT_EQ(net.turns, 1);

  // The next match's countdown is posted again.
  Match(2, 1);
  ServerController::ServerDataOnceTurn.Raise();
  Turn().timestreamsecond = 6;
  ServerController::ServerDataOnceTime.Raise();
  EXPECT_EQ(net.turns, 2);
}

TEST_F(OnlineReports, TheTurnClockShowsTheTimeLeftOnTheServer) {
  Match(2, 3);
  game->Timer().ResetTimer();
  Turn().timestreamsecond = 6;
  ServerController::ServerDataOnceTime.Raise();
  EXPECT_NE(log.Find("timer", "00:09"), nullptr);
  EXPECT_NE(log.Find("timercolor", "red"), nullptr);
  EXPECT_EQ(log.Count("icons"), 1) << "the badges follow every table";

  log.calls.clear();
  Match(2, 3, 0);  // no time limit
  ServerController::ServerDataOnceTime.Raise();
  EXPECT_NE(log.Find("timer", "0"), nullptr) << "reads --:--";
}

TEST_F(OnlineReports, ALeaverHoldingTheTurnIsPassedForByTheDeviceThatDrivesRobots) {
  const struct {
    int local;
    bool passes;
  } cases[] = {{0, true}, {2, false}};
  for (const auto& c : cases) {
    log.calls.clear();
    Match(3, 4);
    Core().localplayer->dataplayer->playerindex = c.local;
    Turn().playerturnindex = 1;
    Core().gameState->players->playerslist[1]->netdatalogin->status = PlayerNetStatus::leftgame;
    ServerController::ServerDataOnceTime.Raise();
    EXPECT_EQ(log.Count("pass"), c.passes ? 1 : 0) << "local seat " << c.local;
    EXPECT_EQ(log.Count("setturn"), c.passes ? 1 : 0) << "local seat " << c.local;
  }
}

TEST_F(OnlineReports, FewerThanTwoConnectedPlayersEndTheMatch) {
  Match(2, 4);
  Core().gameState->players->playerslist[1]->netdatalogin->status = PlayerNetStatus::leftgame;
  ServerController::ServerDataOnceTime.Raise();
  EXPECT_EQ(Turn().gameFinishStatus.finishgame, 2);
  EXPECT_TRUE(Core().flagslocal.stopgame);
  EXPECT_EQ(net.stops, 1) << "polling stops at the end";
  const auto before = log.calls.size();
  ServerController::ServerDataOnceTime.Raise();
  EXPECT_EQ(log.calls.size(), before) << "later tables are ignored";
}

TEST_F(OnlineReports, AChatLineIsShownAtItsSendersBadgeOnceWhileItStaysInTheTable) {
  Match(3, 4);
  auto& seats = Core().gameState->players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    seats[i]->netdatalogin->netindex = std::to_string(30 + i);
  auto& message = Turn().gameMessage;
  const auto poll = [&](const std::string& text, const std::string& from) {
    message.text = text;
    message.fromindex = from;
    ServerController::ServerDataOnceTime.Raise();
  };
  poll("Hello!", "32");
  poll("Hello!", "32");  // the next table still carries it
  EXPECT_EQ(log.Count("chat"), 1);
  EXPECT_NE(log.Find("chat", "2:Hello!"), nullptr) << "at the sender's seat";
  poll("Hi", "31");  // another line replaces it
  poll("", "");
  poll("Hi", "31");  // gone from the table and sent again
  EXPECT_EQ(log.Count("chat"), 3);
  poll("Who?", "99");  // nobody of this match
  EXPECT_EQ(log.Count("chat"), 3);
}

TEST_F(OnlineReports, LeavingEndsOnTheOnlineScreenAndAPlayerAlreadyOutSeesHisStatistics) {
  for (const bool out : {false, true}) {
    log.calls.clear();
    Match(2, 4);
    Turn().gameFinishStatus.finishgame = 0;
    auto& seat = *Core().gameState->players->playerslist[0];
    seat.datagamescore->score = 30;
    seat.datagamescore->resultat = out ? ScoreResultat::outgame : ScoreResultat::ingame;
    game->ActionForEnd();
    EXPECT_EQ(log.Count("online"), 1) << "out " << out;
    EXPECT_EQ(log.Count("ownstatistics"), out ? 1 : 0) << "out " << out;
  }
}

TEST_F(OnlineReports, TheResultIsLoggedAsSentOnlyWhenTheServerAnsweredIt) {
  for (const bool hasFigures : {true, false}) {
    for (const bool leaving : {false, true}) {
      platform::LogCapture capture;
      Match(2, 4);
      Turn().gameFinishStatus.finishgame = 0;
      Core().flagslocal.stopgame = false;
      net.hasFigures = hasFigures;
      net.scoreAnswer = nullptr;
      auto& seat = *Core().gameState->players->playerslist[0];
      seat.datagamescore->score = 30;
      if (leaving) {
        // Out of the game and leaving before the end: the lost match is counted and sent.
        seat.datagamescore->resultat = ScoreResultat::outgame;
        game->ActionForEnd();
      } else {
        Core().gameState->players->playerslist[1]->netdatalogin->status = PlayerNetStatus::leftgame;
        ServerController::ServerDataOnceTime.Raise();
      }
      const char* line =
          leaving ? "игрок проиграл и результат отправлен" : "игрок выиграл результат отправлен";
      EXPECT_FALSE(capture.Contains(line)) << "before any answer, leaving " << leaving;
      ASSERT_EQ(static_cast<bool>(net.scoreAnswer), hasFigures) << "leaving " << leaving;
      if (!hasFigures) continue;
      net.scoreAnswer();
      EXPECT_TRUE(capture.Contains(line)) << "leaving " << leaving;
    }
  }
}

TEST_F(OnlineReports, AMatchIsKeptForAReturnFromItsFirstTurnOfPlayUntilItEndsOrTheFleetSinks) {
  // The countdown's table keeps nothing: the match is kept once play runs, at every turn (the
  // client writes it once per table).
  Match(2, 1);
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(net.remembered, 0) << "during the countdown";
  Turn().gameturnindex = 2;
  ServerController::ServerDataOnceTurn.Raise();
  Turn().gameturnindex = 3;
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(net.remembered, 2);
  EXPECT_EQ(net.forgotten, 0);

  // The end of the match forgets it, and the later tables keep nothing.
  Turn().gameFinishStatus.finishgame = 1;
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(net.forgotten, 1);
  Turn().gameturnindex = 4;
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(net.remembered, 2);

  // A local fleet reported sunk has nothing to return to.
  Match(2, 5);
  ServerController::ServerStateOutPlayer.Raise();
  EXPECT_EQ(net.forgotten, 2);

  // A match on one device is never kept this way (its save slot resumes it).
  net.remembered = 0;
  Match(2, 3);
  Core().flagslocal.stopgame = false;
  Core().gameState->gameSettings->indexgametype = GameType::Single;
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(net.remembered, 0);
}

}  // namespace
}  // namespace nf::testing
