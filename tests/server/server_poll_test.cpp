// SPDX-License-Identifier: GPL-3.0-or-later
// Table polls answered from memory: with SQLite the server is its database's one writer and
// answers the poll of a table it holds current without reading it; each answer must be the one
// the database would give, and every write must show in the very next poll.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/json_form.h"
#include "tests/server/server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

class PollTest : public BackendTest {
 protected:
  std::vector<std::string> Flags() override {
    return {"--quiet",  "--leave-seconds",  "2", "--chat-seconds", "1",
            "--limits", "tables=0,guests=0"};
  }

  bool FromMemory() const { return GetParam().name == "sqlite"; }

  // The server's count of polls answered from memory.
  long Answered() const {
    const std::string text = server->Get("/metrics").body;
    const std::string key = "\nninefleets_polls_from_memory_total ";
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + key.size()));
  }

  // A running 2-seat table in its countdown: a made it, b joined.
  std::string Running(const Device& a, const Device& b) {
    const auto made = server->Script(
        "gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(a, 2))}});
    const std::string id = nlohmann::json::parse(made.body).value("dataconnect", "");
    const auto joined = server->Script("gamejoin.php", {{"data", ToText(b.AsPlayer(0, "Joiner"))},
                                                        {"gamename", "ninefleets"},
                                                        {"anydata", ToText(*TestFleet(1))},
                                                        {"game_id", id}});
    EXPECT_EQ(nlohmann::json::parse(joined.body).value("dataconnect", ""), "700") << joined.body;
    return id;
  }

  // Two polls of one seat in a row: the first after a write reads the database (unless
  // `first_from_memory`), the second is answered from memory (SQLite) or from the database again
  // (PostgreSQL). Both must say the same, clock aside; the first is returned.
  Reply Twice(const Device& d, const std::string& id, const std::string& token,
              const std::string& what, bool first_from_memory = false) {
    const long before = Answered();
    const auto first = server->Script(
        "gametable.php",
        {{"game_id", id}, {"turnscount", "0"}, {"regtoken", token}, {"netindex", d.netindex}});
    const long between = Answered();
    const auto second = server->Script(
        "gametable.php",
        {{"game_id", id}, {"turnscount", "0"}, {"regtoken", token}, {"netindex", d.netindex}});
    const long after = Answered();
    const bool table = first.status == 200 && first.body.front() == '{';
    EXPECT_EQ(between - before, first_from_memory && table && FromMemory() ? 1 : 0)
        << what << ": the first poll " << (first_from_memory ? "not " : "")
        << "answered from memory";
    EXPECT_EQ(second.status, first.status) << what;
    EXPECT_EQ(WithoutClock(second.body), WithoutClock(first.body)) << what;
    EXPECT_EQ(after - between, table && FromMemory() ? 1 : 0)
        << what << ": " << (table ? "a table" : "a refusal") << " answered from memory";
    if (table) {
      // The clock may have passed a second between the two.
      const auto clock = [](const std::string& body) {
        return nlohmann::json::parse(body)["gameTurn"].value("timestreamsecond", -1);
      };
      EXPECT_LE(clock(second.body) - clock(first.body), 1) << what;
      EXPECT_GE(clock(second.body), clock(first.body)) << what;
    }
    return first;
  }
  nf::GameState TwiceTable(const Device& d, const std::string& id, const std::string& what,
                           bool first_from_memory = false) {
    const auto reply = Twice(d, id, d.regtoken, what, first_from_memory);
    auto state = FromText<nf::GameState>(reply.body);
    EXPECT_TRUE(state) << what << ": " << reply.status << " " << reply.body;
    return state ? *state : nf::GameState{};
  }
};

