// SPDX-License-Identifier: GPL-3.0-or-later
// Connections as an attacker holds them: more than the process may open, many from one address,
// heads dripped byte by byte, and idle connections kept forever.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "server_fixture.h"

namespace nftest {
namespace {

int CountLines(const std::string& log, const std::string& part) {
  int n = 0;
  for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

const char* kHealth = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";

TEST(Connections, OutOfDescriptorsTheServerPausesLogsRarelyAndServesOnceIdlersGo) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--idle-seconds", "1",
                                           "--connections-per-address", "10000", "--threads", "2"});
  server.SetFdLimit(96);
  ASSERT_TRUE(server.Start()) << server.Log();

  // Far more idle connections than the server has descriptors for.
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 160; ++i) crowd.push_back(std::make_unique<RawConnection>(server.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // A poll waiting behind the crowd is served once the idle ones have been closed.
  auto health = std::async(std::launch::async, [&] { return server.Get("/healthz"); });
  const Reply reply = health.get();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "ok");
  crowd.clear();
  EXPECT_EQ(server.Get("/healthz").body, "ok");
  // The shortage happened, and was logged once per interval, not once per attempt.
  const int lines = CountLines(server.Log(), "accept: ");
  EXPECT_GE(lines, 1) << "the crowd never exhausted the descriptors";
  EXPECT_LE(lines, 3) << server.Log().substr(0, 2000);
}

TEST(Connections, CapPerAddressHeadDeadlineAndIdleTimeout) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--connections-per-address", "4",
                                           "--head-seconds", "1", "--idle-seconds", "2"});
  ASSERT_TRUE(server.Start()) << server.Log();

  {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
      held.push_back(std::make_unique<RawConnection>(server.port()));
      ASSERT_TRUE(held.back()->Send(kHealth));
      EXPECT_NE(held.back()->Receive(5).find(" 200 "), std::string::npos) << i;
    }
    RawConnection fifth(server.port());
    fifth.Send(kHealth);
    EXPECT_EQ(fifth.Receive(5), "");
    EXPECT_TRUE(fifth.closed()) << "a fifth connection from one address is closed at once";
  }
  // The four are gone: the address may connect again, once the server has seen them close.
  std::string again;
  for (int i = 0; i < 40 && again != "ok"; ++i) {
    again = server.Get("/healthz").body;
    if (again != "ok") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(again, "ok");

  // A head dripped a byte at a time is cut off at its deadline, however steady the drip.
  RawConnection drip(server.port());
  const std::string head = "POST /multiv4/multilogin/loginfree.php HTTP/1.1\r\nHost: x\r\n";
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < head.size() && !drip.closed(); ++i) {
    drip.Send(head.substr(i, 1));
    drip.Receive(0.1);
  }
  EXPECT_TRUE(drip.closed()) << "the dripped head was still being read after "
                             << std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count()
                             << " ms";

  // A kept-alive connection that goes quiet is closed; one that keeps asking is not.
  RawConnection quiet(server.port()), busy(server.port());
  ASSERT_TRUE(quiet.Send(kHealth));
  EXPECT_NE(quiet.Receive(5).find(" 200 "), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(busy.Send(kHealth)) << i;
    EXPECT_NE(busy.Receive(5).find(" 200 "), std::string::npos) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
  }
  quiet.Receive(2);
  EXPECT_TRUE(quiet.closed());
  EXPECT_FALSE(busy.closed());
}

}  // namespace
}  // namespace nftest
