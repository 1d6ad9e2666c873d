// SPDX-License-Identifier: GPL-3.0-or-later
// The server as the game's client meets it: the real program on 127.0.0.1 with a temporary
// directory, on SQLite and (when NF_TEST_PG_URL is set) on PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

class ServerTest : public BackendTest {
 protected:
  std::string Make(const Device& creator, int seats = 2) {
    const auto reply = server->Script(
        "gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(creator, seats))}});
    const auto j = nlohmann::json::parse(reply.body, nullptr, false);
    EXPECT_TRUE(j.is_object()) << reply.status << " " << reply.body;
    return j.is_object() ? j.value("dataconnect", "") : "";
  }

  Reply Join(const Device& d, const std::string& id, int shift = 1) {
    return server->Script("gamejoin.php", {{"data", ToText(d.AsPlayer(0, "Joiner"))},
                                           {"gamename", "ninefleets"},
                                           {"anydata", ToText(*TestFleet(shift))},
                                           {"game_id", id}});
  }

  // The table with one more shot of the player on turn; a miss passes the turn on.
  static nf::GameState Shot(nf::GameState table, int cell, bool miss = true) {
    nf::GameHistory shot;
    const int shooter = table.gameTurn->playerturnindex;
    const int seats = static_cast<int>(table.players->playerslist.size());
    shot.playerindex = shooter;
    shot.fieldindex = (shooter + 1) % seats;
    shot.cellslist.push_back({cell, miss ? nf::ShootType::miss : nf::ShootType::hit});
    table.historylist.push_back(shot);
    if (miss) {
      auto turn = nf::New<nf::GameTurn>(*table.gameTurn);
      turn->playerturnindex = (shooter + 1) % seats;
      table.gameTurn = turn;
    }
    return table;
  }

  // Two devices seated at one table whose countdown has ended: play has begun, seat 0 on turn.
  struct Table {
    Device a, b;
    std::string id;
  };
  // A running two-seat table whose drawn first player is seat 0 (a): the server draws who opens
  // fire, so tables are made until the draw falls on a.
  Table Running() {
    for (int tries = 0; tries < 64; ++tries) {
      Table t{SignInFree(*server), SignInFree(*server), ""};
      t.id = Make(t.a);
      EXPECT_EQ(nlohmann::json::parse(Join(t.b, t.id).body).value("dataconnect", ""), "700");
      const auto countdown = Poll(t.a, t.id);
      EXPECT_EQ(countdown.gameTurn->gameturnindex, 1);
      EXPECT_EQ(Turn(countdown, t.a).body.substr(0, 1), "{") << server->Log();
      const auto first = Poll(t.a, t.id);
      EXPECT_EQ(first.gameTurn->gameturnindex, 2);
      if (first.gameTurn->playerturnindex == 0) return t;
      EXPECT_EQ(first.gameTurn->playerturnindex, 1) << "the first turn on no seat";
    }
    ADD_FAILURE() << "the draw never fell on seat 0";
    return {};
  }

  // Turns of many tables at once, until `end` ends the server under them. After a new start,
  // every answered turn is there; at most the one whose answer the end swallowed is extra.
  void TurnsOfManyTablesUntil(const std::function<void()>& end) {
    constexpr int kTables = 6;
    std::vector<Table> tables;
    for (int i = 0; i < kTables; ++i) tables.push_back(Running());
    std::atomic<bool> ended{false};
    std::atomic<int> total{0};
    std::vector<int> accepted(kTables, 0);
    std::vector<std::thread> players;
    for (int i = 0; i < kTables; ++i)
      players.emplace_back([&, i] {
        const Table& t = tables[static_cast<std::size_t>(i)];
        const Device* devices[] = {&t.a, &t.b};
        nf::GameState table = Poll(t.a, t.id);
        for (int n = 0; n < 98 && !ended; ++n) {
          // The empty odd rows of both test fleets: every shot misses and passes the turn.
          const int k = (n / 2) % 50;
          const auto next = Shot(table, (2 * (k / 10) + 1) * 10 + k % 10);
          const auto r = Turn(next, *devices[table.gameTurn->playerturnindex]);
          if (r.status != 200 || r.body.substr(0, 1) != "{") break;
          ++accepted[static_cast<std::size_t>(i)];
          ++total;
          table = next;
          table.gameTurn = nf::New<nf::GameTurn>(*next.gameTurn);
          table.gameTurn->gameturnindex += 1;
        }
      });
    for (int i = 0; i < 3000 && total < 15 * kTables; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    end();
    ended = true;
    for (auto& p : players) p.join();
    ASSERT_TRUE(server->Start()) << server->Log();
    for (int i = 0; i < kTables; ++i) {
      const auto after =
          Poll(tables[static_cast<std::size_t>(i)].a, tables[static_cast<std::size_t>(i)].id);
      const auto answered = static_cast<std::size_t>(accepted[static_cast<std::size_t>(i)]);
      EXPECT_GE(after.historylist.size(), answered) << "table " << i;
      EXPECT_LE(after.historylist.size(), answered + 1) << "table " << i;
    }
  }
};

std::vector<std::filesystem::path> Outbox(const ServerProcess& s) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(s.data() / "data" / "outbox", ec))
    if (e.path().extension() == ".eml") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The confirmation link of the newest mail to `to`, as a target on this server.
std::string LinkInMail(const ServerProcess& s, const std::string& to) {
  std::string target;
  for (const auto& p : Outbox(s)) {
    const auto mail = ReadFile(p);
    if (mail.find("To: " + to + "\r\n") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(mail, m,
                          std::regex("http://[^/\\s]+(/multiv4/multilogin/confirm\\.php"
                                     "\\?token=[0-9a-f]+)")))
      target = m[1];
  }
  return target;
}

nf::NetDataLogin LoginReply(const Reply& r) {
  return FromText<nf::NetDataLogin>(r.body).value_or(nf::NetDataLogin{});
}

TEST_P(ServerTest, RefusesOversizeAndMalformedBodies) {
  const Device d = SignInFree(*server);
  ASSERT_FALSE(d.netindex.empty());

  // Too large: refused from the announced size alone, while the body is still on its way.
  const std::string head =
      "POST /multiv4/multilogin/loginfree.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
      "application/x-www-form-urlencoded\r\nContent-Length: 300000\r\n\r\n";
  const auto answer = server->Raw(head + std::string(300000, 'a'));
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 80);
  EXPECT_EQ(server->Raw("NOT HTTP AT ALL\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);

  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "[";
  for (int i = 0; i < 40; ++i) deep += "]";
  const std::string secret = std::string("secret_code=") + kSecret;
  const struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"a broken escape", secret + "&data=%G1", 400},
      {"bytes that are not UTF-8", secret + "&login=%C3%28", 400},
      {"a NUL byte", secret + "&login=a%00b", 400},
      {"JSON nested 40 deep", secret + "&data=" + deep, 400},
      {"a table that is not JSON", secret + "&gamename=ninefleets&data=%7Bnot+json", 400},
      {"no secret", "data=1", 403},
      {"a wrong secret", "secret_code=guess&data=1", 403},
  };
  for (const auto& c : cases) {
    const auto r = server->Post("/multiv4/multigame/gamemake.php", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
  }
  // Still serving after all of that.
  EXPECT_EQ(server->Get("/healthz").body, "ok");
  EXPECT_EQ(server->Get("/nothing-here").status, 404);
}

TEST_P(ServerTest, GuestSignInKeepsItsIdentityWithFreshGameTokens) {
  const Device first = SignInFree(*server);
  ASSERT_FALSE(first.netindex.empty());
  EXPECT_GE(first.regtoken.size(), 32u);
  EXPECT_GE(first.gametoken.size(), 32u);

  const auto again = LoginReply(server->Script("loginfree.php", {{"netindex", first.netindex},
                                                                 {"regtoken", first.regtoken},
                                                                 {"gametoken", first.gametoken},
                                                                 {"netversion", "120"},
                                                                 {"gamename", "ninefleets"}}));
  EXPECT_EQ(again.error, "2");
  EXPECT_EQ(again.netindex, first.netindex);
  EXPECT_EQ(again.regtoken, first.regtoken);
  EXPECT_NE(again.gametoken, first.gametoken);

  // A wrong token proves nothing: a new guest.
  const auto stranger = LoginReply(server->Script("loginfree.php", {{"netindex", first.netindex},
                                                                    {"regtoken", "0123abcd"},
                                                                    {"gametoken", ""},
                                                                    {"netversion", "120"},
                                                                    {"gamename", "ninefleets"}}));
  EXPECT_EQ(stranger.error, "2");
  EXPECT_NE(stranger.netindex, first.netindex);

  const auto old = LoginReply(
      server->Script("loginfree.php", {{"netindex", ""}, {"regtoken", ""}, {"netversion", "99"}}));
  EXPECT_EQ(old.error, "1000");

  // The player's data: a guest, named as its device named it.
  nf::Player me = first.AsPlayer(0, "Pixel7");
  me.netdatalogin->gametoken = again.gametoken;
  const auto data = FromText<nf::Player>(
      server
          ->Script("datagetscore.php",
                   {{"scorename", "ninefleets_scores"}, {"lang", "0"}, {"data", ToText(me)}})
          .body);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->dataplayer->playername, "Pixel7");
  EXPECT_EQ(data->netparameters->activation, 0);
  EXPECT_EQ(data->netdatalogin->gametoken, "");
}

