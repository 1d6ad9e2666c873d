// SPDX-License-Identifier: GPL-3.0-or-later
// Friends, likes, complaints, leaving tables, signing off, an account in play on another device,
// and several server processes on one PostgreSQL database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

// Drives a real server process over its HTTP scripts to test what happens between players:
// friends, likes, seats given up, sign-off, scores and a second device. The helpers turn one
// script call each into a short value a test can compare, and the tests chain them: sign devices
// in, make a table, join it, then poll it or read a player's data to see what the server kept.
// State lives in the server, so the order of calls within a test matters. Account takes a player
// through registration by mail where a guest is not enough. The last test runs two processes on
// one PostgreSQL database and crosses their calls.
class SocialTest : public BackendTest {
 protected:
  // The returned id is the "dataconnect" text of the reply, which the other helpers pass on as
  // game_id. A reply object without that key gives an empty id.
  std::string Make(const Device& creator, int seats, bool onlyfriends = false) {
    auto match = NewMatch(creator, seats);
    match.gameSettings->onlyfriends = onlyfriends;
    const auto reply =
        server->Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(match)}});
    return nlohmann::json::parse(reply.body, nullptr, false).value("dataconnect", "");
  }
  // Folds the reply into one string, code and seat: "700:1" means seated on seat 1, "701:0"
  // refused. A bare code such as 1002 is valid JSON but a number, not an object, so it comes back
  // as the plain body.
  std::string Join(const Device& d, const std::string& id) {
    const auto r = server->Script("gamejoin.php", {{"data", ToText(d.AsPlayer(0, "J"))},
                                                   {"gamename", "ninefleets"},
                                                   {"anydata", ToText(*TestFleet(1))},
                                                   {"game_id", id}});
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    return j.is_object() ? j.value("dataconnect", "") + ":" + std::to_string(j.value("index", -1))
                         : r.body;
  }
  // Returns the raw reply because the body has two forms: a table to be parsed as GameState, or a
  // bare code such as "1002" to be compared as text.
  Reply Poll(const Device& d, const std::string& id) {
    return server->Script(
        "gametable.php",
        {{"game_id", id}, {"turnscount", "0"}, {"regtoken", d.regtoken}, {"netindex", d.netindex}});
  }
  // One script serves both cases and the server tells them apart by the caller: a joiner gives up
  // his seat, the creator ends the whole table.
  Reply Close(const Device& d, const std::string& id) {
    return server->Script("gameclose.php",
                          {{"netindex", d.netindex}, {"game_id", id}, {"gametoken", d.gametoken}});
  }
  // `from` acts on `to`. An empty token stands for the sender's own game token; passing another
  // one makes a forged call under the sender's netindex.
  Reply Social(const char* script, const Device& from, const Device& to, std::string token = "") {
    return server->Script(script, {{"tonetindex", to.netindex},
                                   {"netindex", from.netindex},
                                   {"gametoken", token.empty() ? from.gametoken : token}});
  }
  // A reply that does not parse becomes a default Player, so the test goes on to its own
  // expectations instead of throwing on an empty optional.
  nf::Player Data(const Device& d) {
    return FromText<nf::Player>(
               server
                   ->Script("datagetscore.php", {{"scorename", "ninefleets_scores"},
                                                 {"lang", "0"},
                                                 {"data", ToText(d.AsPlayer(0, "x"))}})
                   .body)
        .value_or(nf::Player{});
  }
  // The size of the lobby as this device sees it. A body that is not JSON throws here and fails
  // the test, while an object without the list counts as 0.
  std::size_t Listed(const Device& d) {
    const auto lobby = server->Script("gamelist.php", {{"gamename", "ninefleets"},
                                                       {"regtoken", d.regtoken},
                                                       {"netindex", d.netindex},
                                                       {"lang", "0"},
                                                       {"indexfield", "0"},
                                                       {"ver", "120"}});
    return nlohmann::json::parse(lobby.body)["netgameslist"].size();
  }
};

