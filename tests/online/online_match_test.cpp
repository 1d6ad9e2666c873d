// SPDX-License-Identifier: GPL-3.0-or-later
// Devices meet on the real server: guests sign in, one makes a game, the others join from the
// lobby, the tables carry everyone through the countdown and the turns, a chat line reaches its
// addressee only, and a player who leaves on his turn is passed for.
#include <gtest/gtest.h>

#include "core/enums.h"
#include "flow/match_setup.h"
#include "online/online_fixture.h"
#include "rules/players_controller.h"

namespace nftest {
namespace {

using nf::NetController;

class OnlineMatch : public OnlineTest {
 protected:
  // `maker` publishes a match of `seats` seats; every joiner takes a seat from its lobby.
  void MeetAtTable(OnlineDevice& maker, std::vector<OnlineDevice*> joiners, int seats) {
    ASSERT_TRUE(SignIn(maker)) << server->Log();
    for (auto* j : joiners) ASSERT_TRUE(SignIn(*j));
    PrepareNetMatch(maker, seats);
    Within(maker, [&] { nf::MatchSetup().ActionStartSettingGame(); });
    ASSERT_TRUE(RunUntil([&] { return maker.net->game_id() != "-1"; }));
    gameId = maker.net->game_id();
    for (auto* j : joiners) {
      PrepareNetMatch(*j, seats);
      // The lobby lists the new game to the joiner.
      ASSERT_TRUE(RunUntil([&] {
        for (const auto& lobby : j->lobbies)
          for (const auto& game : lobby.netgameslist)
            if (game.gameTurn->netindex == gameId) return true;
        return false;
      }));
      Within(*j, [&] { j->net->ButtonGameJoin(gameId); });
      ASSERT_TRUE(RunUntil([&] { return j->net->game_id() == gameId; }));
    }
  }

  static int SeatOf(OnlineDevice& d) { return d.localplayer->dataplayer->playerindex; }
  static int TurnOf(OnlineDevice& d) { return d.gameState->gameTurn->gameturnindex; }

  std::string gameId;
};

TEST_F(OnlineMatch, TwoGuestsPlayThroughTheCountdownAndTheirTurnsAlternate) {
  StartServer();
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  MeetAtTable(a, {&b}, 2);
  EXPECT_TRUE(a.Saw("reg_0") && b.Saw("reg_0")) << "guests are not activated accounts";
  EXPECT_EQ(SeatOf(a), 0);
  EXPECT_EQ(SeatOf(b), 1);
  EXPECT_NE(a.localplayer->netdatalogin->netindex, b.localplayer->netdatalogin->netindex);

  // Both devices see the countdown, then six turns of play arrive at both (a shooter who hits
  // fires again at once, so the other device may see only the last of such a run).
  const auto seenByBoth = [&] {
    int both = 0;
    for (const auto& [index, state] : a.historyAt) both += index >= 2 && b.historyAt.count(index);
    return both;
  };
  ASSERT_TRUE(RunUntil([&] { return seenByBoth() >= 6; }, 40)) << server->Log();
  for (auto* d : {&a, &b}) {
    bool countdown = false;
    for (const auto& t : d->turns) countdown |= t.gameturnindex == 1;
    EXPECT_TRUE(countdown) << d->name;
  }
  // Every turn of play names the other seat than the one before after a miss and the same
  // after a hit, and its history grew by one.
  for (auto* d : {&a, &b}) {
    const OnlineDevice::SeenTurn* last = nullptr;
    for (const auto& t : d->turns) {
      if (t.gameturnindex < 2) continue;
      if (last && t.gameturnindex == last->gameturnindex + 1) {
        EXPECT_EQ(t.playerturnindex == last->playerturnindex, t.lasthit)
            << d->name << " turn " << t.gameturnindex;
        EXPECT_EQ(t.history, last->history + 1) << d->name << " turn " << t.gameturnindex;
      }
      last = &t;
    }
  }
  // Every turn arrived at both devices as the same match.
  int common = 0;
  for (const auto& [index, state] : a.historyAt) {
    auto other = b.historyAt.find(index);
    if (other == b.historyAt.end()) continue;
    ++common;
    EXPECT_EQ(WithoutClock(state), WithoutClock(other->second)) << "turn " << index;
  }
  EXPECT_GE(common, 6);

  // A chat line goes to the addressee and nobody else.
  const std::string toB = b.localplayer->netdatalogin->netindex;
  Within(a, [&] { a.net->ActionSendChat("Hello!", toB); });
  ASSERT_TRUE(RunUntil([&] { return !b.chats.empty(); }));
  EXPECT_EQ(b.chats.back().text, "Hello!");
  EXPECT_EQ(b.chats.back().fromindex, a.localplayer->netdatalogin->netindex);
  RunUntil([] { return false; }, 1.0);
  for (const auto& line : a.chats) EXPECT_NE(line.text, "Hello!") << "the sender got his line back";
}

TEST_F(OnlineMatch, APlayerWhoLeavesOnHisTurnIsPassedForByTheFirstConnectedSeat) {
  StartServer();
  auto& a = AddDevice("maker");
  auto& b = AddDevice("second");
  auto& c = AddDevice("leaver");
  MeetAtTable(a, {&b, &c}, 3);
  c.leaveOnTurn = true;
  const int leaver = SeatOf(c);
  ASSERT_EQ(leaver, 2);

  // The leaver's turn comes, he leaves, and a pass in his name reaches the two who stay.
  auto passedFor = [&](OnlineDevice& d) {
    const auto& seats = d.gameState->players->playerslist;
    if (seats.size() < 3 || seats[leaver]->netdatalogin->status != nf::PlayerNetStatus::leftgame)
      return false;
    for (const auto& h : d.gameState->historylist)
      if (h.playerindex == leaver && h.cellslist.empty()) return true;
    return false;
  };
  ASSERT_TRUE(RunUntil([&] { return c.left && passedFor(a) && passedFor(b); }, 40))
      << server->Log();
  EXPECT_EQ(a.gameState->gameTurn->gameFinishStatus.finishgame, 0)
      << "two players are still in the game";
  // Play goes on between the two who stayed.
  const int after = TurnOf(a);
  ASSERT_TRUE(RunUntil([&] { return TurnOf(a) >= after + 2 && TurnOf(b) >= after + 2; }, 20));
  EXPECT_NE(a.gameState->gameTurn->playerturnindex, leaver);
}

TEST_F(OnlineMatch, ATurnOutOfTurnIsRefusedWithItsCode) {
  StartServer();
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  MeetAtTable(a, {&b}, 2);
  ASSERT_TRUE(RunUntil([&] { return TurnOf(a) == 1 && TurnOf(b) == 1; }));
  // During the countdown the device whose player is not on turn posts a state anyway.
  auto& idle = a.gameState->gameTurn->playerturnindex == SeatOf(a) ? b : a;
  Within(idle, [&] { idle.net->Turn(); });
  ASSERT_TRUE(RunUntil([&] { return idle.Saw("1003"); }));
}

}  // namespace
}  // namespace nftest
