// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client against the real server: answers, error statuses, refused connections, the
// bound on a reply's size, form encoding, and cancelled transfers that never call back.
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "server/server_fixture.h"

namespace nftest {
namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;

// Each test gets its own server process and its own client, so no transfer or account carries over
// from one test to the next.
class Http : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Start()) << server.Log(); }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
  }
  // Pumps until the transfer answered (or ten seconds of real time passed).
  std::optional<HttpResponse> Exchange(HttpRequest request) {
    // Stays empty only if the callback never ran. A failed transfer fills it too, so callers check
    // for an answer first and for its result afterwards.
    std::optional<HttpResponse> answer;
    client.Start(std::move(request), [&](const HttpResponse& r) { answer = r; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer && std::chrono::steady_clock::now() < until) {
      client.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return answer;
  }

  // Declared before the client, so it is destroyed after it: the client goes away while the server
  // object still exists.
  ServerProcess server{Backend{"sqlite"}, {"--quiet"}};
  HttpClient client;
};

TEST_F(Http, OutcomesOfAnExchange) {
  HttpRequest health;
  health.url = Url("/healthz");
  HttpRequest unknown;
  unknown.method = HttpRequest::Method::Post;
  unknown.url = Url("/multiv4/multigame/nosuchscript.php");
  unknown.form = {{"secret_code", kSecret}};
  HttpRequest tooLong = health;
  // The health reply "ok" is two bytes, one more than this bound allows.
  tooLong.maxBytes = 1;
  HttpRequest refused;
  refused.url = "http://127.0.0.1:1/healthz";
  HttpRequest fileScheme;
  fileScheme.url = "file:///dev/null";
  const struct {
    const char* name;
    HttpRequest request;
    HttpResponse::Result result;
    int status;
    // Null leaves the body unchecked, while "" demands an empty one. The reply over the bound thus
    // has to keep its status 200 but hand over no partial text.
    const char* body;
  } cases[] = {
      {"answer", health, HttpResponse::Result::Success, 200, "ok"},
      {"error status", unknown, HttpResponse::Result::ProtocolError, 404, nullptr},
      {"reply over the bound", tooLong, HttpResponse::Result::DataProcessingError, 200, ""},
      {"nobody listening", refused, HttpResponse::Result::ConnectionError, 0, ""},
      {"not a web address", fileScheme, HttpResponse::Result::ConnectionError, 0, ""},
  };
  for (const auto& c : cases) {
    const auto r = Exchange(c.request);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->result, c.result) << c.name;
    EXPECT_EQ(r->Failed(), c.result != HttpResponse::Result::Success) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    if (c.body) {
      EXPECT_EQ(r->body, c.body) << c.name;
    }
    if (r->Failed()) {
      EXPECT_FALSE(r->error.empty()) << c.name;
    }
  }
}

TEST_F(Http, FormFieldsArriveEncoded) {
  // A free sign-in whose fields need encoding: the server reads them and answers a record.
  HttpRequest r;
  r.method = HttpRequest::Method::Post;
  r.url = Url("/multiv4/multilogin/loginfree.php?timestamp=1");
  // Sent raw, the regtoken would split at "&" into a second field, and the "+" in gametoken would
  // be read as a space.
  r.form = {{"secret_code", kSecret}, {"netindex", ""},      {"regtoken", "a&b=c d"},
            {"gametoken", "ü+%"},     {"netversion", "200"}, {"gamename", "ninefleets"}};
  const auto answer = Exchange(r);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;
  EXPECT_NE(answer->body.find("\"error\":\"2\""), std::string::npos) << answer->body;
  // A space becomes "+", "&" becomes %26, "=" inside a value becomes %3D, and "é" becomes its two
  // UTF-8 bytes, %C3%A9. Only the "=" between name and value stays bare.
  EXPECT_EQ(HttpClient::FormBody({{"a b", "c&d=é"}}), "a+b=c%26d%3D%C3%A9");
}

TEST_F(Http, ACancelledTransferNeverCallsBack) {
  HttpRequest health;
  health.url = Url("/healthz");
  bool called = false;
  const auto id = client.Start(health, [&](const HttpResponse&) { called = true; });
  client.Cancel(id);
  // Exchange pumps the same client, which gives the cancelled transfer its chance to call back.
  // Without that pumping the check on the flag would prove nothing.
  const auto r = Exchange(health);  // another one goes through meanwhile
  ASSERT_TRUE(r);
  EXPECT_FALSE(called);
  // Neither the cancelled transfer nor the finished one may stay counted.
  EXPECT_EQ(client.Pending(), 0u);
}

}  // namespace
}  // namespace nftest