TEST_P(ServerTest, RegistrationConfirmedThroughTheOutboxThenAccountSignIn) {
  const std::string mail = "sailor@example.org";
  const auto registered = LoginReply(
      server->Script("accountregistration.php",
                     {{"login", mail}, {"password", "Sea-Wolf-7"}, {"playername", "Sailor<b>"}}));
  EXPECT_EQ(registered.error, "1");
  // Not yet confirmed: no sign-in.
  EXPECT_EQ(
      LoginReply(server->Script("login.php",
                                {{"login", mail}, {"password", "Sea-Wolf-7"}, {"regtoken", ""}}))
          .error,
      "103");

  const std::string link = LinkInMail(*server, mail);
  ASSERT_FALSE(link.empty()) << "no confirmation mail in the outbox";
  EXPECT_EQ(DecideLink(*server, link).status, 200);
  EXPECT_EQ(DecideLink(*server, link).status, 404) << "a link works once";

  const auto signed_in = LoginReply(server->Script(
      "login.php",
      {{"login", "Sailor@Example.org"}, {"password", "Sea-Wolf-7"}, {"regtoken", ""}}));
  ASSERT_EQ(signed_in.error, "3");
  EXPECT_FALSE(signed_in.netindex.empty());
  EXPECT_GE(signed_in.regtoken.size(), 32u);
  // The chain goes on with a free sign-in that the account's identity proves.
  const auto free = LoginReply(server->Script("loginfree.php", {{"netindex", signed_in.netindex},
                                                                {"regtoken", signed_in.regtoken},
                                                                {"gametoken", ""},
                                                                {"netversion", "120"},
                                                                {"gamename", "ninefleets"}}));
  ASSERT_EQ(free.error, "2");
  EXPECT_EQ(free.netindex, signed_in.netindex);
  Device account{free.netindex, free.regtoken, free.gametoken};
  const auto data = FromText<nf::Player>(
      server
          ->Script("datagetscore.php", {{"scorename", "ninefleets_scores"},
                                        {"lang", "0"},
                                        {"data", ToText(account.AsPlayer(0, "x"))}})
          .body);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->netparameters->activation, 2);
  EXPECT_EQ(data->dataplayer->playername, "Sailorb");

  // Registering the address again answers as for a new one, and only tells its owner.
  EXPECT_EQ(
      LoginReply(server->Script("accountregistration.php",
                                {{"login", mail}, {"password", "other-one"}, {"playername", "x"}}))
          .error,
      "1");
  // A password reset: the same answer for an unknown address, a link for a known one.
  EXPECT_EQ(LoginReply(server->Script("passworddrop.php",
                                      {{"password", "x-x-x-x-x"}, {"login", "nobody@example.org"}}))
                .error,
            "400");
  EXPECT_EQ(
      LoginReply(server->Script("passworddrop.php", {{"password", ""}, {"login", mail}})).error,
      "401");
  EXPECT_EQ(
      LoginReply(server->Script("passworddrop.php", {{"password", "New-Tide-8"}, {"login", mail}}))
          .error,
      "400");
  const std::string reset = LinkInMail(*server, mail);
  ASSERT_NE(reset, link);
  EXPECT_EQ(DecideLink(*server, reset).status, 200);
  EXPECT_EQ(
      LoginReply(server->Script("login.php",
                                {{"login", mail}, {"password", "Sea-Wolf-7"}, {"regtoken", ""}}))
          .error,
      "103");
  EXPECT_EQ(LoginReply(server->Script("login.php", {{"login", mail},
                                                    {"password", "New-Tide-8"},
                                                    {"regtoken", signed_in.regtoken}}))
                .error,
            "3");

  // Five wrong passwords lock the account: then even the right one gets "103".
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(LoginReply(server->Script("login.php",
                                        {{"login", mail}, {"password", "wrong"}, {"regtoken", ""}}))
                  .error,
              "103");
  EXPECT_EQ(
      LoginReply(server->Script("login.php",
                                {{"login", mail}, {"password", "New-Tide-8"}, {"regtoken", ""}}))
          .error,
      "103");
  EXPECT_EQ(LoginReply(server->Script("login.php", {{"login", ""}, {"password", ""}})).error,
            "103");
  // No password or token reaches the log.
  const auto log = server->Log();
  EXPECT_EQ(log.find("Sea-Wolf-7"), std::string::npos);
  EXPECT_EQ(log.find(signed_in.regtoken), std::string::npos);
}