TEST_P(SocialTest, FriendsLikesComplaintsAndFriendsOnlyTables) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  const std::string id = Make(a, 2, /*onlyfriends=*/true);
  EXPECT_EQ(Join(b, id), "701:0") << "not yet a friend of the creator";

  // The call names a as the sender but carries b's token, so b cannot put himself on a's list.
  EXPECT_EQ(Social("accountaddfriend.php", a, b, b.gametoken).status, 403) << "b's token";
  EXPECT_EQ(Social("accountaddfriend.php", a, b).status, 200);
  // The same join that was refused above now succeeds: only a's friends list has changed in
  // between.
  EXPECT_EQ(Join(b, id), "700:1");
  EXPECT_EQ(Social("accountlike.php", b, a).status, 200);
  EXPECT_EQ(Social("accountlike.php", b, a).status, 200) << "a second like counts once";
  EXPECT_EQ(Social("accountsendclaim.php", b, a).status, 200);
  EXPECT_EQ(Social("accountsendclaim.php", b, a, "forged").status, 403);

  const auto data = Data(a);
  // Comparing whole vectors also checks the count: two likes from b must leave one entry, not two.
  EXPECT_EQ(data.netparameters->friendslistindex, std::vector<int>{std::stoi(b.netindex)});
  EXPECT_EQ(data.netparameters->likerslistindex, std::vector<int>{std::stoi(b.netindex)});
}

TEST_P(SocialTest, LeavingAWaitingTableFreesTheSeatAndTheCreatorClosesIt) {
  const Device a = SignInFree(*server), b = SignInFree(*server), c = SignInFree(*server);
  // Three seats keep the table waiting after b joins, with two of three taken. A two-seat table
  // would start its countdown at once.
  const std::string id = Make(a, 3);
  EXPECT_EQ(Join(b, id), "700:1");
  EXPECT_EQ(Join(b, id), "700:1") << "joining twice keeps the one seat";
  EXPECT_EQ(Close(b, id).status, 200);
  const auto table = FromText<nf::GameState>(Poll(a, id).body).value();
  // The seat is not removed from the list, only reset to its free form, so the other seats keep
  // their indexes and c can be given seat 1 again.
  EXPECT_EQ(table.players->playerslist[1]->netdatalogin->netindex, "none");
  EXPECT_EQ(table.players->playerslist[1]->dataplayer->playername, "...");
  EXPECT_EQ(Join(c, id), "700:1");
  EXPECT_EQ(Listed(b), 1u);

  EXPECT_EQ(Close(c, id).status, 200);
  EXPECT_EQ(Close(a, id).status, 200);
  // Even the creator gets 1002 once he has closed the table, and a later join gets the same code.
  EXPECT_EQ(Poll(a, id).body, "1002");
  EXPECT_EQ(Listed(b), 0u);
  EXPECT_EQ(Join(b, id), "1002");
}

TEST_P(SocialTest, SignOffLeavesTheRunningTableAndEndsTheToken) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  // With two seats, b's join fills the table and the match begins. That is why his seat is then
  // marked leftgame and not freed as on a waiting table.
  const std::string id = Make(a, 2);
  ASSERT_EQ(Join(b, id), "700:1");
  EXPECT_EQ(server
                ->Script("loginclose.php",
                         {{"netindex", b.netindex}, {"game_id", id}, {"gametoken", b.gametoken}})
                .status,
            200);
  const auto table = FromText<nf::GameState>(Poll(a, id).body).value();
  EXPECT_EQ(table.players->playerslist[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame);
  EXPECT_EQ(Social("accountlike.php", b, a).status, 403) << "the signed-off token proves nothing";
}

