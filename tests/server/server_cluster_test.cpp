// SPDX-License-Identifier: GPL-3.0-or-later
// The server as one of several processes on one database: starting together on a fresh database,
// and what a load balancer and a monitor read from it (/healthz, /metrics).
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <regex>
#include <thread>

#include "server_fixture.h"

namespace nftest {
namespace {

TEST(ClusterStart, ThreeProcessesOnAFreshDatabaseMigrateItOnce) {
  if (!PgUrl()) {
    if (std::getenv("CI")) FAIL() << "CI must set NF_TEST_PG_URL for the PostgreSQL tests";
    GTEST_SKIP() << "NF_TEST_PG_URL is not set: the PostgreSQL cases are skipped";
  }
  // Several rounds: the processes race for the empty schema only in the first instant.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<ServerProcess>> servers;
    servers.push_back(std::make_unique<ServerProcess>(Backend{"postgresql"},
                                                      std::vector<std::string>{"--quiet"}));
    const std::string database = servers[0]->database();
    for (int i = 0; i < 2; ++i)
      servers.push_back(std::make_unique<ServerProcess>(
          Backend{"postgresql"}, std::vector<std::string>{"--quiet", "--database", database}));
    std::vector<std::future<bool>> started;
    for (auto& s : servers)
      started.push_back(std::async(std::launch::async, [&s] { return s->Start(); }));
    for (std::size_t i = 0; i < servers.size(); ++i)
      EXPECT_TRUE(started[i].get()) << "process " << i << " did not start\n" << servers[i]->Log();
    EXPECT_EQ(servers[0]->Query("SELECT COUNT(*) FROM schema_version"), "1");
    // Each one serves, on the one schema.
    for (auto& s : servers) EXPECT_FALSE(SignInFree(*s).netindex.empty()) << s->Log();
    EXPECT_EQ(servers[0]->Query("SELECT COUNT(*) FROM accounts"), "3");
  }
}

// One sample's value from the Prometheus text, or -1 when it is not there.
double Sample(const std::string& text, const std::string& series) {
  const auto at = text.find("\n" + series + " ");
  if (at == std::string::npos) return -1;
  return std::atof(text.c_str() + at + series.size() + 2);
}

TEST(Metrics, CountRequestsByScriptAndCodeWithLatencyAndGauges) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet"});
  ASSERT_TRUE(server.Start()) << server.Log();
  const Device d = SignInFree(server);
  EXPECT_EQ(server
                .Script("gametable.php", {{"game_id", "999"},
                                          {"turnscount", "0"},
                                          {"regtoken", d.regtoken},
                                          {"netindex", d.netindex}})
                .status,
            200);
  // Invented paths, and a name that would break out of the label's quotes.
  for (int i = 0; i < 100; ++i)
    server.Post("/multiv4/multigame/x" + std::to_string(i) + ".php", "");
  server.Get("/multiv4/multigame/a%22b\"}c");

  const Reply metrics = server.Get("/metrics");
  ASSERT_EQ(metrics.status, 200);
  const std::string& text = metrics.body;
  EXPECT_NE(text.find("ninefleets_requests_total{script=\"loginfree.php\",code=\"200\"} 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ninefleets_requests_total{script=\"gametable.php\",code=\"200\"} 1\n"),
            std::string::npos);
  EXPECT_NE(text.find("script=\"other\""), std::string::npos) << "invented paths grew the table";
  EXPECT_EQ(text.find("b\"}c"), std::string::npos) << "a label broke out of its quotes";
  // Every answer before this one is in the histogram, and its +Inf bucket holds them all.
  const double count = Sample(text, "ninefleets_request_duration_seconds_count");
  EXPECT_GE(count, 103);
  EXPECT_EQ(Sample(text, "ninefleets_request_duration_seconds_bucket{le=\"+Inf\"}"), count);
  EXPECT_GE(Sample(text, "ninefleets_connections_active"), 1);
  EXPECT_EQ(Sample(text, "ninefleets_hashing_queue"), 0);
  EXPECT_EQ(Sample(text, "ninefleets_database_queue"), 0);
  EXPECT_EQ(Sample(text, "ninefleets_database_errors_total"), 0);
  EXPECT_EQ(Sample(text, "ninefleets_database_up"), 1);
  // Distinct labels stay bounded whatever clients send.
  std::size_t labels = 0;
  for (auto at = text.find("ninefleets_requests_total{"); at != std::string::npos;
       at = text.find("ninefleets_requests_total{", at + 1))
    ++labels;
  EXPECT_LE(labels, 70u);
}

}  // namespace
}  // namespace nftest
