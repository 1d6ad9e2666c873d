// SPDX-License-Identifier: GPL-3.0-or-later
// Spectators: a player who holds no seat may watch a running table its maker allowed watching,
// and never sees a ship still afloat or a token, at any moment of the match or after it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/json_form.h"
#include "server/table/watcher_view.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

class WatchTest : public BackendTest {
 protected:
  // Every table and every spectator here comes from one address.
  std::vector<std::string> Flags() override {
    return {"--limits", "tables=0", "--watch-per-minute", "0"};
  }

  std::string Make(const Device& creator, bool allowwatch, bool onlyfriends = false) {
    auto match = NewMatch(creator, 2);
    match.gameSettings->allowwatch = allowwatch;
    match.gameSettings->onlyfriends = onlyfriends;
    return MakeFrom(ToText(match));
  }
  std::string MakeFrom(const std::string& data) {
    const auto reply = server->Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", data}});
    return nlohmann::json::parse(reply.body, nullptr, false).value("dataconnect", "");
  }
  void Join(const Device& d, const std::string& id) {
    const auto r = server->Script("gamejoin.php", {{"data", ToText(d.AsPlayer(0, "Joiner"))},
                                                   {"gamename", "ninefleets"},
                                                   {"anydata", ToText(*TestFleet(1))},
                                                   {"game_id", id}});
    ASSERT_EQ(nlohmann::json::parse(r.body, nullptr, false).value("dataconnect", ""), "700")
        << r.body;
  }
  // Made, joined and past its countdown.
  std::string Running(const Device& a, const Device& b, bool allowwatch = true,
                      bool onlyfriends = false) {
    const std::string id = Make(a, allowwatch, onlyfriends);
    Join(b, id);
    EXPECT_EQ(Turn(Poll(a, id), a).status, 200) << server->Log();
    return id;
  }
  Reply Watch(const Device& w, const std::string& id) {
    return server->Script("gamewatch.php",
                          {{"netindex", w.netindex}, {"gametoken", w.gametoken}, {"game_id", id}});
  }
  std::vector<std::string> Listed(const Device& w) {
    const auto r = server->Script(
        "gamewatchlist.php",
        {{"gamename", "ninefleets"}, {"netindex", w.netindex}, {"gametoken", w.gametoken}});
    std::vector<std::string> ids;
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (j.is_object() && j.contains("watchlist"))
      for (const auto& entry : j["watchlist"]) ids.push_back(entry.value("game_id", ""));
    return ids;
  }
  static bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  // The table with one more shot of the player on turn at the other sea: the next cell that
  // sea still leaves open.
  static nf::GameState NextShot(nf::GameState table) {
    const int shooter = table.gameTurn->playerturnindex;
    const int target = 1 - shooter;
    std::vector<bool> known(100, false);
    for (const auto& entry : table.historylist)
      if (entry.fieldindex == target)
        for (const auto& c : entry.cellslist) known[static_cast<std::size_t>(c.index)] = true;
    for (const auto& ship : table.dataField[static_cast<std::size_t>(target)]->shipslist)
      for (const auto& deck : ship.decks)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = deck.index % 10 + dx, y = deck.index / 10 + dy;
            if (x >= 0 && x < 10 && y >= 0 && y < 10)
              known[static_cast<std::size_t>(y * 10 + x)] = true;
          }
    int cell = 0;
    while (cell < 100 && known[static_cast<std::size_t>(cell)]) ++cell;
    nf::GameHistory shot;
    shot.playerindex = shooter;
    shot.fieldindex = target;
    shot.enver = 0;
    shot.cellslist.push_back({cell, nf::ShootType::miss});
    table.historylist.push_back(shot);
    table.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
    table.gameTurn->playerturnindex = target;
    return table;
  }
};