// An activated account signed in on a device: registered, confirmed through the outbox link,
// signed in with its password and then free.
Device Account(const ServerProcess& server, const std::string& mail, const std::string& password) {
  const auto registered = FromText<nf::NetDataLogin>(
      server
          .Script("accountregistration.php",
                  {{"login", mail}, {"password", password}, {"playername", "Captain"}})
          .body);
  // Checks here are EXPECT and not ASSERT, since ASSERT returns without a value and this function
  // must return a Device. The conditional turns an unparsed reply into a failed comparison instead
  // of reading an empty optional.
  EXPECT_EQ(registered ? registered->error : "", "1");
  std::string link;
  // The outbox holds the mails of earlier accounts of the same test too, so a mail counts only if
  // it is addressed to this one. The captured part starts at the path, leaving out scheme and
  // host.
  for (const auto& e : std::filesystem::directory_iterator(server.data() / "data" / "outbox")) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    if (text.find("To: " + mail) != std::string::npos &&
        std::regex_search(text, m,
                          std::regex("(/multiv4/multilogin/confirm\\.php\\?token=[0-9a-f]+)")))
      link = m[1];
  }
  EXPECT_EQ(DecideLink(server, link).status, 200);
  const auto login =
      FromText<nf::NetDataLogin>(
          server.Script("login.php", {{"login", mail}, {"password", password}, {"regtoken", ""}})
              .body)
          .value_or(nf::NetDataLogin{});
  EXPECT_EQ(login.error, "3");
  // The password sign-in yields netindex and regtoken; this second step presents them and yields
  // the game token that later calls need. All three fields of the Device come from this last
  // reply.
  const auto free =
      FromText<nf::NetDataLogin>(server
                                     .Script("loginfree.php", {{"netindex", login.netindex},
                                                               {"regtoken", login.regtoken},
                                                               {"netversion", "120"}})
                                     .body)
          .value_or(nf::NetDataLogin{});
  return {free.netindex, free.regtoken, free.gametoken};
}

TEST_P(SocialTest, AccountPlayingOnAnotherDeviceIsRefusedWith104) {
  const std::string mail = "captain@example.org";
  const Device x = Account(*server, mail, "Deep-Blue-9");
  // Address and password are the same in each call, so the answer depends on the two tokens alone.
  const auto login = [&](const std::string& regtoken, const std::string& gametoken) {
    return FromText<nf::NetDataLogin>(server
                                          ->Script("login.php", {{"login", mail},
                                                                 {"password", "Deep-Blue-9"},
                                                                 {"regtoken", regtoken},
                                                                 {"gametoken", gametoken}})
                                          .body)
        .value_or(nf::NetDataLogin{});
  };
  const Device guest = SignInFree(*server);
  const std::string id = Make(x, 2);
  // The guest fills the second seat and so starts the match. These are ASSERTs because 104 is
  // expected only while x is in play.
  ASSERT_EQ(Join(guest, id), "700:1");
  ASSERT_EQ(Poll(x, id).status, 200);

  // Empty tokens are what a device with no earlier sign-in would send. The refusal must leave x's
  // own tokens valid, which the next call relies on.
  EXPECT_EQ(login("", "").error, "104") << "another device while this one plays";
  EXPECT_EQ(login(x.regtoken, x.gametoken).error, "3") << "the playing device itself";
}