TEST_P(ServerTest, TwoSeatMatchFromLobbyThroughCountdownToFirstTurns) {
  const Device a = SignInFree(*server);
  const Device b = SignInFree(*server);
  const std::string id = Make(a);
  ASSERT_FALSE(id.empty());

  // Waiting: listed in the lobby, seat 1 free, no token of anybody in sight.
  const auto lobby = server->Script("gamelist.php", {{"gamename", "ninefleets"},
                                                     {"regtoken", b.regtoken},
                                                     {"netindex", b.netindex},
                                                     {"lang", "0"},
                                                     {"indexfield", "0"},
                                                     {"ver", "120"}});
  const auto games = nlohmann::json::parse(lobby.body, nullptr, false);
  ASSERT_TRUE(games.is_object()) << lobby.body;
  EXPECT_EQ(games["indexfield"], nlohmann::json::array({1}));
  ASSERT_EQ(games["netgameslist"].size(), 1u);
  EXPECT_EQ(games["netgameslist"][0]["gameTurn"]["netindex"], id);
  EXPECT_EQ(games["netgameslist"][0]["players"]["playerslist"][1]["netdatalogin"]["netindex"],
            "none");
  EXPECT_EQ(lobby.body.find(a.gametoken), std::string::npos);
  EXPECT_EQ(lobby.body.find(a.regtoken), std::string::npos);
  EXPECT_EQ(Poll(a, id).gameTurn->gameturnindex, 0);

  // Joining fills the last seat and starts the countdown; a third device finds it busy.
  const auto joined = nlohmann::json::parse(Join(b, id).body);
  EXPECT_EQ(joined["dataconnect"], "700");
  EXPECT_EQ(joined["index"], 1);
  const Device c = SignInFree(*server);
  EXPECT_EQ(nlohmann::json::parse(Join(c, id).body)["dataconnect"], "701");

  const auto raw = PollRaw(b, id);
  for (const auto& token : {a.gametoken, a.regtoken, b.gametoken, b.regtoken})
    EXPECT_EQ(raw.body.find(token), std::string::npos) << "a token in the table";
  const auto countdown = FromText<nf::GameState>(raw.body).value();
  EXPECT_EQ(countdown.gameTurn->gameturnindex, 1);
  EXPECT_EQ(countdown.gameTurn->netindex, id);
  EXPECT_GE(countdown.gameTurn->timestreamsecond, 0);
  EXPECT_EQ(countdown.players->playerslist[1]->netdatalogin->netindex, b.netindex);
  EXPECT_EQ(countdown.players->playerslist[1]->dataplayer->playername, "Joiner");
  EXPECT_TRUE(*countdown.dataField[1] == *TestFleet(1));

  // The countdown's end comes from the device on turn and adds no history.
  EXPECT_EQ(nlohmann::json::parse(Turn(countdown, a).body)["index"], 2);
  const auto first = Poll(b, id);
  EXPECT_EQ(first.gameTurn->gameturnindex, 2);
  EXPECT_EQ(first.gameTurn->timestreamsecond, 0);
  EXPECT_TRUE(first.historylist.empty());

  // The server drew who opens fire: a shot of his that misses, then the answer of the other seat.
  const int opener = first.gameTurn->playerturnindex;
  ASSERT_TRUE(opener == 0 || opener == 1) << opener;
  const Device& shooter = opener == 0 ? a : b;
  const Device& answerer = opener == 0 ? b : a;
  EXPECT_EQ(Turn(Shot(first, 55), shooter).status, 200);
  const auto second = Poll(b, id);
  EXPECT_EQ(second.gameTurn->gameturnindex, 3);
  EXPECT_EQ(second.gameTurn->playerturnindex, 1 - opener);
  ASSERT_EQ(second.historylist.size(), 1u);
  EXPECT_EQ(second.historylist[0].cellslist[0].index, 55);
  EXPECT_EQ(Turn(Shot(second, 77), answerer).status, 200);
  const auto third = Poll(a, id);
  EXPECT_EQ(third.gameTurn->gameturnindex, 4);
  EXPECT_EQ(third.historylist.size(), 2u);
  EXPECT_EQ(third.gameTurn->playerturnindex, opener);
  for (const auto& p : third.players->playerslist) {
    EXPECT_EQ(p->netdatalogin->gametoken, "");
    EXPECT_EQ(p->netdatalogin->regtoken, "");
    EXPECT_EQ(p->netdatalogin->status, nf::PlayerNetStatus::ingame);
  }
  // A table that does not exist.
  EXPECT_EQ(PollRaw(a, "987654").body, "1001");
}

