// SPDX-License-Identifier: GPL-3.0-or-later
// A device whose game died mid-match comes back through the real server: its next run signs in
// as the player who holds the seat, asks whether the match still runs with him in it, takes the
// seat again and plays on; a seat the server has already given up stays gone, quietly.
#include <gtest/gtest.h>

#include "core/enums.h"
#include "engine/time.h"
#include "flow/match_setup.h"
#include "online/online_fixture.h"
#include "online/running_match.h"

namespace nftest {
namespace {

// How long a silent seat is kept in the tests that return to it: well past what the restart, the
// question and the return may take together on a loaded machine (the restart alone is given
// 20 s), and the server writes down a seat's polls only every few seconds.
constexpr int kLeaveSeconds = 60;

class OnlineRejoin : public OnlineTest {
 protected:
  // Two guests meet at a two-seat table and play until both have seen `turns` turns of play;
  // then the maker's device keeps the match for a return and dies without a word.
  void PlayThenCrash(OnlineDevice& a, OnlineDevice& b, int turns, bool signedIn = false) {
    if (!signedIn) {
      ASSERT_TRUE(SignIn(a)) << server->Log();
      ASSERT_TRUE(SignIn(b));
    }
    PrepareNetMatch(a, 2);
    Within(a, [&] { nf::MatchSetup().ActionStartSettingGame(); });
    ASSERT_TRUE(RunUntil([&] { return a.net->game_id() != "-1"; }));
    gameId = a.net->game_id();
    PrepareNetMatch(b, 2);
    ASSERT_TRUE(
        RunUntil([&] { return !b.lobbies.empty() && !b.lobbies.back().netgameslist.empty(); }));
    Within(b, [&] { b.net->ButtonGameJoin(gameId); });
    ASSERT_TRUE(RunUntil([&] { return Turn(a) >= turns && Turn(b) >= turns; }, 40))
        << server->Log();
    Within(a, [&] { a.net->RememberRunningMatch(); });
    ASSERT_TRUE(nf::RunningMatchStore::Load());
    crashedAt = Turn(a);
    crashedHistory = a.gameState->historylist.size();
    netindex = a.localplayer->netdatalogin->netindex;
    // kill -9: no close, no sign-off, no more polls.
    Within(a, [&] { a.app.reset(); });
  }

  // The game starts again on the same device (same store and credentials, nothing in memory).
  OnlineDevice& Restart(OnlineDevice& crashed, const std::string& signedIn = "reg_0") {
    auto& again = AddDevice("restarted", "", crashed.storage);
    // The stored match makes the new run sign in by itself.
    EXPECT_TRUE(RunUntil([&] { return again.Saw(signedIn); })) << server->Log();
    return again;
  }
  std::optional<nf::RejoinAnswer> Ask(OnlineDevice& d) {
    std::optional<nf::RejoinAnswer> offer;
    Within(d, [&] { d.net->rejoin().Check([&](const nf::RejoinAnswer& a) { offer = a; }); });
    RunUntil([&] { return offer.has_value(); }, 10);
    return offer;
  }

  static int Turn(OnlineDevice& d) { return d.gameState->gameTurn->gameturnindex; }

  std::string gameId, netindex;
  int crashedAt = 0;
  std::size_t crashedHistory = 0;
};

TEST_F(OnlineRejoin, TheRestartedDeviceTakesItsSeatAgainAndTheMatchPlaysOn) {
  StartServer({"--leave-seconds", std::to_string(kLeaveSeconds)});
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  PlayThenCrash(a, b, 4);
  const int seat = 0;

  auto& again = Restart(a);
  EXPECT_EQ(again.localplayer->netdatalogin->netindex, netindex)
      << "the guest signs in as the player who holds the seat";
  const auto offer = Ask(again);
  ASSERT_TRUE(offer) << server->Log();
  EXPECT_EQ(offer->seat, seat);
  Within(again, [&] {
    nf::MatchSetup().RejoinOnlineMatch(offer->seat);
    again.net->rejoin().Return(*offer);
    nf::NetController::NetActionOnTable.Raise(*offer->table);
  });
  EXPECT_EQ(again.net->game_id(), gameId);
  EXPECT_GE(Turn(again), crashedAt) << "the battle opens at the match's current state";
  ASSERT_EQ(again.gameState->dataField.size(), 2u);
  EXPECT_EQ(again.gameState->dataField[seat]->shipslist.size(), 10u) << "its own fleet, whole";

  // The returned device plays its turns (the server takes them under the seat's token) and both
  // devices see the same match.
  const auto shotsOfSeat = [&](OnlineDevice& d) {
    int n = 0;
    const auto& history = d.gameState->historylist;
    for (std::size_t i = crashedHistory; i < history.size(); ++i)
      n += history[i].playerindex == seat && !history[i].cellslist.empty();
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return shotsOfSeat(b) >= 2 && Turn(again) >= crashedAt + 4; }, 40))
      << server->Log();
  const auto& mine = again.gameState->historylist;
  const auto& theirs = b.gameState->historylist;
  const std::size_t shared = std::min(mine.size(), theirs.size());
  EXPECT_GT(shared, crashedHistory);
  for (std::size_t i = 0; i < shared; ++i)
    EXPECT_EQ(platform::json::ToText(mine[i]), platform::json::ToText(theirs[i])) << "shot " << i;
  EXPECT_TRUE(nf::RunningMatchStore::Load()) << "kept while it runs";

