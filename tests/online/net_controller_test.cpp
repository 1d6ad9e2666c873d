// SPDX-License-Identifier: GPL-3.0-or-later
// The request client against the real server: the codes every exchange reports, the failure
// budget shared by all requests, the sign-in chain, the account calls, replies dropped after
// StopTiks, and the small checks of the account screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "online/online_fixture.h"
#include "platform/services.h"

namespace nftest {
namespace {

using nf::NetController;

// Counts exact matches since the last clear of messages, where Saw tells just whether a code came
// at all.
long Count(const OnlineDevice& d, const std::string& code) {
  return std::count(d.messages.begin(), d.messages.end(), code);
}

// Gives these tests the OnlineTest fixture under a suite name of their own. Nothing listens until
// a test calls StartServer.
class NetRequests : public OnlineTest {};

TEST_F(NetRequests, AGuestSignInEndsInTheLobbyWithAFreshIdentity) {
  StartServer();
  auto& d = AddDevice("guest");
  // SignIn returns true once a lobby has arrived, so the sign-in codes checked below are already
  // in messages.
  ASSERT_TRUE(SignIn(d)) << server->Log();
  // With no account stored the device signs in free at once: the account sign-in is not asked
  // (and so not refused), the free one is asked once.
  const std::vector<std::string> order = {"reg_NO", "2", "reg_0"};
  std::vector<std::string> seen;
  // The filter lets 103 through as well, though it is not in the expected order: a refused account
  // sign-in would then show up as an extra entry. Other codes, such as 1101, are left out of the
  // comparison.
  for (const auto& m : d.messages)
    if (m == "103" || std::find(order.begin(), order.end(), m) != order.end()) seen.push_back(m);
  EXPECT_EQ(seen, order);
  const std::string metrics = server->Get("/metrics").body;
  // The search names no status code, so a request to login.php would be found whatever its answer.
  // The next check ends in " 1" and a line break, which pins the count to exactly one.
  EXPECT_EQ(metrics.find("{script=\"login.php\""), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("{script=\"loginfree.php\",code=\"200\"} 1\n"), std::string::npos)
      << metrics;
  const auto& login = *d.localplayer->netdatalogin;
  EXPECT_FALSE(login.netindex.empty());
  EXPECT_FALSE(login.gametoken.empty());
  EXPECT_FALSE(login.regtoken.empty());
  EXPECT_EQ(d.localplayer->dataplayer->playertype, nf::PlayerType::Online);
  EXPECT_TRUE(d.net->repeatTikList());
  // The counter of failed exchanges stands at zero because arrivals reset it.
  EXPECT_EQ(d.net->maxsendcount(), 0);

  // A second free sign-in presents the identity of the first and keeps it.
  const std::string first = login.netindex;
  // Without this the reg_0 of the first sign-in would end the wait below before the second one was
  // answered.
  d.messages.clear();
  Within(d, [&] { d.net->ActionTryLoginFree(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); }));
  EXPECT_EQ(d.localplayer->netdatalogin->netindex, first);
}

// The online screen opened while a guest's free sign-in is under way (a match closed just
// before) waits for that one: a second at once could reach the server first, and the device would
// then hold the token the first one replaced, its data refused and the lobby never reached.
TEST_F(NetRequests, TheOnlineScreenOpenedWhileAGuestSignsInStartsNoSecondSignIn) {
  StartServer();
  auto& d = AddDevice("guest");
  ASSERT_TRUE(SignIn(d)) << server->Log();
  // Sums the requests to one script over its status codes: a line with code 200 and count 2 and
  // one with code 403 and count 1 give 3. A script that is not listed gives 0.
  const auto answered = [&](const std::string& script) {
    const std::string metrics = server->Get("/metrics").body;
    std::smatch m;
    const std::regex line("\\{script=\"" + script + "\",code=\"(\\d+)\"\\} (\\d+)\n");
    long n = 0;
    // Each search resumes where the last match ended. The match holds iterators into metrics, so
    // the body has to stay in a named string for the whole loop.
    for (auto at = metrics.cbegin(); std::regex_search(at, metrics.cend(), m, line);
         at = m[0].second)
      n += std::stol(m[2]);
    return n;
  };
  // The sign-in above already asked for loginfree.php, so the test compares against this count and
  // not against zero.
  const long before = answered("loginfree.php");
  d.messages.clear();
  // Both calls share one Within, so no frame runs between them and the first request is still
  // unanswered when the second call is made.
  Within(d, [&] {
    d.net->ActionTryLoginFree();  // what closing a match does
    d.net->ActionTryEnter();      // what opening the online screen does
  });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); })) << server->Log();
  // Gives a second sign-in up to five seconds to finish and be counted. Its result is not checked;
  // the counts below decide.
  RunUntil([&] { return d.net->http().Pending() == 0; }, 5);
  EXPECT_EQ(answered("loginfree.php"), before + 1);
  EXPECT_EQ(server->Get("/metrics").body.find("{script=\"datagetscore.php\",code=\"403\"}"),
            std::string::npos);
}