TEST_P(ServerTest, ForgedTurnsAreRefusedLeavingTheTableByteIdentical) {
  Table t = Running();
  const auto table = Poll(t.a, t.id);  // seat 0 (a) on turn
  Device forged = t.a;
  forged.gametoken = t.b.gametoken;
  nf::GameState older = Shot(table, 55);
  older.gameTurn = nf::New<nf::GameTurn>(*older.gameTurn);
  older.gameTurn->gameturnindex = 1;
  nf::GameState twice = Shot(Shot(table, 55, false), 56);
  nf::GameState in_b_name = Shot(table, 55);
  in_b_name.historylist.back().playerindex = 1;
  nf::GameState rewritten = Shot(table, 55);
  rewritten.historylist.insert(rewritten.historylist.begin(), rewritten.historylist.back());

  const struct {
    const char* what;
    nf::GameState state;
    Device sender;
  } cases[] = {
      {"a wrong game token", Shot(table, 55), forged},
      {"a player not on turn", Shot(table, 55), t.b},
      {"a turn counter that moved on", older, t.a},
      {"two shots in one turn", twice, t.a},
      {"a shot in another player's name", in_b_name, t.a},
      {"no shot at all", table, t.a},
      {"a history rewritten", rewritten, t.a},
  };
  const std::string before = WithoutClock(PollRaw(t.b, t.id).body);
  for (const auto& c : cases) {
    const auto r = Turn(c.state, c.sender);
    EXPECT_EQ(r.body, "1003") << c.what;
    EXPECT_EQ(WithoutClock(PollRaw(t.b, t.id).body), before) << c.what;
  }
  // The honest turn still goes through afterwards.
  EXPECT_EQ(Turn(Shot(table, 55), t.a).status, 200);
  EXPECT_EQ(Poll(t.a, t.id).gameTurn->gameturnindex, 3);
}

