// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster trial of scripts/cluster at a small size: two server processes on one PostgreSQL
// behind haproxy over TLS, players taking turns on several tables, and one process killed with
// SIGKILL in the middle. Every turn a player was told had been taken must still be in its table.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

bool PortFree(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<unsigned short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return free;
}

// A run of `count` free ports on 127.0.0.1, below the system's range for outgoing connections
// (32768 on): a port of that range free now may be any connection's own a moment later.
int FreePorts(int count) {
  std::mt19937 gen(std::random_device{}());
  for (;;) {
    const int base = 20000 + static_cast<int>(gen() % 12000);
    bool all = true;
    for (int i = 0; i < count && all; ++i) all = PortFree(base + i);
    if (all) return base;
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// A player's keep-alive HTTPS connection to the load balancer, trusting the trial's certificate.
class Https {
 public:
  Https(std::string base, std::string ca, std::string secret)
      : base_(std::move(base)),
        ca_(std::move(ca)),
        secret_(std::move(secret)),
        h_(curl_easy_init()) {}
  ~Https() { curl_easy_cleanup(h_); }
  Https(const Https&) = delete;
  Https& operator=(const Https&) = delete;

  Reply Script(const std::string& script, Fields fields) {
    static std::atomic<std::int64_t> ticks{638700000000000000};
    fields.insert(fields.begin(), {"secret_code", secret_});
    const bool game = script.rfind("game", 0) == 0;
    const std::string url = base_ + (game ? "/multiv4/multigame/" : "/multiv4/multilogin/") +
                            script + "?timestamp=" + std::to_string(++ticks);
    const std::string body = FormBody(fields);
    std::string answer;
    curl_easy_setopt(h_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h_, CURLOPT_CAINFO, ca_.c_str());
    curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h_, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
    Reply reply;
    if (curl_easy_perform(h_) != CURLE_OK) return reply;
    long code = 0;
    curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
    reply.status = static_cast<int>(code);
    reply.body = std::move(answer);
    return reply;
  }

  Device SignIn() {
    const auto login =
        FromText<nf::NetDataLogin>(Script("loginfree.php", {{"netindex", ""},
                                                            {"regtoken", ""},
                                                            {"gametoken", ""},
                                                            {"netversion", "1.1.0"},
                                                            {"gamename", "ninefleets"}})
                                       .body);
    if (!login || login->error != "2") return {};
    return {login->netindex, login->regtoken, login->gametoken};
  }

  std::optional<nf::GameState> Poll(const Device& d, const std::string& id) {
    const Reply r = Script(
        "gametable.php",
        {{"game_id", id}, {"turnscount", "0"}, {"regtoken", d.regtoken}, {"netindex", d.netindex}});
    if (r.status != 200) return std::nullopt;
    return FromText<nf::GameState>(r.body);
  }

  // As a device sends it: with the table's id first, by which the balancer places it.
  Reply Turn(const nf::GameState& state, const Device& sender) {
    return Script("gameturn.php", {{"game_id", state.gameTurn->netindex},
                                   {"data", ToText(state)},
                                   {"turnnetdatalogin", ToText(sender.Login())}});
  }

 private:
  std::string base_, ca_, secret_;
  CURL* h_;
};

// The players' threads, stopped and joined however the test leaves its body: a thread still
// joinable when it is destroyed would end the program before TearDown could stop the trial.
struct PlayerThreads {
  std::atomic<bool>& stop;
  std::vector<std::thread> threads;
  ~PlayerThreads() { JoinAll(); }
  void JoinAll() {
    stop = true;
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
};

// A turn a player was told had been taken: the table, the entry's place in its history, the cell.
struct Acknowledged {
  std::string table;
  std::size_t entry;
  int cell;
};

class ClusterTrial : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgCluster::Available()) {
      if (std::getenv("CI")) FAIL() << "CI must have PostgreSQL installed";
      GTEST_SKIP() << "PostgreSQL is not installed";
    }
    // PostgreSQL runs as its own user under root: it must reach the trial's folder.
    std::filesystem::permissions(tmp_.path(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
    dir_ = tmp_.path() / "cluster";
    const int ports = FreePorts(4);
    https_ = ports;
    env_ = "NF_CLUSTER_DIR='" + dir_.string() + "' NF_CLUSTER_HTTPS=" + std::to_string(ports) +
           " NF_CLUSTER_HTTP=" + std::to_string(ports + 1) +
           " NF_CLUSTER_PORT=" + std::to_string(ports + 2) +
           " NF_SERVER='" NF_SERVER_BINARY "' NF_CLUSTER_FLAGS='--limits guests=0,tables=0' ";
    // Whatever ends this program, the trial is stopped and its folder removed.
    stop_ = env_ + NF_SOURCE_DIR "/scripts/cluster stop >/dev/null 2>&1";
    watcher_ = std::make_unique<RunWhenGone>(stop_ + "; rm -rf '" + tmp_.path().string() + "'");
    // From here on TearDown stops the trial, also one that failed half-way through its start.
    started_ = true;
    const int rc = std::system((env_ + NF_SOURCE_DIR "/scripts/cluster start 2 >'" +
                                tmp_.path().string() + "/start.log' 2>&1")
                                   .c_str());
    std::ifstream log(tmp_.path() / "start.log");
    std::stringstream s;
    s << log.rdbuf();
    ASSERT_EQ(rc, 0) << "scripts/cluster start failed:\n" << s.str();
  }
  void TearDown() override {
    if (started_) (void)std::system(stop_.c_str());
    if (watcher_) watcher_->Disarm();
  }

  Https Client() {
    return Https("https://localhost:" + std::to_string(https_), (dir_ / "tls/cert.pem").string(),
                 ReadFile(dir_ / "secret"));
  }

  // The polls and turns server process `node` (0 or 1) has answered, from its own /metrics.
  long TableRequestsOf(int node) {
    const std::string url = "http://127.0.0.1:" + std::to_string(https_ + 2 + node) + "/metrics";
    std::string text;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &text);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    const bool read = curl_easy_perform(h) == CURLE_OK;
    curl_easy_cleanup(h);
    if (!read) return -1;
    long sum = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      for (const char* script : {"gametable.php", "gameturn.php"})
        if (line.rfind(std::string("ninefleets_requests_total{script=\"") + script + "\"", 0) == 0)
          sum += std::atol(line.c_str() + line.rfind(' ') + 1);
    return sum;
  }

  TempDir tmp_;
  std::filesystem::path dir_;
  std::string env_;
  std::string stop_;  // the command that stops the trial
  std::unique_ptr<RunWhenGone> watcher_;
  int https_ = 0;
  bool started_ = false;
};

// The player on turn fires once at the next seat's sea, at a cell not fired at before.
nf::GameState Shot(nf::GameState table, int cell) {
  nf::GameHistory shot;
  const int shooter = table.gameTurn->playerturnindex;
  shot.playerindex = shooter;
  shot.fieldindex = 1 - shooter;
  shot.cellslist.push_back({cell, nf::ShootType::miss});
  table.historylist.push_back(shot);
  table.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
  table.gameTurn->playerturnindex = 1 - shooter;
  return table;
}

TEST_F(ClusterTrial, KillingOneProcessUnderTurnsLosesNoAcknowledgedTurn) {
  constexpr int kTables = 6;
  std::atomic<bool> stop{false}, killed{false};
  std::atomic<int> after_kill{0}, failed{0};
  std::mutex mutex;
  std::vector<Acknowledged> acknowledged;
  struct Seats {
    Device a, b;
    std::string id;
  };
  std::vector<Seats> tables;  // every table played, under `mutex`
  PlayerThreads players{stop, {}};
  for (int t = 0; t < kTables; ++t) {
    players.threads.emplace_back([&] {
      Https c = Client();
      // One match after another until the end of the trial.
      while (!stop) {
        Seats s;
        s.a = c.SignIn();
        s.b = c.SignIn();
        const auto made = nlohmann::json::parse(
            c.Script("gamemake.php",
                     {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(s.a, 2))}})
                .body,
            nullptr, false);
        s.id = made.is_object() ? made.value("dataconnect", "") : "";
        if (s.id.empty()) {
          ++failed;
          continue;
        }
        {
          std::lock_guard lock(mutex);
          tables.push_back(s);
        }
        c.Script("gamejoin.php", {{"data", ToText(s.b.AsPlayer(0, "Joiner"))},
                                  {"gamename", "ninefleets"},
                                  {"anydata", ToText(*TestFleet(1))},
                                  {"game_id", s.id}});
        if (auto countdown = c.Poll(s.a, s.id)) c.Turn(*countdown, s.a);
        int next[2] = {0, 0};  // the next cell each seat fires at
        while (!stop) {
          const auto table = c.Poll(s.a, s.id);
          if (!table || table->gameTurn->gameturnindex < 2) {
            ++failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
          }
          const int shooter = table->gameTurn->playerturnindex;
          // Two fleets of twenty decks each are sunk well before a hundred shots at a sea.
          if (next[shooter] >= 60) break;
          const int cell = next[shooter];
          const Reply r = c.Turn(Shot(*table, cell), shooter == 0 ? s.a : s.b);
          // A cell beside a sunk ship is already known: the referee refuses it, the next one is
          // fired.
          if (r.status == 200 && r.body == "1003") {
            ++next[shooter];
            continue;
          }
          // The answer carries the table as the server resolved the turn.
          const auto answer = nlohmann::json::parse(r.body, nullptr, false);
          const auto resolved = r.status == 200 && answer.is_object() && answer.contains("table")
                                    ? FromText<nf::GameState>(answer["table"].dump())
                                    : std::nullopt;
          if (!resolved || resolved->historylist.size() != table->historylist.size() + 1) {
            ++failed;
            continue;
          }
          ++next[shooter];
          if (killed) ++after_kill;
          std::lock_guard lock(mutex);
          acknowledged.push_back({s.id, table->historylist.size(), cell});
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::string victim = ReadFile(dir_ / "node1.pid");
  ASSERT_FALSE(victim.empty() || victim.find_first_not_of("0123456789") != std::string::npos);
  ASSERT_EQ(kill(std::stoi(victim), SIGKILL), 0);
  killed = true;
  std::this_thread::sleep_for(std::chrono::seconds(5));
  players.JoinAll();

  EXPECT_GT(after_kill.load(), 0) << "no turn was taken after one process was killed";
  // Every acknowledged turn is in its table as it was taken, read through the process left.
  Https c = Client();
  std::map<std::string, nf::GameState> finals;
  for (const auto& s : tables) {
    ASSERT_FALSE(s.id.empty());
    const auto table = c.Poll(s.a, s.id);
    ASSERT_TRUE(table.has_value()) << s.id;
    finals[s.id] = *table;
  }
  std::size_t lost = 0;
  for (const auto& ack : acknowledged) {
    const auto& history = finals[ack.table].historylist;
    if (ack.entry >= history.size() || history[ack.entry].cellslist.empty() ||
        history[ack.entry].cellslist[0].index != ack.cell)
      ++lost;
  }
  EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged turns";
  EXPECT_GT(acknowledged.size(), 20u);
  std::printf("cluster trial: %zu turns acknowledged, %d after the kill, %d requests failed\n",
              acknowledged.size(), after_kill.load(), failed.load());
}

// Each seat of a table polls on a connection of its own, as two devices do, and the balancer
// still sends every poll and turn of the table to one process, whichever seat sends them.
TEST_F(ClusterTrial, EveryPollAndTurnOfATableGoesToOneProcess) {
  Https maker = Client(), joiner = Client();
  for (int t = 0; t < 4; ++t) {
    const Device a = maker.SignIn(), b = joiner.SignIn();
    const auto made = nlohmann::json::parse(
        maker.Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(a, 2))}})
            .body,
        nullptr, false);
    const std::string id = made.is_object() ? made.value("dataconnect", "") : "";
    ASSERT_FALSE(id.empty());
    joiner.Script("gamejoin.php", {{"data", ToText(b.AsPlayer(0, "Joiner"))},
                                   {"gamename", "ninefleets"},
                                   {"anydata", ToText(*TestFleet(1))},
                                   {"game_id", id}});
    const long before[2] = {TableRequestsOf(0), TableRequestsOf(1)};
    ASSERT_GE(before[0], 0);
    ASSERT_GE(before[1], 0);
    long sent = 0;
    auto table = maker.Poll(a, id);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(maker.Turn(*table, a).status, 200);  // the countdown's end
    sent += 2;
    for (int shot = 0; shot < 6; ++shot) {
      table = joiner.Poll(b, id);
      ASSERT_TRUE(table.has_value());
      const bool first = table->gameTurn->playerturnindex == 0;
      ASSERT_EQ((first ? maker : joiner).Turn(Shot(*table, 40 + shot), first ? a : b).status, 200);
      ASSERT_TRUE(maker.Poll(a, id).has_value());
      sent += 3;
    }
    // A request is counted once it is answered: the count may lag its answer a moment.
    long served[2] = {0, 0};
    for (int i = 0; i < 50 && served[0] + served[1] < sent; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (int node : {0, 1}) served[node] = TableRequestsOf(node) - before[node];
    }
    EXPECT_EQ(served[0] + served[1], sent) << "table " << id;
    EXPECT_TRUE(served[0] == 0 || served[1] == 0)
        << "table " << id << ": " << served[0] << " requests on one process, " << served[1]
        << " on the other";
  }
}

}  // namespace
}  // namespace nftest