// Both devices read their model from the one shared device service, so the model alone cannot tell
// the names apart.
TEST_F(NetRequests, TwoGuestsOfOneDeviceModelGetDistinctNames) {
  StartServer();
  auto& a = AddDevice("first");
  auto& b = AddDevice("second");
  ASSERT_TRUE(SignIn(a));
  ASSERT_TRUE(SignIn(b));
  const std::string model =
      NetController::CheckOnlyAlphaNumericString(platform::Services::Device().ModelName());
  // These are references into the players' records, which is why the name is copied into kept
  // before the guest signs in again.
  const auto& first = a.localplayer->dataplayer->playername;
  const auto& second = b.localplayer->dataplayer->playername;
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(model, 0), 0u) << first;
  EXPECT_EQ(second.rfind(model, 0), 0u) << second;

  // A guest signing in again keeps his name.
  const std::string kept = first;
  a.messages.clear();
  Within(a, [&] { a.net->ActionTryLoginFree(); });
  ASSERT_TRUE(RunUntil([&] { return a.Saw("reg_0"); }));
  EXPECT_EQ(a.localplayer->dataplayer->playername, kept);
}

TEST_F(NetRequests, AnOldVersionIsRefusedWithItsCode) {
  // A device of version 1.0.0, before the first the server referees.
  dynamic_cast<platform::FixedDevice&>(platform::Services::Device()).versionText = "1.0.0";
  // This flag follows the fixture's own --min-version 0 on the command line, so the refusal
  // expected below rests on the later value winning.
  StartServer({"--min-version", "1.1.0"});
  auto& d = AddDevice("old");
  Within(d, [&] { d.net->ActionTryLoginFree(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1000"); }));
  EXPECT_FALSE(d.Saw("reg_0"));
  EXPECT_FALSE(d.net->repeatTikList());
}

TEST_F(NetRequests, ElevenFailuresInARowSpendTheBudgetAndAnArrivalResetsIt) {
  StartServer();
  // Host() ends in a slash. It is cut off below, where the address is written straight into the
  // pump and not through the settings.
  const std::string live = Host();
  // A port where nothing listens: the server of this test, stopped.
  auto closed = std::make_unique<ServerProcess>(Backend{"sqlite"}, std::vector<std::string>{});
  ASSERT_TRUE(closed->Start());
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed->port());
  closed->Stop();

  // The explicit host takes the place of Host(), so the running server gets nothing from this
  // device until the pump is redirected.
  auto& d = AddDevice("offline", dead);
  Within(d, [&] { d.net->ActionTryLoginFree(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1004"); }));
  // The condition is never true, so frames run for a full second and a further resend would show
  // in the counts below.
  RunUntil([] { return false; }, 1.0);  // nothing more is sent
  EXPECT_EQ(Count(d, "1100"), 11) << "ten resends after the first failure";
  EXPECT_EQ(Count(d, "1004"), 1);
  EXPECT_EQ(d.net->maxsendcount(), 11);

  // The next exchange that arrives, of any request, reports 1101 and resets the count.
  d.net->pump().host = live.substr(0, live.size() - 1);
  Within(d, [&] { d.net->ActionTryLoginFree(); });
  // The counter is read right after 1101 is seen, before waiting for the rest of the sign-in.
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1101"); }));
  EXPECT_EQ(d.net->maxsendcount(), 0);
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); }));
}

TEST_F(NetRequests, AWrongSecretIsAFailedExchange) {
  StartServer();
  auto& d = AddDevice("stranger");
  // AddDevice has configured the right secret, so it is replaced on the pump after the device is
  // built.
  d.net->pump().secret_code = platform::Secret("not-the-secret-of-this-server-000000");
  Within(d, [&] { d.net->ActionTryLoginFree(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1100"); }));
  EXPECT_FALSE(d.Saw("1101"));
  EXPECT_TRUE(d.localplayer->netdatalogin->netindex.empty());
}

TEST_F(NetRequests, AnUnknownTableAnswersItsBareCodeOnly) {
  StartServer();
  auto& d = AddDevice("lost");
  // The device signs in properly first, which leaves the table number as the one thing wrong with
  // the request.
  ASSERT_TRUE(SignIn(d));
  d.messages.clear();
  Within(d, [&] {
    // Stops the running polls before the number is changed, then turns on the table poll by
    // itself, so that other requests do not add an 1101 of their own.
    d.net->StopTiks();
    d.net->session().game_id = "987654";
    d.net->pump().polls().SetTable(true);
  });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1001"); }));
  Within(d, [&] { d.net->StopTiks(); });
  EXPECT_FALSE(d.Saw("1101")) << "a bare code is no arrived record";
}

TEST_F(NetRequests, RepliesUnderWayAreDroppedAfterStopTiks) {
  StartServer();
  auto& d = AddDevice("stopped");
  // The request and the stop come in the same Within, before any frame could deliver the reply.
  Within(d, [&] {
    d.net->ActionTryLoginFree();
    d.net->StopTiks();
  });
  // The local server has ample time to answer here, so the missing codes below mean that the reply
  // was dropped and not that it was late.
  RunUntil([] { return false; }, 1.5);
  EXPECT_FALSE(d.Saw("2"));
  EXPECT_FALSE(d.Saw("1101"));
  EXPECT_TRUE(d.localplayer->netdatalogin->netindex.empty());
}

TEST_F(NetRequests, RegistrationAndPasswordResetReportTheServersCodes) {
  StartServer();
  auto& d = AddDevice("account");
  // The configuration is not among the parts Swap exchanges, so it can be set outside Within.
  auto& config = nf::CoreConfigController::CoreBuild().configSystem;
  struct Case {
    std::string login, password;
    bool registration;
    std::string code;
  } cases[] = {
      {"sailor@example.org", "harbour-light", true, "1"},
      {"not an address", "harbour-light", true, "103"},
      {"sailor@example.org", "new-harbour-light", false, "400"},
      {"", "", false, "401"},
  };
  // The order of the cases matters: the third asks for a reset of the address that the first one
  // registered on the same server.
  for (const auto& c : cases) {
    config.login = c.login;
    config.password = c.password;
    d.messages.clear();
    Within(d,
           [&] { c.registration ? d.net->ActionTryRegistration() : d.net->ActionDropPassword(); });
    // RunUntil tests its condition before the first frame, so a code reported during the call
    // itself ends the wait too.
    EXPECT_TRUE(RunUntil([&] { return !d.messages.empty(); })) << c.login;
    EXPECT_EQ(d.messages, std::vector<std::string>{c.code}) << c.login;
  }
  // The password never reached the key-value store.
  EXPECT_EQ(platform::Services::Store().GetString("configsystem").find("harbour"),
            std::string::npos);
}

TEST_F(NetRequests, MissingAvatarAnswersNothingAndTheCabinetOpensInTheBrowser) {
  StartServer();
  auto& d = AddDevice("pictures");
  ASSERT_TRUE(SignIn(d));
  // Both variables start with values the callback has to change. A picture that began as null
  // could not show that null was really delivered.
  bool answered = false;
  std::shared_ptr<engine::Picture> picture = std::make_shared<engine::Picture>();
  Within(d, [&] {
    d.net->GetNetTexture2D(d.localplayer->netdatalogin->netindex,
                           [&](std::shared_ptr<engine::Picture> p) {
                             answered = true;
                             picture = std::move(p);
                           });
  });
  ASSERT_TRUE(RunUntil([&] { return answered; }));
  EXPECT_EQ(picture, nullptr);

  auto& browser = static_cast<platform::RecordingBrowser&>(platform::Services::Browser());
  d.messages.clear();
  Within(d, [&] { d.net->ButtonOpenCabinetOnline(); });
  ASSERT_EQ(browser.opened.size(), 1u);
  const auto& login = *d.localplayer->netdatalogin;
  EXPECT_EQ(browser.opened[0], Host() + "multiv4/multilogin/cabinet.php?token=" + login.netindex +
                                   "_" + login.gametoken + "&lang=0");
  // No frame has run since messages was cleared, so a poll cannot have added a code and the exact
  // comparison holds.
  EXPECT_EQ(d.messages, std::vector<std::string>{"5"});
}

TEST_F(NetRequests, AnAvatarIsAskedOnlyForAnIdentifierOfDigits) {
  // This test starts no server, so the host must be given: an empty one would make AddDevice call
  // Host(), which needs a server.
  auto& d = AddDevice("pictures", "http://127.0.0.1:9/");
  // Several of these begin with digits, as "15?x=1" does, so checking the start of the text would
  // not be enough to refuse them.
  for (const char* index : {"../../admin", "15?x=1", "15#", "1 5", "", "-15", "15/../16"}) {
    bool answered = false;
    std::shared_ptr<engine::Picture> picture = std::make_shared<engine::Picture>();
    const auto pending = d.net->http().Pending();
    Within(d, [&] {
      d.net->GetNetTexture2D(index, [&](std::shared_ptr<engine::Picture> p) {
        answered = true;
        picture = std::move(p);
      });
    });
    EXPECT_EQ(d.net->http().Pending(), pending) << "nothing is sent for \"" << index << "\"";
    // No frame has run, so the refusal must call back before GetNetTexture2D returns.
    EXPECT_TRUE(answered) << index;
    EXPECT_EQ(picture, nullptr) << index;
  }
  Within(d, [&] { d.net->GetNetTexture2D("15", {}); });
  // The refused identifiers left nothing queued and no frame has run since, so the one pending
  // request is the one for 15.
  EXPECT_EQ(d.net->http().Pending(), 1u) << "digits are asked for";
}

TEST_F(NetRequests, NoFormCarriesAnotherSeatsTokensOrTheOwnRegistrationTokenInItsRecords) {
  auto& d = AddDevice("careful", "http://127.0.0.1:9/");
  PrepareNetMatch(d, 3);
  std::vector<platform::HttpRequest> sent;
  // The watcher copies the requests as the pump passes them on, so the forms can be examined
  // without a server.
  d.net->pump().watch = [&](const platform::HttpRequest& r) { sent.push_back(r); };
  Within(d, [&] {
    auto& core = nf::CoreBuildAll();
    auto& seats = core.gameState->players->playerslist;
    // Seat 0 is the device's own and is skipped. With three seats, seat 1 gets index 41 and
    // OTHER-GAME-1, and seat 2 gets 42 and OTHER-GAME-2; the chat and the like below are addressed
    // to 41.
    for (std::size_t i = 1; i < seats.size(); ++i) {
      seats[i]->netdatalogin->netindex = std::to_string(40 + i);
      seats[i]->netdatalogin->gametoken = "OTHER-GAME-" + std::to_string(i);
      seats[i]->netdatalogin->regtoken = "OTHER-REG-" + std::to_string(i);
    }
    auto& mine = *core.localplayer->netdatalogin;
    mine.netindex = "7";
    mine.gametoken = "MINE-GAME";
    mine.regtoken = "MINE-REG";
    d.net->ButtonGameMake();
    d.net->Turn();
    d.net->ButtonGameJoin("12");
    d.net->ButtonGetData({});
    d.net->TikList();
    d.net->TikOntable();
    d.net->ActionSendChat("hi", "41");
    d.net->ActionSendLike("41");
    core.localplayer->netparameters->activation = 2;
    d.net->ButtonCloseGame();
  });
  // Keeps the loops below from passing on an empty list. Nine calls were made above, so some must
  // send more than one request to reach ten.
  ASSERT_GE(sent.size(), 10u);
  bool proofInMake = false;
  for (const auto& r : sent) {
    for (const auto& [name, value] : r.form) {
      EXPECT_EQ(value.find("OTHER-"), std::string::npos) << r.url << " " << name;
      // The registration token may travel in the field that bears its name, and in no other.
      if (name != "regtoken") {
        EXPECT_EQ(value.find("MINE-REG"), std::string::npos) << r.url << " " << name;
      }
      if (r.url.find("gamemake") != std::string::npos && name == "data")
        proofInMake = value.find("MINE-GAME") != std::string::npos;
    }
  }
  EXPECT_TRUE(proofInMake) << "the maker proves his seat with his own game token";
}

// The rows mark the edges of the pattern: a capital in the domain is refused, two characters after
// the at sign are too few, and three letters pass even without a dot.
TEST(NetChecks, EmailPattern) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"sailor@example.org", true}, {"sailor@Example.org", false}, {"sailor@ab", false},
      {"sailor@a1", false},         {"sailor@abc", true},          {"", false},
      {"no at sign.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NetController::CheckEmail(c.text), c.ok) << c.text;
}

// The first row shows the order: its first twenty characters end after "5G ", which filters to
// sixteen. Filtering first would have kept "SMG9" as well. The second row is longer than twenty
// bytes yet keeps its end, so characters are counted, and it shows that Ё and ё are dropped.
TEST(NetChecks, NameFilterCutsToTwentyThenKeepsLettersAndDigits) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Galaxy S21 Ultra 5G (SM-G998B)", "GalaxyS21Ultra5G"},
      {"Ёлка ёжик Мир-2", "лкажикМир2"},
      {"Корабль", "Корабль"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NetController::CheckOnlyAlphaNumericString(c.in), c.out) << c.in;
}

TEST(NetChecks, TimeStampsAreTicksSinceYearOne) {
  const std::string ticks = nf::StampedRequests::Ticks();
  ASSERT_EQ(ticks.size(), 18u) << ticks;  // this century's ticks have eighteen digits
  // Comparing as text agrees with comparing as numbers because the length was asserted to be the
  // same.
  EXPECT_GT(ticks, std::string("638000000000000000"));
  const auto post = nf::StampedRequests::PostWithTimestamp("http://h/a?b=1", {{"x", "1"}});
  // Searching backwards from position 0 is a test of the prefix, as the stamp behind it changes
  // from run to run.
  EXPECT_EQ(post.url.rfind("http://h/a?b=1?timestamp=", 0), 0u) << post.url;
}

}  // namespace
}  // namespace nftest