TEST_P(SocialTest, TopScoresListActivatedAccountsByExperience) {
  const Device guest = SignInFree(*server);
  const Device low = Account(*server, "low@example.org", "Low-Tide-1");
  const Device high = Account(*server, "high@example.org", "High-Tide-2");
  // Sends the figures of one field size per call, so an account with two sizes needs two calls.
  const auto send = [&](const Device& d, int field, int exp) {
    nf::DataTopScore::Data entry;
    entry.field = field;
    entry.exp = exp;
    return server->Script("datasendscore.php", {{"scorename", "ninefleets_scores"},
                                                {"netindex", d.netindex},
                                                {"data", ToText(entry)},
                                                {"gametoken", d.gametoken}});
  };
  // The guest's 9000 is accepted with 200 but must not show: were it counted, it would head the
  // list below.
  EXPECT_EQ(send(guest, 10, 9000).status, 200);
  EXPECT_EQ(send(low, 10, 120).status, 200);
  EXPECT_EQ(send(high, 10, 300).status, 200);
  EXPECT_EQ(send(high, 12, 50).status, 200);
  // For low, 120 followed by 150 must give 150, not the sum 270.
  EXPECT_EQ(send(low, 10, 150).status, 200) << "new totals replace the old ones";

  const auto reply = nlohmann::json::parse(
      server
          ->Script("datagettopscores.php",
                   {{"scorename", "ninefleets_scores"}, {"lang", "0"}, {"field", "10"}})
          .body);
  // An ASSERT, because the lines below index players 0 and 1 and must not run on a shorter list.
  ASSERT_EQ(reply["players"].size(), 2u) << "activated accounts of this field size only";
  EXPECT_EQ(reply["players"][0]["netdatalogin"]["netindex"], high.netindex);
  // high also sent 50 for field 12; the query for field 10 must show his 300, which puts him ahead
  // of low's 150.
  EXPECT_EQ(reply["players"][0]["datatopscore"]["datalist"][0]["exp"], 300);
  EXPECT_EQ(reply["players"][1]["datatopscore"]["datalist"][0]["exp"], 150);
  EXPECT_EQ(reply["players"][0]["netdatalogin"]["gametoken"], "");
  const auto own = Data(high);
  // The account keeps one entry per field size: 10 and 12.
  EXPECT_EQ(own.datatopscore->datalist.size(), 2u);
}

// A seat's long-term figures and status come from the account record, not from what the maker's
// or the joiner's device claims.
TEST_P(SocialTest, SeatsCarryTheFiguresAndStatusOfTheirAccounts) {
  const Device maker = Account(*server, "maker@example.org", "Deep-Sea-3");
  const Device joiner = SignInFree(*server);
  nf::DataTopScore::Data entry;
  entry.field = 10;
  entry.exp = 420;
  entry.win = 7;
  // The true figures, 420 and 7, are stored before the table is made, so the server has something
  // to set against the claim of 999999.
  ASSERT_EQ(server
                ->Script("datasendscore.php", {{"scorename", "ninefleets_scores"},
                                               {"netindex", maker.netindex},
                                               {"data", ToText(entry)},
                                               {"gametoken", maker.gametoken}})
                .status,
            200);

  auto match = NewMatch(maker, 2);
  nf::DataTopScore::Data boast;
  boast.field = 10;
  boast.exp = 999999;
  // The maker lies in the match he uploads: inflated figures and a verified mark on his own seat.
  match.players->playerslist[0]->datatopscore->datalist = {boast};
  match.players->playerslist[0]->netparameters->verify = 1;
  const auto made =
      server->Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(match)}});
  const std::string id = nlohmann::json::parse(made.body, nullptr, false).value("dataconnect", "");
  ASSERT_FALSE(id.empty()) << made.body;
  auto joining = joiner.AsPlayer(0, "J");
  // The guest makes the same boast and also claims activation 2, the value an activated account
  // has.
  joining.datatopscore->datalist = {boast};
  joining.netparameters->activation = 2;
  ASSERT_EQ(server
                ->Script("gamejoin.php", {{"data", ToText(joining)},
                                          {"gamename", "ninefleets"},
                                          {"anydata", ToText(*TestFleet(1))},
                                          {"game_id", id}})
                .status,
            200);

  const auto table = FromText<nf::GameState>(Poll(joiner, id).body);
  ASSERT_TRUE(table);
  const auto& seats = table->players->playerslist;
  ASSERT_EQ(seats.size(), 2u);
  // Exactly one entry shows that the boast was replaced, not added beside the stored figures.
  ASSERT_EQ(seats[0]->datatopscore->datalist.size(), 1u);
  EXPECT_EQ(seats[0]->datatopscore->datalist[0].exp, 420);
  EXPECT_EQ(seats[0]->datatopscore->datalist[0].win, 7);
  EXPECT_EQ(seats[0]->netparameters->activation, 2);
  EXPECT_EQ(seats[0]->netparameters->verify, 0) << "the maker cannot mark himself verified";
  EXPECT_TRUE(seats[1]->datatopscore->datalist.empty()) << "a guest has no figures on the server";
  EXPECT_EQ(seats[1]->netparameters->activation, 0) << "a guest cannot pass for an account";
}

