// SPDX-License-Identifier: GPL-3.0-or-later
// The server when something under it fails: the database going away and coming back, writes held
// up by the database, a flood of sign-ins that hash passwords, and a process out of file
// descriptors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::ToText;

std::string MakeTable(const ServerProcess& server, const Device& creator) {
  const auto reply = server.Script(
      "gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(creator, 2))}});
  const auto j = nlohmann::json::parse(reply.body, nullptr, false);
  return j.is_object() ? j.value("dataconnect", "") : "";
}

Reply PollTable(const ServerProcess& server, const Device& d, const std::string& id) {
  return server.Script(
      "gametable.php",
      {{"game_id", id}, {"turnscount", "0"}, {"regtoken", d.regtoken}, {"netindex", d.netindex}});
}

// A guest's sign-in, which writes its new account; the answer's status.
int SignInGuest(const ServerProcess& server) {
  return server
      .Script("loginfree.php", {{"netindex", ""},
                                {"regtoken", ""},
                                {"gametoken", ""},
                                {"netversion", "1.1.0"},
                                {"gamename", "ninefleets"}})
      .status;
}

TEST(DatabaseOutage, RequestsAnswer503WhilePostgresIsDownAndServeAgainWhenItIsBack) {
  if (!PgCluster::Available()) {
    if (std::getenv("CI")) FAIL() << "CI must have PostgreSQL installed";
    GTEST_SKIP() << "PostgreSQL is not installed";
  }
  PgCluster cluster;
  ASSERT_TRUE(cluster.Start());
  ServerProcess server(Backend{"postgresql"}, {"--quiet", "--limits", "guests=0", "--database",
                                               MakePgDatabase(cluster.Url())});
  ASSERT_TRUE(server.Start()) << server.Log();
  const Device a = SignInFree(server);
  const std::string id = MakeTable(server, a);
  ASSERT_FALSE(id.empty());

  // Polls and sign-ins keep coming from several devices through the whole outage.
  std::atomic<bool> stop{false};
  std::atomic<int> served{0}, unavailable{0}, unanswered{0}, other{0};
  std::vector<std::thread> load;
  for (int i = 0; i < 6; ++i) {
    load.emplace_back([&, i] {
      while (!stop) {
        const Reply r = i % 2 ? PollTable(server, a, id)
                              : server.Script("loginfree.php", {{"netversion", "120"}});
        if (r.status == 200) {
          ++served;
        } else if (r.status == 503) {
          ++unavailable;
        } else if (r.status == 0) {
          ++unanswered;
        } else {
          ++other;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  cluster.StopImmediately();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Gone: answered at once with 503, request after request.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PollTable(server, a, id).status, 503);
  const int served_before = served;
  // The health check tells a load balancer within the probe's second or two.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(server.Get("/healthz").status, 503);
  EXPECT_NE(server.Get("/metrics").body.find("\nninefleets_database_up 0\n"), std::string::npos);

  ASSERT_TRUE(cluster.Start());
  bool back = false;
  for (int i = 0; i < 300 && !back; ++i) {
    back = PollTable(server, a, id).status == 200;
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  for (auto& t : load) t.join();

  EXPECT_TRUE(back) << "the server did not reconnect by itself\n" << server.Log();
  EXPECT_EQ(unanswered.load(), 0) << "a request went unanswered: the server died\n" << server.Log();
  EXPECT_EQ(other.load(), 0);
  EXPECT_GT(unavailable.load(), 0);
  EXPECT_GT(served.load(), served_before) << "nothing served after the restart";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(server.Get("/healthz").body, "ok");
  // The table written before the outage is still there.
  EXPECT_EQ(PollTable(server, a, id).status, 200);
}

// Writes that wait for the database wait on threads of their own: every I/O thread goes on
// serving polls and health checks, also on the connections it shares with a waiting write.
TEST(SlowDatabase, WritesHeldUpByTheDatabaseStallNoPollAndNoHealthCheck) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--threads", "2", "--database-threads", "8",
                                           "--limits", "guests=0"});
  ASSERT_TRUE(server.Start()) << server.Log();
  const Device a = SignInFree(server);
  const std::string id = MakeTable(server, a);
  ASSERT_FALSE(id.empty());
  // A poll now, so that the polls below have no last-poll time to write.
  ASSERT_EQ(PollTable(server, a, id).status, 200);

  // Another connection to the database holds its write lock: every write of the server waits.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((server.data() / "data" / "ninefleets.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::atomic<bool> released{false};
  std::vector<std::future<std::pair<int, bool>>> writes;
  for (int i = 0; i < 4; ++i)
    writes.push_back(std::async(std::launch::async, [&] {
      const int status = SignInGuest(server);  // before reading whether the lock went
      return std::make_pair(status, released.load());
    }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Polls and health checks on new connections, spread over both I/O threads, are answered
  // while the writes still wait.
  for (int i = 0; i < 8; ++i) {
    const auto poll = PollTable(server, a, id);
    EXPECT_EQ(poll.status, 200) << i;
    EXPECT_EQ(poll.body.substr(0, 1), "{") << i;
    EXPECT_EQ(server.Get("/healthz").body, "ok") << i;
    EXPECT_FALSE(released.load());
  }
  released = true;
  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // The writes were held until the lock went, and then done.
  for (auto& w : writes) {
    const auto [status, after] = w.get();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(after) << "a write was answered while the database held it up";
  }
}

// Beyond the requests the database threads have room for, a request is answered 503 at once
// rather than left waiting; the ones taken are still served once the database moves again.
TEST(SlowDatabase, AFullDatabaseQueueAnswers503AtOnceAndTheWorkTakenIsStillDone) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--threads", "2", "--database-threads", "1",
                                           "--database-queue", "1", "--limits", "guests=0"});
  ASSERT_TRUE(server.Start()) << server.Log();
  // Another connection holds the database's write lock: the one database thread waits in the
  // first sign-in, the second waits in the queue.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((server.data() / "data" / "ninefleets.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::atomic<bool> released{false};
  const auto sign_in = [&] {
    const int status = SignInGuest(server);  // before reading whether the lock went
    return std::make_pair(status, released.load());
  };
  std::vector<std::future<std::pair<int, bool>>> taken;
  for (int i = 0; i < 2; ++i) {
    taken.push_back(std::async(std::launch::async, sign_in));
    // The first has the thread before the second comes.
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The metrics tell when one of them waits in the queue, and it still does a little later: the
  // other one holds the thread.
  const auto one_queued = [&] {
    return server.Get("/metrics").body.find("\nninefleets_database_queue 1\n") != std::string::npos;
  };
  bool queued = false;
  for (int i = 0; i < 500 && !queued; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queued = one_queued();
    if (queued) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      queued = one_queued();
    }
  }
  ASSERT_TRUE(queued) << server.Get("/metrics").body;
  // Both places are held: every further request is turned away at once, the health check is not.
  for (int i = 0; i < 3; ++i) {
    const auto [status, after] = sign_in();
    EXPECT_EQ(status, 503) << i;
    EXPECT_FALSE(after) << i;
  }
  EXPECT_EQ(server.Get("/healthz").body, "ok");
  released = true;
  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  for (auto& t : taken) {
    const auto [status, after] = t.get();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(after);
  }
}

class HashingTest : public BackendTest {
 protected:
  // Two I/O threads, one hashing thread with room for two waiting sign-ins.
  std::vector<std::string> Flags() override {
    return {"--quiet", "--threads",    "2", "--hash-threads",
            "1",       "--hash-queue", "2", "--connections-per-address",
            "200"};
  }
};

TEST_P(HashingTest, SignInFloodLeavesPollsServedAndOverflowAnswers503AtOnce) {
  const Device a = SignInFree(*server);
  const std::string id = MakeTable(*server, a);
  ASSERT_FALSE(id.empty());

  std::atomic<bool> stop{false};
  std::atomic<int> checked{0}, busy{0}, odd{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 64; ++i) {
    flood.emplace_back([&, i] {
      while (!stop) {
        const auto r =
            server->Script("login.php", {{"login", "nobody" + std::to_string(i) + "@example.org"},
                                         {"password", "not-the-password"},
                                         {"regtoken", ""}});
        if (r.status == 200) {
          ++checked;
        } else if (r.status == 503) {
          ++busy;
        } else {
          ++odd;
        }
      }
    });
  }
  // Every poll during the flood is served, with the table.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto poll = PollTable(*server, a, id);
    EXPECT_EQ(poll.status, 200);
    EXPECT_EQ(poll.body.substr(0, 1), "{");
  }
  stop = true;
  for (auto& t : flood) t.join();
  EXPECT_GT(checked.load(), 0) << "no sign-in was hashed at all";
  EXPECT_GT(busy.load(), 0) << "a full hashing queue must answer 503";
  EXPECT_EQ(odd.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, HashingTest, AllBackends(), BackendName);

}  // namespace
}  // namespace nftest