  // Leaving it for good forgets it.
  Within(again, [&] { again.net->ButtonCloseGame(); });
  EXPECT_FALSE(nf::RunningMatchStore::Load());
}

// The devices of a test share the process's one clock, and the polls fire at its whole seconds. A
// device started while others run (a restart, as above) must not set that clock back, or the
// others' polls stop until it has caught up again, and their seats fall silent.
TEST_F(OnlineRejoin, ADeviceStartedBesideOthersHoldsUpNoneOfTheirPolls) {
  StartServer();
  auto& a = AddDevice("first");
  auto& b = AddDevice("second");
  ASSERT_TRUE(SignIn(a)) << server->Log();
  ASSERT_TRUE(SignIn(b));
  // As if the test had run for an hour: b's next lobby poll is set from there.
  engine::Time::BeginFrame(engine::Time::ToMicroseconds(3600));
  std::size_t seen = b.lobbies.size();
  ASSERT_TRUE(RunUntil([&] { return b.lobbies.size() > seen; }));

  AddDevice("third");
  seen = b.lobbies.size();
  EXPECT_TRUE(RunUntil([&] { return b.lobbies.size() >= seen + 2; }))
      << "the lobby polls of a running device stopped when another started";
}

TEST_F(OnlineRejoin, ASeatTheServerGaveUpStaysGoneAndNothingIsOffered) {
  StartServer();  // a seat is gone after 3 s without polls
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  PlayThenCrash(a, b, 3);
  // The other device's polls see the silent seat go and the match end.
  ASSERT_TRUE(RunUntil(
      [&] {
        return b.gameState->gameTurn->gameFinishStatus.finishgame != 0 ||
               b.gameState->players->playerslist[0]->netdatalogin->status ==
                   nf::PlayerNetStatus::leftgame;
      },
      20))
      << server->Log();

  auto& again = Restart(a);
  bool offered = false;
  Within(again,
         [&] { again.net->rejoin().Check([&](const nf::RejoinAnswer&) { offered = true; }); });
  EXPECT_TRUE(RunUntil([&] { return !nf::RunningMatchStore::Load(); })) << "forgotten quietly";
  EXPECT_FALSE(offered);
  EXPECT_EQ(again.net->game_id(), "-1");
}

TEST_F(OnlineRejoin, AnAccountBackWithinTheLeaveTimeIsNotTakenForAnotherDeviceOfIt) {
  StartServer({"--leave-seconds", std::to_string(kLeaveSeconds)});
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  auto& config = nf::CoreConfigController::CoreBuild().configSystem;
  SignInAccount(a, "captain@example.org", "Sea-Wolf-8");
  // The other device is a guest.
  config.login.clear();
  config.password.clear();
  ASSERT_TRUE(SignIn(b));
  PlayThenCrash(a, b, 3, true);

  // The seat is still live: a sign-in without its token would read as the account playing on
  // another device ("104") and be logged out.
  config.login = "captain@example.org";
  config.password = "Sea-Wolf-8";
  auto& again = Restart(a, "reg_2");
  EXPECT_FALSE(again.Saw("104"));
  EXPECT_EQ(again.localplayer->netdatalogin->netindex, netindex);
  const auto offer = Ask(again);
  ASSERT_TRUE(offer) << server->Log();
  EXPECT_EQ(offer->seat, 0);
}

}  // namespace
}  // namespace nftest