// Runs each SocialTest case once per backend. Cases belong to their own suite, so the derived
// class below needs its own instantiation and does not repeat these.
INSTANTIATE_TEST_SUITE_P(Backends, SocialTest, AllBackends(), BackendName);

// Inherits the helpers and changes only the server's flags, cutting the time a silent creator is
// allowed to 2 seconds so that the test can wait it out.
class QuickCloseTest : public SocialTest {
 protected:
  std::vector<std::string> Flags() override { return {"--quiet", "--creator-seconds", "2"}; }
};

TEST_P(QuickCloseTest, WaitingTableClosesWhenItsCreatorGoesSilent) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  const std::string id = Make(a, 2);
  EXPECT_EQ(Listed(b), 1u);
  // 2600 ms passes the 2-second limit with 600 ms to spare. Nothing is sent for a meanwhile, and
  // the lobby is read by b first, so the creator's own poll cannot count as a sign of life.
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  EXPECT_EQ(Listed(b), 0u);
  EXPECT_EQ(Poll(a, id).body, "1002");
}

INSTANTIATE_TEST_SUITE_P(Backends, QuickCloseTest, AllBackends(), BackendName);

// Two server processes behind one database, as behind a load balancer.
TEST(SharedDatabase, TwoServerProcessesPlayOneTable) {
  // Without a database the test is skipped on a developer's machine but fails under CI, where a
  // skip could go unnoticed. Both macros return from the test.
  if (!PgUrl()) {
    if (std::getenv("CI")) FAIL() << "CI must set NF_TEST_PG_URL for the PostgreSQL tests";
    GTEST_SKIP() << "NF_TEST_PG_URL is not set: the PostgreSQL cases are skipped";
  }
  ServerProcess one(Backend{"postgresql"}, {"--quiet"});
  ASSERT_TRUE(one.Start()) << one.Log();
  // The second process is given the first one's database by name, so the first must be up before
  // it starts.
  ServerProcess two(Backend{"postgresql"}, {"--quiet", "--database", one.database()});
  ASSERT_TRUE(two.Start()) << two.Log();

  // Each player signs in at a different process, so every later call across them also needs the
  // sign-in to be shared.
  const Device a = SignInFree(one), b = SignInFree(two);
  const auto made =
      one.Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(a, 2))}});
  const std::string id = nlohmann::json::parse(made.body).value("dataconnect", "");
  const auto joined = two.Script("gamejoin.php", {{"data", ToText(b.AsPlayer(0, "B"))},
                                                  {"gamename", "ninefleets"},
                                                  {"anydata", ToText(*TestFleet(1))},
                                                  {"game_id", id}});
  EXPECT_EQ(nlohmann::json::parse(joined.body).value("dataconnect", ""), "700");
  // Takes the process as a parameter, so the same table can be read through either one.
  const auto poll = [&](const ServerProcess& s, const Device& d) {
    return FromText<nf::GameState>(s.Script("gametable.php", {{"game_id", id},
                                                              {"turnscount", "0"},
                                                              {"regtoken", d.regtoken},
                                                              {"netindex", d.netindex}})
                                       .body)
        .value();
  };
  auto table = poll(one, a);
  // Turn index 1 is the countdown. a ends it through the second process although he signed in at
  // the first, and the index becomes 2; sending the same table again is then stale.
  ASSERT_EQ(table.gameTurn->gameturnindex, 1);
  ASSERT_EQ(
      two.Script("gameturn.php", {{"data", ToText(table)}, {"turnnetdatalogin", ToText(a.Login())}})
          .status,
      200);
  // The turn written through the second process is what the first one serves.
  EXPECT_EQ(poll(one, b).gameTurn->gameturnindex, 2);
  // Both processes refuse the same stale turn.
  EXPECT_EQ(
      one.Script("gameturn.php", {{"data", ToText(table)}, {"turnnetdatalogin", ToText(a.Login())}})
          .body,
      "1003");
}

}  // namespace
}  // namespace nftest