TEST_P(PollTest, AnswersFromMemoryAsTheDatabaseDoesAndSeesEveryWriteAtOnce) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  const std::string id = Running(a, b);

  const auto countdown = TwiceTable(a, id, "the countdown");
  EXPECT_EQ(countdown.gameTurn->gameturnindex, 1);
  TwiceTable(b, id, "the other seat's own view");

  ASSERT_EQ(Turn(countdown, a).status, 200);
  const auto first = TwiceTable(b, id, "after a turn");
  EXPECT_EQ(first.gameTurn->gameturnindex, 2) << "the turn shows in the very next poll";
  EXPECT_EQ(TwiceTable(a, id, "after a turn, the sender").gameTurn->gameturnindex, 2);

  ASSERT_EQ(server
                ->Script("gamemessage.php", {{"game_id", id},
                                             {"fromindex", b.netindex},
                                             {"gametoken", b.gametoken},
                                             {"tonetindex", a.netindex},
                                             {"message", "fair winds"}})
                .body,
            R"({"error":"","dataconnect":"ok","index":0})");
  const auto chat = TwiceTable(a, id, "a chat line");
  EXPECT_EQ(chat.gameTurn->gameMessage.text, "fair winds") << "the line shows in the next poll";
  EXPECT_EQ(chat.gameTurn->gameMessage.fromindex, b.netindex);
  EXPECT_EQ(TwiceTable(b, id, "a chat line, its sender").gameTurn->gameMessage.text, "");

  // The line's second is over: it leaves the table, and so does b, who polls no more.
  const auto silent_since = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(TwiceTable(a, id, "a chat line gone").gameTurn->gameMessage.text, "");
  nf::GameState gone;
  while (std::chrono::steady_clock::now() - silent_since < std::chrono::seconds(6)) {
    gone = Poll(a, id);
    if (gone.players->playerslist[1]->netdatalogin->status == nf::PlayerNetStatus::leftgame) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(gone.players->playerslist[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame)
      << "a seat silent past the leave time is gone";
  // The poll that found the seat gone wrote the table and read it again: what it read holds.
  const auto after_gone = TwiceTable(a, id, "a seat gone", true);
  EXPECT_EQ(WithoutClock(ToText(after_gone)), WithoutClock(ToText(gone)));

  // Refusals are the database's, answered alike whichever way the poll went.
  EXPECT_EQ(Twice(a, id, "not-the-token", "a wrong token").status, 403);
  EXPECT_EQ(Twice(Device{"999999", a.regtoken, a.gametoken}, id, a.regtoken, "no such seat").status,
            403);
  EXPECT_EQ(Twice(a, "999999", a.regtoken, "no such table").body, "1001");

  const Device c = SignInFree(*server);
  const auto made = server->Script("gamemake.php",
                                   {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(c, 2))}});
  const std::string waiting = nlohmann::json::parse(made.body).value("dataconnect", "");
  TwiceTable(c, waiting, "a waiting table");
  server->Script("gameclose.php",
                 {{"netindex", c.netindex}, {"game_id", waiting}, {"gametoken", c.gametoken}});
  EXPECT_EQ(Twice(c, waiting, c.regtoken, "a closed table").body, "1002");
}

// The operator's commands write beside the running server: its next poll reads them.
TEST_P(PollTest, WritesOfTheOperatorsCommandsShowInTheNextPoll) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  const std::string id = Running(a, b);
  TwiceTable(a, id, "before");
  ASSERT_EQ(server->Admin({"delete", b.netindex}).first, 0);
  const auto after = TwiceTable(a, id, "after the other player's account was deleted");
  EXPECT_EQ(after.players->playerslist[1]->netdatalogin->status, nf::PlayerNetStatus::leftgame);
}

INSTANTIATE_TEST_SUITE_P(Backends, PollTest, AllBackends(), BackendName);

// The server answers from memory only as its database's one writer: a second process on the
// same SQLite database refuses to start, and says why; once the first is gone, one may start.
TEST(SoleWriter, ASecondServerOnOneSqliteDatabaseRefusesToStart) {
  ServerProcess first(Backend{"sqlite"}, {"--quiet"});
  ASSERT_TRUE(first.Start()) << first.Log();
  const std::string command = std::string(NF_SERVER_BINARY) + " --listen 127.0.0.1:0 --data " +
                              (first.data() / "data").string() + " --secret-file " +
                              (first.data() / "secrets").string() + " 2>&1";
  FILE* second = popen(command.c_str(), "r");
  ASSERT_NE(second, nullptr);
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, second)) said += buffer;
  const int status = pclose(second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << said;
  EXPECT_NE(said.find("another ninefleets-server is serving the database"), std::string::npos)
      << said;
  EXPECT_EQ(first.Get("/healthz").status, 200) << "the first one serves on";

  first.Kill();
  ASSERT_TRUE(first.Start()) << "a killed server leaves no lock behind: " << first.Log();
}

}  // namespace
}  // namespace nftest