// A whole match watched shot by shot: each answer is the spectator form (it passes the
// spectator check, which a seat's own view with its fleet afloat does not), shows every shot
// the seats see, no ship afloat and no token of anyone; the end shows no more.
TEST_P(WatchTest, ASpectatorNeverSeesAShipAfloatOrATokenOverAWholeMatch) {
  const Device a = SignInFree(*server), b = SignInFree(*server), w = SignInFree(*server);
  const std::string id = Running(a, b);
  const Device* devices[] = {&a, &b};
  EXPECT_TRUE(Has(Listed(w), id)) << "a running watchable table is listed";
  const nf::StateCheck spectator{.sunkOnly = true};
  EXPECT_FALSE(nf::GameStateValid(Poll(a, id), spectator)) << "a seat's view shows its fleet";

  const auto check = [&](const Reply& reply, const nf::GameState& seen) {
    ASSERT_EQ(reply.status, 200) << reply.body;
    for (const Device* d : devices)
      for (const std::string* token : {&d->gametoken, &d->regtoken})
        EXPECT_EQ(reply.body.find(*token), std::string::npos) << "a token in the answer";
    const auto view = FromText<nf::GameState>(reply.body);
    ASSERT_TRUE(view);
    EXPECT_EQ(nf::GameStateProblem(*view, spectator), "");
    for (const auto& sea : view->dataField)
      for (const auto& ship : sea->shipslist) EXPECT_EQ(ship.life, 0) << "a ship afloat";
    for (const auto& p : view->players->playerslist) {
      EXPECT_TRUE(p->netdatalogin->gametoken.empty());
      EXPECT_TRUE(p->netdatalogin->regtoken.empty());
    }
    EXPECT_EQ(ToText(view->historylist), ToText(seen.historylist)) << "every shot shown";
    EXPECT_EQ(view->players->playerslist[1]->dataplayer->playername, "Joiner");
  };

  int sunk_seen = 0;
  for (int turn = 0; turn < 250; ++turn) {
    const auto seen = Poll(a, id);
    check(Watch(w, id), seen);
    if (seen.gameTurn->gameFinishStatus.finishgame != 0) break;
    const int shooter = seen.gameTurn->playerturnindex;
    const auto view = Poll(*devices[shooter], id);
    ASSERT_EQ(Turn(NextShot(view), *devices[shooter]).body.substr(0, 1), "{");
    const auto watched = FromText<nf::GameState>(Watch(w, id).body);
    ASSERT_TRUE(watched);
    sunk_seen = std::max<int>(sunk_seen, static_cast<int>(watched->dataField[0]->shipslist.size() +
                                                          watched->dataField[1]->shipslist.size()));
  }
  const auto end = Poll(b, id);
  ASSERT_NE(end.gameTurn->gameFinishStatus.finishgame, 0) << "the match was played to its end";
  EXPECT_GE(sunk_seen, 10) << "the sunk ships are shown";
  check(Watch(w, id), end);
  // The list is made again at most every two seconds: by then the finished table has left it.
  bool listed = true;
  for (int i = 0; i < 30 && listed; ++i) {
    listed = Has(Listed(w), id);
    if (listed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(listed) << "a finished table is no longer listed";
}

// Only a table whose maker allowed watching is shown, and a friends-only one only to his
// friends; a table posted without the setting (as a client from before it does) stays private.
TEST_P(WatchTest, TablesNotOpenToSpectatorsRefuseThem) {
  const Device a = SignInFree(*server), b = SignInFree(*server), w = SignInFree(*server);
  const std::string closed = Running(a, b, /*allowwatch=*/false);
  EXPECT_EQ(Watch(w, closed).status, 403);

  const Device c = SignInFree(*server), d = SignInFree(*server);
  auto old = nlohmann::json::parse(ToText(NewMatch(c, 2)));
  old["gameSettings"].erase("allowwatch");
  const std::string legacy = MakeFrom(old.dump());
  Join(d, legacy);
  EXPECT_EQ(Watch(w, legacy).status, 403) << "a table without the setting";

  const Device e = SignInFree(*server), f = SignInFree(*server);
  const std::string friends = Make(e, /*allowwatch=*/true, /*onlyfriends=*/true);
  ASSERT_EQ(server
                ->Script("accountaddfriend.php", {{"tonetindex", f.netindex},
                                                  {"netindex", e.netindex},
                                                  {"gametoken", e.gametoken}})
                .status,
            200);
  Join(f, friends);
  EXPECT_EQ(Turn(Poll(e, friends), e).status, 200);
  EXPECT_EQ(Watch(w, friends).status, 403) << "a stranger at a friends-only table";

  const auto listed = Listed(w);
  EXPECT_FALSE(Has(listed, closed));
  EXPECT_FALSE(Has(listed, legacy));
  EXPECT_FALSE(Has(listed, friends));
}

// Forged and missing fields are refused as the other scripts refuse them.
TEST_P(WatchTest, ForgedOrMissingFieldsAreRefused) {
  const Device a = SignInFree(*server), b = SignInFree(*server), w = SignInFree(*server);
  const std::string id = Running(a, b);
  const struct {
    const char* what;
    Fields fields;
    int status;
    const char* body;  // nullptr: any
  } cases[] = {
      {"no token", {{"netindex", w.netindex}, {"game_id", id}}, 403, nullptr},
      {"a wrong token",
       {{"netindex", w.netindex}, {"gametoken", "x"}, {"game_id", id}},
       403,
       nullptr},
      {"another's token",
       {{"netindex", w.netindex}, {"gametoken", a.gametoken}, {"game_id", id}},
       403,
       nullptr},
      {"a registration token for the sign-in's",
       {{"netindex", w.netindex}, {"gametoken", w.regtoken}, {"game_id", id}},
       403,
       nullptr},
      {"no table", {{"netindex", w.netindex}, {"gametoken", w.gametoken}}, 200, "1001"},
      {"a table id of letters",
       {{"netindex", w.netindex}, {"gametoken", w.gametoken}, {"game_id", "1 OR 1=1"}},
       200,
       "1001"},
      {"a table that does not exist",
       {{"netindex", w.netindex}, {"gametoken", w.gametoken}, {"game_id", "999999"}},
       200,
       "1001"},
  };
  for (const auto& c : cases) {
    const auto reply = server->Script("gamewatch.php", c.fields);
    EXPECT_EQ(reply.status, c.status) << c.what;
    if (c.body) {
      EXPECT_EQ(reply.body, c.body) << c.what;
    }
  }
  EXPECT_EQ(server
                ->Post("/multiv4/multigame/gamewatch.php", FormBody({{"secret_code", "wrong"},
                                                                     {"netindex", w.netindex},
                                                                     {"gametoken", w.gametoken},
                                                                     {"game_id", id}}))
                .status,
            403)
      << "a wrong secret";
  EXPECT_EQ(server->Get("/multiv4/multigame/gamewatch.php").status, 405);
  EXPECT_EQ(
      server->Script("gamewatchlist.php", {{"netindex", w.netindex}, {"gametoken", "x"}}).status,
      403);
  EXPECT_EQ(Watch(w, id).status, 200) << "the right fields still watch";
}

class WatchLimitTest : public WatchTest {
 protected:
  std::vector<std::string> Flags() override {
    return {"--limits", "tables=0", "--watch-per-minute", "20"};
  }
};

// One address may not poll spectator views without bound.
TEST_P(WatchLimitTest, WatchRequestsOfOneAddressAreLimited) {
  const Device a = SignInFree(*server), b = SignInFree(*server), w = SignInFree(*server);
  const std::string id = Running(a, b);
  bool limited = false;
  // Twice the minute's allowance and one: a minute that turns over on the way still ends in a
  // refusal.
  for (int n = 0; n < 41 && !limited; ++n) {
    const int status = (n % 2 ? Watch(w, id)
                              : server->Script("gamewatchlist.php", {{"netindex", w.netindex},
                                                                     {"gametoken", w.gametoken}}))
                           .status;
    ASSERT_TRUE(status == 200 || status == 429) << status;
    limited = status == 429;
  }
  EXPECT_TRUE(limited);
  EXPECT_EQ(Poll(a, id).gameTurn->gameturnindex, 2) << "the seats still play";
}

INSTANTIATE_TEST_SUITE_P(Backends, WatchTest, AllBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, WatchLimitTest, AllBackends(), BackendName);

// Who may watch, as a table of cases: the maker's consent first, then his friends for a
// friends-only table (by the table's setting or by his account's).
TEST(MayWatch, TheMakersConsentAndForFriendsOnlyTablesHisFriends) {
  const struct {
    bool allow, table_friends_only, account_friends_only;
    int watcher;
    bool may;
  } cases[] = {
      {false, false, false, 7, false}, {true, false, false, 7, true},
      {true, true, false, 7, true},    {true, true, false, 8, false},
      {true, false, true, 8, false},   {false, true, false, 7, false},
  };
  for (const auto& c : cases) {
    nf::GameSettings settings;
    settings.allowwatch = c.allow;
    settings.onlyfriends = c.table_friends_only;
    EXPECT_EQ(nfserver::table::MayWatch(settings, c.account_friends_only, {3, 7}, c.watcher), c.may)
        << c.allow << c.table_friends_only << c.account_friends_only << c.watcher;
  }
}

}  // namespace
}  // namespace nftest
