// SPDX-License-Identifier: GPL-3.0-or-later
// The server as the referee of a match: whatever a seated player forges in his own valid turn
// post or in making and joining a table leaves no trace (refused with the table unchanged, or
// taken as the legal shot inside it), and no poll shows a seated player an enemy ship afloat.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::DeepCopy;
using platform::json::FromText;
using platform::json::ToText;

enum Kind { k1x1 = 0, k2x2, k3x3, k4x4, kHorizon, kVertical, kX7 };

class RefereeTest : public BackendTest {
 protected:
  // Every table here comes from one address; the draw of the first player needs many of them,
  // each with two new guests.
  std::vector<std::string> Flags() override { return {"--limits", "tables=0,guests=0"}; }
  Reply MakeRaw(const nf::GameState& match) {
    return server->Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(match)}});
  }
  std::string Make(const nf::GameState& match) {
    const auto j = nlohmann::json::parse(MakeRaw(match).body, nullptr, false);
    return j.is_object() ? j.value("dataconnect", "") : "";
  }
  Reply Join(const nf::Player& player, const nf::DataField& fleet, const std::string& id) {
    return server->Script("gamejoin.php", {{"data", ToText(player)},
                                           {"gamename", "ninefleets"},
                                           {"anydata", ToText(fleet)},
                                           {"game_id", id}});
  }
  // The name the account's device chose, as the score data call records it for a guest.
  void Name(const Device& d, const std::string& name) {
    server->Script(
        "datagetscore.php",
        {{"scorename", "ninefleets_scores"}, {"lang", "0"}, {"data", ToText(d.AsPlayer(0, name))}});
  }

  // `table` with one more entry of the player on turn at the next seat's sea: `kind` at `cells`,
  // every cell claimed a miss; a miss passes the turn as the device would show it.
  static nf::GameState Shot(nf::GameState table, std::vector<int> cells, int kind = k1x1) {
    nf::GameHistory shot;
    const int shooter = table.gameTurn->playerturnindex;
    const int seats = static_cast<int>(table.players->playerslist.size());
    shot.playerindex = shooter;
    shot.fieldindex = (shooter + 1) % seats;
    shot.enver = kind;
    for (int c : cells) shot.cellslist.push_back({c, nf::ShootType::miss});
    table.historylist.push_back(shot);
    table.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
    table.gameTurn->playerturnindex = (shooter + 1) % seats;
    return table;
  }

  // Two devices seated at one table whose countdown has ended and whose drawn first player is
  // seat 0 (a): the server draws who opens fire, so tables are made until the draw falls on a.
  struct Table {
    Device a, b;
    std::string id;
  };
  Table Running() {
    for (int tries = 0; tries < 64; ++tries) {
      Table t{SignInFree(*server), SignInFree(*server), ""};
      Name(t.a, "Creator");
      Name(t.b, "Joiner");
      t.id = Make(NewMatch(t.a, 2));
      EXPECT_EQ(nlohmann::json::parse(Join(t.b.AsPlayer(0, "Joiner"), *TestFleet(1), t.id).body)
                    .value("dataconnect", ""),
                "700");
      const auto countdown = Poll(t.a, t.id);
      EXPECT_EQ(countdown.gameTurn->gameturnindex, 1);
      EXPECT_EQ(Turn(countdown, t.a).status, 200) << server->Log();
      const auto first = Poll(t.a, t.id);
      EXPECT_EQ(first.gameTurn->gameturnindex, 2);
      if (first.gameTurn->playerturnindex == 0) return t;
      EXPECT_EQ(first.gameTurn->playerturnindex, 1) << "the first turn on no seat";
    }
    ADD_FAILURE() << "the draw never fell on seat 0";
    return {};
  }

  // The decks of sea `sea` shown hit in a table.
  static int DecksHit(const nf::GameState& s, int sea) {
    int hit = 0;
    for (const auto& ship : s.dataField[static_cast<std::size_t>(sea)]->shipslist)
      for (const auto& deck : ship.decks) hit += deck.result == nf::ShootType::hit;
    return hit;
  }
};