TEST_P(ServerTest, ChatLineReachesOnlyItsReceiver) {
  Table t = Running();
  const Device c = SignInFree(*server);
  const auto send = [&](const Device& from, const std::string& token, const std::string& to) {
    return server->Script("gamemessage.php", {{"message", "Привет!"},
                                              {"tonetindex", to},
                                              {"fromindex", from.netindex},
                                              {"game_id", t.id},
                                              {"gametoken", token}});
  };
  EXPECT_EQ(send(t.a, t.b.gametoken, t.b.netindex).status, 403) << "someone else's token";
  EXPECT_EQ(send(c, c.gametoken, t.b.netindex).status, 403) << "not seated at the table";
  EXPECT_EQ(send(t.a, t.a.gametoken, t.b.netindex).status, 200);

  const auto to_b = Poll(t.b, t.id).gameTurn->gameMessage;
  EXPECT_EQ(to_b.text, "Привет!");
  EXPECT_EQ(to_b.fromindex, t.a.netindex);
  EXPECT_EQ(Poll(t.a, t.id).gameTurn->gameMessage.text, "");
}

TEST_P(ServerTest, NoAcceptedTurnIsLostWhenTheServerIsKilled) {
  Table t = Running();
  const Device* devices[] = {&t.a, &t.b};
  std::atomic<bool> killed{false};
  std::atomic<int> accepted{0};
  // The kill falls in the middle of the stream, however fast this machine plays.
  std::thread killer([&] {
    for (int i = 0; i < 3000 && accepted < 25; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    server->Kill();
    killed = true;
  });
  nf::GameState table = Poll(t.a, t.id);
  for (int i = 0; i < 100000 && !killed; ++i) {
    // Shots at the empty odd rows of both test fleets: every one misses and passes the turn.
    const int k = (i / 2) % 50;
    const auto next = Shot(table, (2 * (k / 10) + 1) * 10 + k % 10);
    const auto r = Turn(next, *devices[table.gameTurn->playerturnindex]);
    if (r.status != 200) break;
    ASSERT_NE(r.body, "1003");
    ++accepted;
    table = next;
    table.gameTurn = nf::New<nf::GameTurn>(*next.gameTurn);
    table.gameTurn->gameturnindex += 1;
    // Each sea has 50 empty cells: keep the stream within one match.
    if (table.historylist.size() >= 98) break;
  }
  killer.join();
  ASSERT_GT(accepted.load(), 0);
  ASSERT_TRUE(server->Start()) << server->Log();
  const auto after = Poll(t.a, t.id);
  // Every answered turn is there; at most the one whose answer the kill swallowed is extra.
  const auto answered = static_cast<std::size_t>(accepted.load());
  EXPECT_GE(after.historylist.size(), answered);
  EXPECT_LE(after.historylist.size(), answered + 1);
  EXPECT_EQ(after.gameTurn->gameturnindex, 2 + static_cast<int>(after.historylist.size()));
}

// Turns of many tables at once share commits; each is still kept before its answer, whichever
// moment the server dies in.
TEST_P(ServerTest, ConcurrentTurnsOfManyTablesAreEachKeptBeforeTheirAnswer) {
  TurnsOfManyTablesUntil([&] { server->Kill(); });
}

// Stopped in order with turns waiting for their commit, the server answers or drops each of them
// and ends; what it answered is kept.
TEST_P(ServerTest, TurnsWaitingForTheirCommitWhenTheServerStopsAreAnsweredOrDroppedAndItEnds) {
  TurnsOfManyTablesUntil([&] {
    server->Stop();
    EXPECT_NE(server->Log().find("stopped"), std::string::npos)
        << "the server did not end by itself\n"
        << server->Log();
  });
}

TEST_P(ServerTest, CabinetChangesNameAndAvatarOnlyWithItsFormToken) {
  const Device d = SignInFree(*server);
  const std::string token = d.netindex + "_" + d.gametoken;
  const auto page = server->Get("/multiv4/multilogin/cabinet.php?token=" + token + "&lang=1");
  ASSERT_EQ(page.status, 200);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  const std::string csrf = m[1];
  EXPECT_EQ(server->Get("/multiv4/multilogin/cabinet.php?token=" + d.netindex + "_bad").status,
            403);

  const auto rename = [&](const std::string& form_token, const std::string& name) {
    return server->Post("/multiv4/multilogin/cabinet.php", FormBody({{"token", token},
                                                                     {"csrf", form_token},
                                                                     {"lang", "1"},
                                                                     {"action", "name"},
                                                                     {"playername", name}}));
  };
  EXPECT_EQ(rename("forged", "Hacker").status, 403);
  EXPECT_EQ(rename(csrf, "Капитан <Nemo>").status, 303);
  const auto shown = server->Get("/multiv4/multilogin/cabinet.php?token=" + token + "&lang=0");
  EXPECT_NE(shown.body.find("value=\"Капитан Nemo\""), std::string::npos);
  EXPECT_EQ(shown.body.find("<Nemo>"), std::string::npos);

  // A PNG: signature, header chunk, end chunk.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += std::string("\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\0\0\0\0", 25);
  png += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  const auto upload = [&](const std::string& bytes) {
    const std::string boundary = "nfboundary42";
    std::string body;
    for (const auto& [k, v] : Fields{{"token", token}, {"csrf", csrf}, {"action", "avatar"}})
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" +
              v + "\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.png\"\r\n"
            "Content-Type: image/png\r\n\r\n" +
            bytes + "\r\n--" + boundary + "--\r\n";
    return server->Post("/multiv4/multilogin/cabinet.php", body,
                        "multipart/form-data; boundary=" + boundary);
  };
  EXPECT_EQ(server->Get("/image/users/av" + d.netindex + ".png").status, 404);
  EXPECT_EQ(upload("GIF89a not a png").status, 400);
  EXPECT_EQ(upload(png).status, 303);
  const auto avatar = server->Get("/image/users/av" + d.netindex + ".png?0.016?timestamp=1");
  EXPECT_EQ(avatar.status, 200);
  EXPECT_EQ(avatar.body, png);
}

// A name of which no letter or digit is left once cleaned is refused wherever an account takes
// one: the registration answers as for a bad form and mails nothing, the cabinet says why in the
// page's language and keeps the name, and the operator's rename says why as well. (A registration
// with no name at all leaves it to be chosen at the first sign-in, as before.) Nobody is left
// nameless: a device that offers no usable name gets one.
TEST_P(ServerTest, ANameOfNoLetterOrDigitIsRefusedWhereverAnAccountTakesOne) {
  const Device d = SignInFree(*server);
  const std::string token = d.netindex + "_" + d.gametoken;
  const auto cabinet = [&](const std::string& lang) {
    return server->Get("/multiv4/multilogin/cabinet.php?token=" + token + "&lang=" + lang);
  };
  std::smatch m;
  const std::string page = cabinet("1").body;
  ASSERT_TRUE(std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  const std::string csrf = m[1];
  const auto rename = [&](const std::string& lang, const std::string& name) {
    return server->Post("/multiv4/multilogin/cabinet.php", FormBody({{"token", token},
                                                                     {"csrf", csrf},
                                                                     {"lang", lang},
                                                                     {"action", "name"},
                                                                     {"playername", name}}));
  };
  ASSERT_EQ(rename("1", "Keeper").status, 303);

  const std::string refused[] = {"★★★ !!!",        "      ",        "-_- --",
                                 "\x01\x02\t\x7f", "日本語 Ελλάδα", "<>&\"'"};
  int n = 0;
  for (const std::string& name : refused) {
    const std::string mail = "refused" + std::to_string(n++) + "@example.org";
    EXPECT_EQ(LoginReply(server->Script(
                             "accountregistration.php",
                             {{"login", mail}, {"password", "Sea-Wolf-7"}, {"playername", name}}))
                  .error,
              "103")
        << name;
    EXPECT_TRUE(LinkInMail(*server, mail).empty()) << name;
    const auto english = rename("1", name);
    EXPECT_EQ(english.status, 400) << name;
    EXPECT_NE(english.body.find("Name: 1 to 24 letters or digits"), std::string::npos) << name;
    EXPECT_NE(rename("0", name).body.find("Имя: от 1 до 24 букв или цифр"), std::string::npos)
        << name;
    const auto admin = server->Admin({"rename", d.netindex, name});
    EXPECT_EQ(admin.first, 2) << name;
    EXPECT_NE(admin.second.find("letters or digits"), std::string::npos) << admin.second;
  }
  EXPECT_NE(cabinet("1").body.find("value=\"Keeper\""), std::string::npos);

  // A device that offers only such a name for its guest plays under one made of his number.
  const Device nameless = SignInFree(*server);
  const auto data = FromText<nf::Player>(
      server
          ->Script("datagetscore.php", {{"scorename", "ninefleets_scores"},
                                        {"lang", "0"},
                                        {"data", ToText(nameless.AsPlayer(0, "★★★"))}})
          .body);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->dataplayer->playername, "Player" + nameless.netindex);

  // A long name of mixed scripts keeps its letters, digits and marks, up to 24 characters.
  ASSERT_EQ(rename("1", "★ Капитан_Nemo-7 ★ 12345678901234").status, 303);
  EXPECT_NE(cabinet("1").body.find("value=\"Капитан_Nemo-7  12345678\""), std::string::npos);
}

TEST_P(ServerTest, ScoresOfActivatedAccountsOnly) {
  const Device guest = SignInFree(*server);
  nf::DataTopScore::Data entry;
  entry.field = 10;
  entry.exp = 250;
  entry.win = 3;
  const auto send = [&](const Device& d, const std::string& token) {
    return server->Script("datasendscore.php", {{"scorename", "ninefleets_scores"},
                                                {"netindex", d.netindex},
                                                {"data", ToText(entry)},
                                                {"gametoken", token}});
  };
  EXPECT_EQ(send(guest, "bad").status, 403);
  EXPECT_EQ(send(guest, guest.gametoken).status, 200);
  const auto top = nlohmann::json::parse(
      server
          ->Script("datagettopscores.php",
                   {{"scorename", "ninefleets_scores"}, {"lang", "0"}, {"field", "10"}})
          .body);
  EXPECT_TRUE(top["players"].empty()) << "a guest's figures stay on his device";
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, AllBackends(), BackendName);

// A server that counts a player gone after 2 silent seconds instead of 15.
class QuickLeaveTest : public ServerTest {
 protected:
  std::vector<std::string> Flags() override { return {"--quiet", "--leave-seconds", "2"}; }

  // `table` with seat 1 passing its turn on sea 0, and `next` on turn after it.
  static nf::GameState PassOfSeat1(const nf::GameState& table, int next) {
    nf::GameState pass = table;
    nf::GameHistory entry;
    entry.playerindex = 1;
    entry.fieldindex = 0;
    pass.historylist.push_back(entry);
    pass.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
    pass.gameTurn->playerturnindex = next;
    return pass;
  }
};

// Of two players, the one left wins as soon as the other is found gone: the match is over by the
// game's own end test, without waiting for a turn.
TEST_P(QuickLeaveTest, SilentPlayerOfTwoIsMarkedGoneAndTheMatchEndsAtOnce) {
  Table t = Running();
  auto table = Poll(t.a, t.id);
  ASSERT_EQ(Turn(Shot(table, 12), t.a).status, 200);  // b on turn now
  for (int i = 0; i < 7; ++i) {
    table = Poll(t.a, t.id);  // only a keeps polling
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  table = Poll(t.a, t.id);
  const auto& seats = table.players->playerslist;
  EXPECT_EQ(seats[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame);
  EXPECT_EQ(seats[0]->netdatalogin->status, nf::PlayerNetStatus::ingame);
  EXPECT_EQ(table.gameTurn->gameFinishStatus.finishgame, 2) << "a winner without opponents";
  EXPECT_EQ(seats[1]->datagamescore->resultat, nf::ScoreResultat::outgame);
  EXPECT_NE(seats[0]->datagamescore->resultat, nf::ScoreResultat::outgame);
  EXPECT_EQ(server->Query("SELECT phase FROM games WHERE id = " + t.id), "2")
      << "the table is finished, and so off the spectators' list";
  const nf::GameState pass = PassOfSeat1(table, 0);
  EXPECT_EQ(Turn(pass, t.a).body, "1003") << "no turn after the end";
}

// Of three, the match goes on without the one gone: a device still there passes his turn.
TEST_P(QuickLeaveTest, SilentPlayerOfThreeIsMarkedGoneAndHisTurnPassedByTheRobotDevice) {
  Device a, b, c;
  std::string id;
  nf::GameState table;
  for (int tries = 0; tries < 64 && id.empty(); ++tries) {
    a = SignInFree(*server), b = SignInFree(*server), c = SignInFree(*server);
    const std::string made = Make(a, 3);
    ASSERT_EQ(nlohmann::json::parse(Join(b, made).body).value("dataconnect", ""), "700");
    ASSERT_EQ(nlohmann::json::parse(Join(c, made, 2).body).value("dataconnect", ""), "700");
    ASSERT_EQ(Turn(Poll(a, made), a).body.substr(0, 1), "{") << server->Log();
    table = Poll(a, made);
    if (table.gameTurn->playerturnindex == 0) id = made;  // the draw fell on a
  }
  ASSERT_FALSE(id.empty()) << "the draw never fell on seat 0";
  ASSERT_EQ(Turn(Shot(table, 12), a).status, 200);  // b on turn now
  for (int i = 0; i < 7; ++i) {
    table = Poll(a, id);  // a and c keep polling
    Poll(c, id);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  table = Poll(a, id);
  EXPECT_EQ(table.players->playerslist[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame);
  EXPECT_EQ(table.players->playerslist[0]->netdatalogin->status, nf::PlayerNetStatus::ingame);
  EXPECT_EQ(table.gameTurn->gameFinishStatus.finishgame, 0) << "two players are still there";
  // b is gone: a's device passes for him.
  const nf::GameState pass = PassOfSeat1(table, 2);
  EXPECT_EQ(Turn(pass, b).body, "1003") << "a gone player's own device no longer sends";
  EXPECT_EQ(Turn(pass, a).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, QuickLeaveTest, AllBackends(), BackendName);

}  // namespace
}  // namespace nftest
