// SPDX-License-Identifier: GPL-3.0-or-later
// Two devices play on the real server while a third, signed in without a seat, watches: it finds
// the table in the spectators' list, sees every shot within two of its polls, and never a ship
// afloat.
#include <gtest/gtest.h>

#include <map>

#include "flow/match_setup.h"
#include "online/online_fixture.h"
#include "online/watch_client.h"

namespace nftest {
namespace {

class WatchMatch : public OnlineTest {};

TEST_F(WatchMatch, AWatcherSeesEveryShotWithinTwoPollsAndNeverAShipAfloat) {
  StartServer();
  auto& a = AddDevice("maker");
  auto& b = AddDevice("joiner");
  auto& w = AddDevice("watcher");
  for (auto* d : {&a, &b, &w}) ASSERT_TRUE(SignIn(*d)) << server->Log();
  // A new online setup lets spectators in.
  PrepareNetMatch(a, 2);
  Within(a, [&] { nf::MatchSetup().ActionStartSettingGame(); });
  ASSERT_TRUE(RunUntil([&] { return a.net->game_id() != "-1"; }));
  const std::string id = a.net->game_id();
  PrepareNetMatch(b, 2);
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& lobby : b.lobbies)
      for (const auto& game : lobby.netgameslist)
        if (game.gameTurn->netindex == id) return true;
    return false;
  }));
  Within(b, [&] { b.net->ButtonGameJoin(id); });
  ASSERT_TRUE(RunUntil([&] { return b.net->game_id() == id; }));

  // The running table appears in the watcher's list.
  bool listed = false, asked = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (listed || asked) return listed;
        asked = true;
        Within(w, [&] {
          w.net->watch().List([&](const std::vector<nf::NetWatchTable>& tables) {
            asked = false;
            for (const auto& t : tables) listed |= t.game_id == id;
          });
        });
        return false;
      },
      30))
      << server->Log();
  EXPECT_EQ(w.net->game_id(), "-1") << "watching takes no seat";

  // The watcher polls once a second. For every history length a seat reached: the number of
  // polls sent by then, and the number of the first answer that showed it.
  int sent = 0, answered = 0, afloat = 0, refused = 0;
  bool waiting = false;
  auto last = std::chrono::steady_clock::now() - std::chrono::seconds(2);
  std::map<std::size_t, int> reached, seen;
  std::size_t longest = 0;
  const auto poll = [&] {
    if (waiting || std::chrono::steady_clock::now() - last < std::chrono::seconds(1)) return;
    last = std::chrono::steady_clock::now();
    waiting = true;
    const int number = ++sent;
    Within(w, [&] {
      w.net->watch().Poll(id,
                          [&, number](nf::WatchAnswer answer, std::optional<nf::GameState> table) {
                            waiting = false;
                            answered = number;
                            if (answer != nf::WatchAnswer::table || !table) {
                              ++refused;
                              return;
                            }
                            for (const auto& sea : table->dataField)
                              for (const auto& ship : sea->shipslist) afloat += ship.life != 0;
                            for (std::size_t k = 0; k <= table->historylist.size(); ++k)
                              seen.emplace(k, number);
                            longest = std::max(longest, table->historylist.size());
                          });
    });
  };
  const bool played = RunUntil(
      [&] {
        for (auto* d : {&a, &b}) reached.emplace(d->gameState->historylist.size(), sent);
        poll();
        return reached.rbegin()->first >= 10 && longest >= 10;
      },
      90);
  ASSERT_TRUE(played) << server->Log();
  // The answers to the polls under way come in too.
  RunUntil([&] { return !waiting; }, 5);

  EXPECT_EQ(afloat, 0) << "a ship afloat shown to the watcher";
  EXPECT_EQ(refused, 0);
  EXPECT_GE(answered, 5);
  for (const auto& [length, polls] : reached) {
    if (length > longest) continue;  // reached after the last answer
    const auto it = seen.find(length);
    ASSERT_NE(it, seen.end()) << "history of " << length << " never shown";
    EXPECT_LE(it->second - polls, 2) << "history of " << length << " shown late";
  }
}

// A watch answer that shows a ship afloat is refused whole; one with sunk ships only is taken.
TEST(WatchClient, AnAnswerShowingAShipAfloatIsRefusedWhole) {
  nf::GameState table;
  for (int seat = 0; seat < 2; ++seat) {
    auto player = nf::New<nf::Player>();
    player->dataplayer->playerindex = seat;
    player->dataplayer->playertype = nf::PlayerType::Online;
    table.players->playerslist.push_back(player);
    table.dataField.push_back(TestFleet(seat));
  }
  table.gameTurn->gameturnindex = 2;
  table.gameTurn->playerturnindex = 0;
  auto watched = platform::json::DeepCopy(table);
  for (auto& sea : watched.dataField) sea->shipslist.clear();
  // One sunk ship on sea 1.
  auto sunk = table.dataField[1]->shipslist[9];
  for (auto& deck : sunk.decks) deck.result = nf::ShootType::hit;
  sunk.life = 0;
  watched.dataField[1]->shipslist.push_back(sunk);
  EXPECT_TRUE(nf::WatchClient::ReadWatched(platform::json::ToText(watched)));

  auto damaged = platform::json::DeepCopy(watched);
  auto afloat = table.dataField[0]->shipslist[0];
  afloat.decks[0].result = nf::ShootType::hit;
  afloat.life -= 1;
  damaged.dataField[0]->shipslist.push_back(afloat);
  EXPECT_FALSE(nf::WatchClient::ReadWatched(platform::json::ToText(damaged)));
  EXPECT_FALSE(nf::WatchClient::ReadWatched(platform::json::ToText(table))) << "whole fleets";
  EXPECT_FALSE(nf::WatchClient::ReadWatched("{\"players\":"));
}

}  // namespace
}  // namespace nftest