// The fleet of seat 1 (TestFleet(1)): rows 0, 2, 4, 6 and 8 hold ships from column 1 and from
// column 7; rows 1, 3, 5, 7 and 9 are empty. Cell 55 is therefore a miss, cell 1 a hit.
TEST_P(RefereeTest, ForgedTurnContentsLeaveNoTrace) {
  std::vector<int> all;
  for (int c = 0; c < 100; ++c) all.push_back(c);
  using Check = std::function<void(const nf::GameState&)>;
  const struct {
    const char* what;
    std::function<nf::GameState(const nf::GameState&)> forge;
    Check taken;  // none: the post must be refused and the table stay byte for byte
  } cases[] = {
      {"every enemy deck marked hit and the match marked won",
       [](const nf::GameState& t) {
         auto s = Shot(t, {55});
         for (auto& ship : s.dataField[1]->shipslist) {
           for (auto& deck : ship.decks) deck.result = nf::ShootType::hit;
           ship.life = 0;
         }
         s.players->playerslist[1]->datagamescore->resultat = nf::ScoreResultat::outgame;
         s.gameTurn->gameFinishStatus.finishgame = 1;
         return s;
       },
       [](const nf::GameState& after) {
         EXPECT_EQ(after.gameTurn->gameFinishStatus.finishgame, 0);
         EXPECT_EQ(DecksHit(after, 1), 0);
         EXPECT_EQ(after.players->playerslist[1]->datagamescore->resultat,
                   nf::ScoreResultat::ingame);
       }},
      {"one entry at 100 cells", [&](const nf::GameState& t) { return Shot(t, all); }, nullptr},
      {"100 cells as the x7", [&](const nf::GameState& t) { return Shot(t, all, kX7); }, nullptr},
      {"100 cells of no kind", [&](const nf::GameState& t) { return Shot(t, all, -1); }, nullptr},
      {"a 2x2 that is no square",
       [](const nf::GameState& t) {
         return Shot(t, {51, 52, 53, 54}, k2x2);
       },
       nullptr},
      {"the turn kept after a miss, the miss claimed a hit",
       [](const nf::GameState& t) {
         auto s = Shot(t, {55});
         s.historylist.back().cellslist[0].result = nf::ShootType::hit;
         s.gameTurn->playerturnindex = 0;
         return s;
       },
       [](const nf::GameState& after) {
         EXPECT_EQ(after.gameTurn->playerturnindex, 1);
         EXPECT_EQ(after.historylist.back().cellslist[0].result, nf::ShootType::miss);
       }},
      {"the turn put on no seat",
       [](const nf::GameState& t) {
         auto s = Shot(t, {55});
         s.gameTurn->playerturnindex = -1;
         return s;
       },
       [](const nf::GameState& after) { EXPECT_EQ(after.gameTurn->playerturnindex, 1); }},
      {"another player's scores and top score rewritten",
       [](const nf::GameState& t) {
         auto s = Shot(t, {55});
         auto& other = *s.players->playerslist[1];
         other.datagamescore->score = 999;
         other.datagamescore->hit = 999;
         other.datatopscore->datalist = {nf::DataTopScore::Data{}};
         other.datatopscore->datalist[0].exp = 999999;
         other.dataplayer->playername = "Loser";
         return s;
       },
       [](const nf::GameState& after) {
         const auto& other = *after.players->playerslist[1];
         EXPECT_EQ(other.datagamescore->score, 0);
         EXPECT_EQ(other.datagamescore->hit, 0);
         EXPECT_TRUE(other.datatopscore->datalist.empty());
         EXPECT_EQ(other.dataplayer->playername, "Joiner");
       }},
      {"1000 of every strike and 1000 bonus coins",
       [](const nf::GameState& t) {
         auto s = Shot(t, {1}, k1x1);
         auto own = nf::New<nf::DataField>(DeepCopy(*s.dataField[0]));
         for (auto& m : own->maxStrike) m.strike = -1000;
         s.dataField[0] = own;
         s.players->playerslist[0]->datagamescore->bonuscoins = 1000;
         return s;
       },
       [](const nf::GameState& after) {
         EXPECT_EQ(after.dataField[0]->maxStrike[k1x1].strike, 1);
         for (int k = 1; k < 7; ++k) EXPECT_EQ(after.dataField[0]->maxStrike[k].strike, 0);
         EXPECT_EQ(after.players->playerslist[0]->datagamescore->bonuscoins, 2);
         EXPECT_EQ(after.historylist.back().cellslist[0].result, nf::ShootType::hit);
         EXPECT_EQ(after.gameTurn->playerturnindex, 0) << "a hit keeps the turn";
       }},
      {"a pass long before the turn's time is up",
       [](const nf::GameState& t) {
         auto s = t;
         nf::GameHistory pass;
         pass.playerindex = 0;
         pass.fieldindex = 0;
         s.historylist.push_back(pass);
         return s;
       },
       nullptr},
      {"a fleet of its own moved onto other cells",
       [](const nf::GameState& t) {
         auto s = Shot(t, {55});
         s.dataField[0] = nf::New<nf::DataField>(*TestFleet(1));
         return s;
       },
       [](const nf::GameState& after) {
         EXPECT_TRUE(after.dataField[0]->shipslist == TestFleet(0)->shipslist);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Table t = Running();
    const auto table = Poll(t.a, t.id);
    const std::string before = WithoutClock(PollRaw(t.a, t.id).body);
    const auto reply = Turn(c.forge(table), t.a);
    if (!c.taken) {
      EXPECT_EQ(reply.body, "1003");
      EXPECT_EQ(WithoutClock(PollRaw(t.a, t.id).body), before);
      continue;
    }
    EXPECT_EQ(reply.body.substr(0, 1), "{") << reply.body;
    const auto after = Poll(t.a, t.id);
    EXPECT_EQ(after.gameTurn->gameturnindex, 3);
    if (after.historylist.size() != 1u) {
      ADD_FAILURE() << "not taken as one shot";
      continue;
    }
    c.taken(after);
  }
}

// The uses of a kind are the server's count: a second 4x4 in a two-seat match is refused
// whatever the post says of the counters.
TEST_P(RefereeTest, UsesAndBonusCoinsAreCountedByTheServer) {
  const Table t = Running();
  // A 4x4 over rows 6-9 at columns 0-3 sinks the two-deck ships of rows 6 and 8.
  const auto first = Turn(
      Shot(Poll(t.a, t.id), {90, 91, 92, 93, 80, 81, 82, 83, 70, 71, 72, 73, 60, 61, 62, 63}, k4x4),
      t.a);
  ASSERT_EQ(first.status, 200) << first.body;
  auto table = Poll(t.a, t.id);
  ASSERT_EQ(table.gameTurn->playerturnindex, 0) << "hits keep the turn";
  EXPECT_EQ(table.dataField[0]->maxStrike[k4x4].strike, 1);
  // The price of 3 took both bonus coins; the rest is the device's own wallet's.
  EXPECT_EQ(table.players->playerslist[0]->datagamescore->bonuscoins, 0);
  EXPECT_EQ(table.historylist.back().enver, k4x4);

  auto again = Shot(table, {94, 95, 96, 97, 84, 85, 86, 87, 74, 75, 76, 77, 64, 65, 66, 67}, k4x4);
  auto own = nf::New<nf::DataField>(DeepCopy(*again.dataField[0]));
  own->maxStrike[k4x4].strike = -1000;
  again.dataField[0] = own;
  const std::string before = WithoutClock(PollRaw(t.a, t.id).body);
  EXPECT_EQ(Turn(again, t.a).body, "1003");
  EXPECT_EQ(WithoutClock(PollRaw(t.a, t.id).body), before);
}

// Who opens fire is the server's draw: a maker who posts himself first, at making the table and
// again at the countdown's end, still leaves the first shot to the other seat about half the time.
// Over 40 tables a fair draw misses one seat with a chance of about 1e-12.
TEST_P(RefereeTest, TheFirstPlayerIsDrawnWhateverTheMakerPosts) {
  const Device a = SignInFree(*server);
  const Device b = SignInFree(*server);
  int opened[2] = {0, 0};
  for (int i = 0; i < 40; ++i) {
    auto forged = NewMatch(a, 2);
    forged.gameTurn = nf::New<nf::GameTurn>(*forged.gameTurn);
    forged.gameTurn->playerturnindex = 0;
    const std::string id = Make(forged);
    ASSERT_FALSE(id.empty()) << "table " << i;
    ASSERT_EQ(nlohmann::json::parse(Join(b.AsPlayer(0, "Joiner"), *TestFleet(1), id).body)
                  .value("dataconnect", ""),
              "700");
    auto countdown = Poll(a, id);
    ASSERT_EQ(countdown.gameTurn->gameturnindex, 1);
    countdown.gameTurn = nf::New<nf::GameTurn>(*countdown.gameTurn);
    countdown.gameTurn->playerturnindex = 0;
    ASSERT_EQ(Turn(countdown, a).status, 200) << server->Log();
    const auto first = Poll(b, id);
    ASSERT_EQ(first.gameTurn->gameturnindex, 2);
    const int opener = first.gameTurn->playerturnindex;
    ASSERT_TRUE(opener == 0 || opener == 1) << opener;
    ++opened[opener];
  }
  EXPECT_GT(opened[0], 0);
  EXPECT_GT(opened[1], 0) << "the maker always opened fire";
}

// Making a table takes the maker's own fleet and settings only; joining takes the joiner's fleet.
// Names come from the account, seats 1 and up wait, scores start afresh.
TEST_P(RefereeTest, MakingAndJoiningTakeOnlyTheOwnFleetAndTheSettings) {
  const Device a = SignInFree(*server);
  const Device b = SignInFree(*server);
  const Device c = SignInFree(*server);
  Name(a, "Creator");
  Name(b, "Joiner");

  auto forged = NewMatch(a, 3);
  auto& maker = *forged.players->playerslist[0];
  maker.dataplayer->playername = "Admiral";
  maker.datagamescore->score = 500;
  maker.datagamescore->resultat = nf::ScoreResultat::win;
  maker.datagamescore->bonuscoins = 1000;
  maker.datatopscore->datalist = {nf::DataTopScore::Data{}};
  maker.datatopscore->datalist[0].exp = 999999;
  // Both other seats filled with devices that never joined.
  for (int i = 1; i < 3; ++i) {
    auto& seat = *forged.players->playerslist[static_cast<std::size_t>(i)];
    seat.netdatalogin->netindex = i == 1 ? b.netindex : c.netindex;
    seat.dataplayer->playername = "Puppet";
    seat.netdatalogin->status = nf::PlayerNetStatus::ingame;
  }
  forged.gameSettings->indextimerstarted = 4;
  const std::string id = Make(forged);
  ASSERT_FALSE(id.empty());
  auto table = Poll(a, id);
  EXPECT_EQ(table.gameTurn->gameturnindex, 0) << "the table waits for players";
  EXPECT_EQ(table.gameSettings->indextimerstarted, 4) << "the maker's settings are kept";
  const auto& seat0 = *table.players->playerslist[0];
  EXPECT_EQ(seat0.dataplayer->playername, "Creator");
  EXPECT_EQ(seat0.datagamescore->score, 0);
  EXPECT_EQ(seat0.datagamescore->resultat, nf::ScoreResultat::ingame);
  EXPECT_EQ(seat0.datagamescore->bonuscoins, 2);
  EXPECT_TRUE(seat0.datatopscore->datalist.empty());
  for (int i = 1; i < 3; ++i)
    EXPECT_EQ(table.players->playerslist[static_cast<std::size_t>(i)]->netdatalogin->netindex,
              "none");

  // A joiner's forged figures go the same way; a fleet that breaks the rules is refused.
  auto joiner = b.AsPlayer(0, "Admiral");
  joiner.datagamescore->score = 700;
  joiner.datagamescore->resultat = nf::ScoreResultat::win;
  joiner.datatopscore->datalist = {nf::DataTopScore::Data{}};
  auto touching = DeepCopy(*TestFleet(1));
  touching.shipslist[1].decks = {{11, -1}, {12, -1}, {13, -1}};  // beside the four-deck ship
  auto hit = DeepCopy(*TestFleet(1));
  hit.shipslist[0].decks[0].result = nf::ShootType::hit;
  auto short_fleet = DeepCopy(*TestFleet(1));
  short_fleet.shipslist.pop_back();
  for (const auto* bad : {&touching, &hit, &short_fleet})
    EXPECT_EQ(Join(joiner, *bad, id).status, 400) << ToText(*bad);
  ASSERT_EQ(nlohmann::json::parse(Join(joiner, *TestFleet(1), id).body).value("dataconnect", ""),
            "700");
  table = Poll(a, id);
  const auto& seat1 = *table.players->playerslist[1];
  EXPECT_EQ(seat1.dataplayer->playername, "Joiner");
  EXPECT_EQ(seat1.datagamescore->score, 0);
  EXPECT_EQ(seat1.datagamescore->resultat, nf::ScoreResultat::ingame);
  EXPECT_TRUE(seat1.datatopscore->datalist.empty());

  // A maker's fleet that breaks the rules makes no table.
  auto bad_make = NewMatch(a, 2);
  bad_make.dataField[0] = nf::New<nf::DataField>(touching);
  EXPECT_EQ(MakeRaw(bad_make).status, 400);
}

// Over a match played to its end, no poll of a seated player ever carries a ship of another seat
// still afloat, while his own fleet is there whole; a device not seated at the table gets none.
// Once the match has ended, every fleet is shown.
TEST_P(RefereeTest, ASeatedPlayersPollNeverCarriesAnAfloatEnemyShip) {
  const Table t = Running();
  const Device* devices[] = {&t.a, &t.b};
  const Device outsider = SignInFree(*server);
  EXPECT_EQ(PollRaw(outsider, t.id).status, 403);

  const auto check = [&](const nf::GameState& view, int seat) {
    for (int sea = 0; sea < 2; ++sea) {
      const auto& ships = view.dataField[static_cast<std::size_t>(sea)]->shipslist;
      if (sea == seat) {
        EXPECT_EQ(ships.size(), 10u) << "his own fleet, seat " << seat;
        continue;
      }
      for (const auto& ship : ships) EXPECT_EQ(ship.life, 0) << "an enemy ship afloat";
    }
  };
  // Each seat fires row by row at the other's sea; hits keep the turn.
  int next_cell[2] = {0, 0};
  for (int turn = 0; turn < 250; ++turn) {
    const auto view_a = Poll(t.a, t.id);
    if (view_a.gameTurn->gameFinishStatus.finishgame != 0) break;
    check(view_a, 0);
    check(Poll(t.b, t.id), 1);
    const int shooter = view_a.gameTurn->playerturnindex;
    const auto view = Poll(*devices[shooter], t.id);
    // The next cell of the target sea still open: not fired at, not in a sunk ship's ring.
    const int target = 1 - shooter;
    std::vector<bool> known(100, false);
    for (const auto& entry : view.historylist)
      if (entry.fieldindex == target)
        for (const auto& c : entry.cellslist) known[static_cast<std::size_t>(c.index)] = true;
    for (const auto& ship : view.dataField[static_cast<std::size_t>(target)]->shipslist)
      for (const auto& deck : ship.decks)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = deck.index % 10 + dx, y = deck.index / 10 + dy;
            if (x >= 0 && x < 10 && y >= 0 && y < 10)
              known[static_cast<std::size_t>(y * 10 + x)] = true;
          }
    int& cell = next_cell[shooter];
    while (cell < 100 && known[static_cast<std::size_t>(cell)]) ++cell;
    ASSERT_LT(cell, 100);
    const auto reply = Turn(Shot(view, {cell}), *devices[shooter]);
    ASSERT_EQ(reply.body.substr(0, 1), "{") << reply.body;
  }
  const auto end = Poll(t.b, t.id);
  EXPECT_NE(end.gameTurn->gameFinishStatus.finishgame, 0) << "the match was played to its end";
  EXPECT_EQ(end.dataField[0]->shipslist.size(), 10u)
      << "seat 0's whole fleet shown to seat 1 at the end";
}

// Two processes on one database, each holding the tables it read parsed: turns posted to them in
// turn each follow the other's, so neither ever referees a table it holds from before.
TEST_P(RefereeTest, TurnsPostedToTwoProcessesInTurnEachFollowTheOthers) {
  if (GetParam().name != "postgresql") GTEST_SKIP() << "processes share a PostgreSQL database";
  ServerProcess other(GetParam(), {"--limits", "tables=0", "--database", server->database()});
  ASSERT_TRUE(other.Start()) << other.Log();
  // Polled through the process that takes the turn, and through the one that took the turn
  // before: then the process taking the turn holds the table as its own last turn left it, a
  // guess the other's write has made wrong.
  for (const bool polled_where_posted : {true, false}) {
    SCOPED_TRACE(polled_where_posted ? "polled where posted" : "polled elsewhere");
    const Table t = Running();
    const Device* devices[] = {&t.a, &t.b};
    for (int n = 0; n < 8; ++n) {
      const ServerProcess& process = n % 2 == 0 ? *server : other;
      const ServerProcess& poller = polled_where_posted ? process : n % 2 == 0 ? other : *server;
      const auto polled = poller.Script("gametable.php", {{"game_id", t.id},
                                                          {"turnscount", "0"},
                                                          {"regtoken", t.a.regtoken},
                                                          {"netindex", t.a.netindex}});
      const auto table = FromText<nf::GameState>(polled.body);
      ASSERT_TRUE(table) << polled.body;
      ASSERT_EQ(table->historylist.size(), static_cast<std::size_t>(n)) << "a poll of an old table";
      // The empty odd rows of both fleets: every shot misses and passes the turn.
      const auto& shooter = *devices[table->gameTurn->playerturnindex];
      const auto reply =
          process.Script("gameturn.php", {{"data", ToText(Shot(*table, {10 + n}))},
                                          {"turnnetdatalogin", ToText(shooter.Login())}});
      ASSERT_EQ(reply.status, 200) << reply.body;
      ASSERT_NE(reply.body, "1003") << "turn " << n << " refereed against an old table";
      // The answer is the table as it is now, with every turn before this one.
      const auto at = reply.body.find("\"table\":");
      ASSERT_NE(at, std::string::npos) << reply.body;
      const auto answer = FromText<nf::GameState>(
          std::string_view(reply.body).substr(at + 8, reply.body.size() - at - 9));
      ASSERT_TRUE(answer) << reply.body;
      EXPECT_EQ(answer->historylist.size(), static_cast<std::size_t>(n + 1));
    }
    const auto last = Poll(t.a, t.id);
    ASSERT_EQ(last.historylist.size(), 8u);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(last.historylist[n].cellslist.at(0).index, 10 + n);
  }
}

// A turn counts as sent once, however its copies come: a copy after it, a copy beside it (sent at
// the same moment) and a copy of a refused turn are each refused as replays, and the table keeps
// the shot once. The same turn sent anew (another time stamp) beside it is refereed, not taken
// for a replay, even when it loses the race for the table.
TEST_P(RefereeTest, ATurnSentTwiceIsTakenOnceWhetherItsCopyComesAfterItOrBesideIt) {
  const Table t = Running();
  const Device* devices[] = {&t.a, &t.b};
  const auto send = [&](const nf::GameState& next, const Device& sender, const std::string& stamp) {
    return server->Post("/multiv4/multigame/gameturn.php?timestamp=" + stamp,
                        FormBody({{"secret_code", kSecret},
                                  {"data", ToText(next)},
                                  {"turnnetdatalogin", ToText(sender.Login())}}));
  };
  const auto taken = [](const Reply& r) { return r.status == 200 && r.body.rfind("{", 0) == 0; };
  const auto at_once = [&](int copies, const std::function<Reply(int)>& post) {
    std::vector<Reply> replies(static_cast<std::size_t>(copies));
    std::vector<std::thread> senders;
    for (int i = 0; i < copies; ++i)
      senders.emplace_back([&, i] { replies[static_cast<std::size_t>(i)] = post(i); });
    for (auto& s : senders) s.join();
    return replies;
  };

  // After it.
  auto table = Poll(t.a, t.id);
  auto next = Shot(table, {10});
  EXPECT_TRUE(taken(send(next, t.a, "638800000000000001")));
  EXPECT_EQ(send(next, t.a, "638800000000000001").status, 409);

  // Beside it: one copy is taken, every other one is a replay.
  table = Poll(t.a, t.id);
  next = Shot(table, {11});
  const Device& second = *devices[table.gameTurn->playerturnindex];
  const auto copies = at_once(8, [&](int) { return send(next, second, "638800000000000002"); });
  int accepted = 0, replays = 0;
  for (const auto& r : copies) {
    accepted += taken(r);
    replays += r.status == 409;
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(replays, 7);

  // Sent anew beside it: one is taken, the others are refereed against the moved table.
  table = Poll(t.a, t.id);
  next = Shot(table, {12});
  const Device& third = *devices[table.gameTurn->playerturnindex];
  const auto anew = at_once(
      8, [&](int i) { return send(next, third, "6388000000000001" + std::to_string(10 + i)); });
  accepted = 0;
  int refereed = 0;
  for (const auto& r : anew) {
    accepted += taken(r);
    refereed += r.status == 200 && r.body == "1003";
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(refereed, 7);

  // A refused turn (sent by the player not on turn), then its copy.
  table = Poll(t.a, t.id);
  next = Shot(table, {13});
  const Device& idle = *devices[1 - table.gameTurn->playerturnindex];
  EXPECT_EQ(send(next, idle, "638800000000000003").body, "1003");
  EXPECT_EQ(send(next, idle, "638800000000000003").status, 409);

  const auto after = Poll(t.a, t.id);
  ASSERT_EQ(after.historylist.size(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(after.historylist[n].cellslist.at(0).index, 10 + n);
}

// A turn is refereed on the table as it is stored now, also when the write before it was not a
// turn: here the other player leaves between two shots of the one on turn.
TEST_P(RefereeTest, ATurnAfterTheOtherPlayerLeftIsRefereedOnTheTableAsItIsNow) {
  const Table t = Running();
  ASSERT_TRUE(Turn(Shot(Poll(t.a, t.id), {1}), t.a).body.rfind("{", 0) == 0);  // a hit: a again
  const auto table = Poll(t.a, t.id);
  ASSERT_EQ(table.gameTurn->playerturnindex, 0);
  ASSERT_EQ(
      server
          ->Script("gameclose.php",
                   {{"netindex", t.b.netindex}, {"gametoken", t.b.gametoken}, {"game_id", t.id}})
          .status,
      200);
  // Posted at once, as the device on turn does, with no poll between.
  const auto reply = Turn(Shot(table, {2}), t.a);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body.rfind("{", 0), 0u) << reply.body;
  const auto after = Poll(t.a, t.id);
  ASSERT_EQ(after.historylist.size(), 2u);
  EXPECT_EQ(after.players->playerslist[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame);
  EXPECT_NE(after.gameTurn->gameFinishStatus.finishgame, 0) << "no opponent is left";
}

INSTANTIATE_TEST_SUITE_P(Backends, RefereeTest, AllBackends(), BackendName);

class VersionTest : public BackendTest {
 protected:
  std::vector<std::string> Flags() override { return {"--min-version", "1.1.0"}; }
};

// Clients that still resolve shots themselves are told their version is no longer served.
TEST_P(VersionTest, ClientsBeforeTheRefereeAreRefusedWith1000) {
  const struct {
    const char* version;
    const char* answer;
  } cases[] = {{"1.0.0", "1000"}, {"120", "1000"}, {"", "1000"}, {"1.1.0", "2"}, {"1.2.0", "2"}};
  for (const auto& c : cases) {
    const auto reply = server->Script("loginfree.php", {{"netindex", ""},
                                                        {"regtoken", ""},
                                                        {"gametoken", ""},
                                                        {"netversion", c.version},
                                                        {"gamename", "ninefleets"}});
    EXPECT_EQ(FromText<nf::NetDataLogin>(reply.body).value_or(nf::NetDataLogin{}).error, c.answer)
        << c.version;
  }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, VersionTest, ::testing::Values(Backend{"sqlite"}), BackendName);

}  // namespace
}  // namespace nftest
