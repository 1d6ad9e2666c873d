// The server when something under it fails: the database going away and coming back, a flood of
// sign-ins that hash passwords, and a process out of file descriptors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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

TEST(DatabaseOutage, RequestsAnswer503WhilePostgresIsDownAndServeAgainWhenItIsBack) {
  if (!PgCluster::Available()) {
    if (std::getenv("CI")) FAIL() << "CI must have PostgreSQL installed";
    GTEST_SKIP() << "PostgreSQL is not installed";
  }
  PgCluster cluster;
  ASSERT_TRUE(cluster.Start());
  ServerProcess server(Backend{"postgresql"},
                       {"--quiet", "--database", MakePgDatabase(cluster.Url())});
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
  // The table written before the outage is still there.
  EXPECT_EQ(PollTable(server, a, id).status, 200);
}

}  // namespace
}  // namespace nftest
