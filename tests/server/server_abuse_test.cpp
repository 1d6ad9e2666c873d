// SPDX-License-Identifier: GPL-3.0-or-later
// The server as a hostile user meets it: parallel password guesses, parallel likes, mailed links
// opened by a scanner, replayed requests, tables in bulk from one address and forged client
// addresses; and the operator's tools that clean up after them.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using platform::json::FromText;
using platform::json::ToText;

nf::NetDataLogin LoginOf(const Reply& r) {
  return FromText<nf::NetDataLogin>(r.body).value_or(nf::NetDataLogin{});
}

// The newest confirmation link mailed to `to`.
std::string MailedLink(const ServerProcess& s, const std::string& to) {
  std::vector<std::filesystem::path> mails;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(s.data() / "data" / "outbox", ec))
    mails.push_back(e.path());
  std::sort(mails.begin(), mails.end());
  std::string link;
  for (const auto& p : mails) {
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    if (text.find("To: " + to + "\r\n") != std::string::npos &&
        std::regex_search(text, m,
                          std::regex("(/multiv4/multilogin/confirm\\.php\\?token=[0-9a-f]+)")))
      link = m[1];
  }
  return link;
}

class AbuseTest : public BackendTest {
 protected:
  std::vector<std::string> Flags() override {
    return {"--quiet",
            "--hash-queue",
            "100",
            "--connections-per-address",
            "200",
            "--limits",
            "guests=0,tables=0,signins=1000"};
  }

  Reply SignIn(const std::string& mail, const std::string& password,
               const std::string& regtoken = "") {
    return server->Script("login.php",
                          {{"login", mail}, {"password", password}, {"regtoken", regtoken}});
  }

  // An activated account and the device that signed in with it.
  Device Account(const std::string& mail, const std::string& password) {
    EXPECT_EQ(
        LoginOf(server->Script("accountregistration.php",
                               {{"login", mail}, {"password", password}, {"playername", "C"}}))
            .error,
        "1");
    EXPECT_EQ(DecideLink(*server, MailedLink(*server, mail)).status, 200);
    const auto login = LoginOf(SignIn(mail, password));
    EXPECT_EQ(login.error, "3");
    const auto free = LoginOf(server->Script(
        "loginfree.php",
        {{"netindex", login.netindex}, {"regtoken", login.regtoken}, {"netversion", "120"}}));
    return {free.netindex, free.regtoken, free.gametoken};
  }

  nf::Player Data(const Device& d) {
    return FromText<nf::Player>(
               server
                   ->Script("datagetscore.php", {{"scorename", "ninefleets_scores"},
                                                 {"data", ToText(d.AsPlayer(0, "x"))}})
                   .body)
        .value_or(nf::Player{});
  }
};

TEST_P(AbuseTest, ParallelGuessesAreCountedOneByOneAndTheOwnersDeviceStillSignsIn) {
  const std::string mail = "owner@example.org";
  const Device owner = Account(mail, "Right-Pass-1");
  std::vector<std::thread> guessers;
  std::atomic<int> refused{0};
  for (int i = 0; i < 60; ++i)
    guessers.emplace_back([&, i] {
      if (LoginOf(SignIn(mail, "guess-" + std::to_string(i))).error == "103") ++refused;
    });
  for (auto& t : guessers) t.join();
  EXPECT_EQ(refused.load(), 60);
  // Every guess counted, none lost to a parallel write; only the first five were checked.
  EXPECT_EQ(server->Query("SELECT fail_count FROM accounts WHERE login = '" + mail + "'"), "60");
  EXPECT_NE(server->Admin({"limits", "127.0.0.1"}).second.find("signins: 5 this hour"),
            std::string::npos)
      << server->Admin({"limits", "127.0.0.1"}).second;

  // Locked for a device without the account's token, even with the right password...
  EXPECT_EQ(LoginOf(SignIn(mail, "Right-Pass-1")).error, "103");
  // ...and a like on the account, which writes its row, does not lift the lock.
  const Device fan = SignInFree(*server);
  EXPECT_EQ(server
                ->Script("accountlike.php", {{"tonetindex", owner.netindex},
                                             {"netindex", fan.netindex},
                                             {"gametoken", fan.gametoken}})
                .status,
            200);
  EXPECT_EQ(LoginOf(SignIn(mail, "Right-Pass-1")).error, "103");
  // The owner's own device signs in all the same.
  EXPECT_EQ(LoginOf(SignIn(mail, "Right-Pass-1", owner.regtoken)).error, "3");
}

TEST_P(AbuseTest, SixtySimultaneousLikesCountSixty) {
  const Device star = SignInFree(*server);
  std::vector<Device> fans;
  for (int i = 0; i < 60; ++i) fans.push_back(SignInFree(*server));
  std::vector<std::thread> likes;
  for (const auto& fan : fans)
    likes.emplace_back([&] {
      EXPECT_EQ(server
                    ->Script("accountlike.php", {{"tonetindex", star.netindex},
                                                 {"netindex", fan.netindex},
                                                 {"gametoken", fan.gametoken}})
                    .status,
                200);
    });
  for (auto& t : likes) t.join();
  EXPECT_EQ(Data(star).netparameters->likerslistindex.size(), 60u);
}

TEST_P(AbuseTest, MailedLinksShowAPageOnGetAndActOnlyOnAPostOnce) {
  const std::string mail = "sailor@example.org";
  ASSERT_EQ(LoginOf(server->Script(
                        "accountregistration.php",
                        {{"login", mail}, {"password", "Sea-Wolf-7"}, {"playername", "Sailor"}}))
                .error,
            "1");
  const std::string link = MailedLink(*server, mail);
  ASSERT_FALSE(link.empty());
  // A mail scanner or a preview fetching the link changes nothing.
  for (int i = 0; i < 2; ++i) {
    const auto page = server->Get(link);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("method=\"post\""), std::string::npos);
  }
  EXPECT_EQ(LoginOf(SignIn(mail, "Sea-Wolf-7")).error, "103") << "registered by a GET";
  EXPECT_EQ(DecideLink(*server, link).status, 200);
  EXPECT_EQ(LoginOf(SignIn(mail, "Sea-Wolf-7")).error, "3");
  EXPECT_EQ(DecideLink(*server, link).status, 404) << "a link works once";
  EXPECT_EQ(server->Get(link).status, 404);

  // A reset says plainly that someone asked; refusing keeps the password and ends the link.
  ASSERT_EQ(
      LoginOf(server->Script("passworddrop.php", {{"password", "Stolen-Pw-9"}, {"login", mail}}))
          .error,
      "400");
  const std::string reset = MailedLink(*server, mail);
  const auto page = server->Get(reset);
  EXPECT_NE(page.body.find("Someone asked"), std::string::npos);
  EXPECT_NE(page.body.find("value=\"refuse\""), std::string::npos);
  EXPECT_EQ(LoginOf(SignIn(mail, "Stolen-Pw-9")).error, "103");
  EXPECT_EQ(DecideLink(*server, reset, "refuse").status, 200);
  EXPECT_EQ(DecideLink(*server, reset).status, 404);
  EXPECT_EQ(LoginOf(SignIn(mail, "Stolen-Pw-9")).error, "103");
  EXPECT_EQ(LoginOf(SignIn(mail, "Sea-Wolf-7")).error, "3");
  // Used links are gone from the database, not just marked.
  EXPECT_EQ(server->Query("SELECT COUNT(*) FROM mail_links"), "0");

  // Passwords are at least eight characters, also for a reset.
  EXPECT_EQ(LoginOf(server->Script("accountregistration.php",
                                   {{"login", "short@example.org"}, {"password", "Seven-7"}}))
                .error,
            "103");
  EXPECT_EQ(
      LoginOf(server->Script("passworddrop.php", {{"password", "Seven-7"}, {"login", mail}})).error,
      "401");
}

TEST_P(AbuseTest, ReplayedStateChangingRequestsAreRefusedAndPollsAreNot) {
  const Device a = SignInFree(*server), b = SignInFree(*server);
  const auto made = server->Script("gamemake.php",
                                   {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(a, 2))}});
  const std::string id = nlohmann::json::parse(made.body).value("dataconnect", "");
  ASSERT_EQ(
      nlohmann::json::parse(server
                                ->Script("gamejoin.php", {{"data", ToText(b.AsPlayer(0, "B"))},
                                                          {"anydata", ToText(*TestFleet(1))},
                                                          {"game_id", id}})
                                .body)
          .value("dataconnect", ""),
      "700");
  const auto send = [&](const std::string& path, const std::string& stamp, const Fields& fields) {
    Fields all = fields;
    all.insert(all.begin(), {"secret_code", kSecret});
    return server->Post(path + "?timestamp=" + stamp, FormBody(all)).status;
  };
  const Fields chat = {{"message", "Hello"},
                       {"tonetindex", b.netindex},
                       {"fromindex", a.netindex},
                       {"game_id", id},
                       {"gametoken", a.gametoken}};
  const Fields like = {
      {"tonetindex", b.netindex}, {"netindex", a.netindex}, {"gametoken", a.gametoken}};
  const Fields poll = {{"game_id", id}, {"regtoken", a.regtoken}, {"netindex", a.netindex}};
  const struct {
    const char* path;
    Fields fields;
    int again;
  } cases[] = {
      {"/multiv4/multigame/gamemessage.php", chat, 409},
      {"/multiv4/multilogin/accountlike.php", like, 409},
      {"/multiv4/multigame/gametable.php", poll, 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(send(c.path, "638712345678901234", c.fields), 200) << c.path;
    EXPECT_EQ(send(c.path, "638712345678901234", c.fields), c.again) << c.path << " replayed";
    EXPECT_EQ(send(c.path, "638712345678909999", c.fields), 200) << c.path << " sent anew";
  }
}

TEST_P(AbuseTest, OneWaitingTablePerPlayerAndTheLobbyListsTheNewestHundred) {
  const Device a = SignInFree(*server);
  const auto make = [&](const Device& d) {
    const auto r = server->Script("gamemake.php",
                                  {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(d, 2))}});
    return nlohmann::json::parse(r.body, nullptr, false).value("dataconnect", "");
  };
  const auto lobby = [&](const Device& d) {
    return nlohmann::json::parse(server
                                     ->Script("gamelist.php", {{"gamename", "ninefleets"},
                                                               {"regtoken", d.regtoken},
                                                               {"netindex", d.netindex}})
                                     .body)["netgameslist"];
  };
  const std::string first = make(a), second = make(a);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(server
                ->Script("gametable.php",
                         {{"game_id", first}, {"regtoken", a.regtoken}, {"netindex", a.netindex}})
                .body,
            "1002")
      << "the first waiting table closed when the second was made";
  ASSERT_EQ(lobby(a).size(), 1u);

  std::string newest;
  for (int i = 0; i < 104; ++i) newest = make(SignInFree(*server));
  const auto listed = lobby(a);
  ASSERT_EQ(listed.size(), 100u);
  EXPECT_EQ(listed.back()["gameTurn"]["netindex"], newest);
  for (const auto& t : listed)
    EXPECT_NE(t["gameTurn"]["netindex"], second) << "the oldest left out";
}

TEST_P(AbuseTest, OperatorSeesComplaintsRenamesBlocksAndDeletesAndEachActionIsLogged) {
  const Device rude = Account("rude@example.org", "Rude-Pass-1");
  const Device victim = SignInFree(*server);
  const auto made = server->Script(
      "gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(rude, 2))}});
  const std::string id = nlohmann::json::parse(made.body).value("dataconnect", "");
  server->Script("gamejoin.php", {{"data", ToText(victim.AsPlayer(0, "V"))},
                                  {"anydata", ToText(*TestFleet(1))},
                                  {"game_id", id}});
  ASSERT_EQ(server
                ->Script("gamemessage.php", {{"message", "You sail like a brick"},
                                             {"tonetindex", victim.netindex},
                                             {"fromindex", rude.netindex},
                                             {"game_id", id},
                                             {"gametoken", rude.gametoken}})
                .status,
            200);
  const auto social = [&](const char* script, const Device& from, const Device& to) {
    return server
        ->Script(script, {{"tonetindex", to.netindex},
                          {"netindex", from.netindex},
                          {"gametoken", from.gametoken}})
        .status;
  };
  ASSERT_EQ(social("accountsendclaim.php", victim, rude), 200);
  ASSERT_EQ(social("accountaddfriend.php", rude, victim), 200);

  const auto complaints = server->Admin({"complaints"});
  EXPECT_EQ(complaints.first, 0);
  EXPECT_NE(complaints.second.find("about #" + rude.netindex), std::string::npos)
      << complaints.second;
  EXPECT_NE(complaints.second.find("table " + id), std::string::npos) << complaints.second;
  EXPECT_NE(complaints.second.find("\"You sail like a brick\""), std::string::npos);

  EXPECT_EQ(server->Admin({"rename", rude.netindex, "Polite Pete"}).first, 0);
  EXPECT_EQ(Data(rude).dataplayer->playername, "Polite Pete");

  // Blocked: the right password answers as a wrong one, the device's tokens prove nothing.
  EXPECT_EQ(server->Admin({"block", rude.netindex}).first, 0);
  EXPECT_EQ(LoginOf(SignIn("rude@example.org", "Rude-Pass-1")).error, "103");
  EXPECT_EQ(LoginOf(SignIn("rude@example.org", "Rude-Pass-1", rude.regtoken)).error, "103");
  EXPECT_NE(LoginOf(server->Script("loginfree.php", {{"netindex", rude.netindex},
                                                     {"regtoken", rude.regtoken},
                                                     {"netversion", "120"}}))
                .netindex,
            rude.netindex);
  EXPECT_EQ(server->Admin({"unblock", rude.netindex}).first, 0);
  // Accepted again ("104": the password is right, the account is just seated at its table).
  EXPECT_EQ(LoginOf(SignIn("rude@example.org", "Rude-Pass-1")).error, "104");

  // Deleted with everything that names it: the complaint and its place in friends lists.
  EXPECT_EQ(server->Admin({"delete", victim.netindex}).first, 0);
  EXPECT_EQ(server->Admin({"complaints"}).second, "no complaints\n");
  EXPECT_EQ(server->Query("SELECT COUNT(*) FROM accounts WHERE netindex = " + victim.netindex),
            "0");
  EXPECT_EQ(server->Query("SELECT friends FROM accounts WHERE netindex = " + rude.netindex), "[]");

  EXPECT_EQ(server->Admin({"delete", "999999"}).first, 2);
  EXPECT_EQ(server->Admin({"frobnicate"}).first, 2);
  // Rename, block, unblock, delete.
  EXPECT_EQ(server->Query("SELECT COUNT(*) FROM admin_log"), "4");
}

TEST_P(AbuseTest, RetentionDeletesOldTablesExpiredLinksAndUnusedGuestsOnly) {
  const Device old_guest = SignInFree(*server), other_old = SignInFree(*server);
  const Device fresh_guest = SignInFree(*server);
  const Device member = Account("member@example.org", "Member-Pw-1");
  ASSERT_EQ(server
                ->Script("accountaddfriend.php", {{"tonetindex", old_guest.netindex},
                                                  {"netindex", member.netindex},
                                                  {"gametoken", member.gametoken}})
                .status,
            200);
  const auto made = server->Script(
      "gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(fresh_guest, 2))}});
  const std::string id = nlohmann::json::parse(made.body).value("dataconnect", "");
  server->Script(
      "gameclose.php",
      {{"netindex", fresh_guest.netindex}, {"game_id", id}, {"gametoken", fresh_guest.gametoken}});
  server->Script("accountregistration.php",
                 {{"login", "never@example.org"}, {"password", "Never-Pw-1"}});
  // Long ago: the closed table's last turn, the old guest's and the member's last sign-in, and
  // the unconfirmed link's expiry.
  server->Query("UPDATE games SET turn_started = 1");
  server->Query("UPDATE accounts SET seen = 1 WHERE netindex IN (" + old_guest.netindex + ", " +
                other_old.netindex + ", " + member.netindex + ")");
  server->Query("UPDATE mail_links SET expires = 1");
  const std::string expired = MailedLink(*server, "never@example.org");
  EXPECT_EQ(server->Get(expired).status, 404);
  EXPECT_EQ(DecideLink(*server, expired).status, 404) << "an expired link does nothing";

  EXPECT_EQ(server->Admin({"sweep"}).first, 0);
  const auto again = [&](const Device& d) {
    return LoginOf(server->Script(
                       "loginfree.php",
                       {{"netindex", d.netindex}, {"regtoken", d.regtoken}, {"netversion", "120"}}))
        .netindex;
  };
  EXPECT_EQ(server
                ->Script("gametable.php", {{"game_id", id},
                                           {"regtoken", fresh_guest.regtoken},
                                           {"netindex", fresh_guest.netindex}})
                .body,
            "1001");
  EXPECT_EQ(server->Query("SELECT COUNT(*) FROM mail_links"), "0");
  EXPECT_NE(again(old_guest), old_guest.netindex) << "an unused guest is gone";
  EXPECT_NE(again(other_old), other_old.netindex);
  EXPECT_EQ(server->Query("SELECT friends FROM accounts WHERE netindex = " + member.netindex), "[]")
      << "and so is its place in a friends list";
  EXPECT_EQ(again(fresh_guest), fresh_guest.netindex);
  EXPECT_EQ(again(member), member.netindex) << "accounts are not guests";
}

TEST_P(AbuseTest, OwnerDeletesHisAccountFromTheCabinetWithHisPassword) {
  const Device me = Account("leaving@example.org", "Leaving-Pw-1");
  const std::string token = me.netindex + "_" + me.gametoken;
  const auto page = server->Get("/multiv4/multilogin/cabinet.php?token=" + token + "&lang=1");
  ASSERT_EQ(page.status, 200);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page.body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  const std::string csrf = m[1];
  EXPECT_NE(page.body.find("value=\"delete\""), std::string::npos);
  const auto remove = [&](const std::string& password) {
    return server->Post(
        "/multiv4/multilogin/cabinet.php",
        FormBody({{"token", token}, {"csrf", csrf}, {"action", "delete"}, {"password", password}}));
  };
  EXPECT_EQ(remove("not-my-password").status, 400);
  EXPECT_EQ(LoginOf(SignIn("leaving@example.org", "Leaving-Pw-1", me.regtoken)).error, "3");
  const auto done = remove("Leaving-Pw-1");
  EXPECT_EQ(done.status, 200);
  EXPECT_NE(done.body.find("deleted"), std::string::npos);
  EXPECT_EQ(LoginOf(SignIn("leaving@example.org", "Leaving-Pw-1")).error, "103");
  EXPECT_EQ(server->Query("SELECT COUNT(*) FROM accounts WHERE login = 'leaving@example.org'"),
            "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, AbuseTest, AllBackends(), BackendName);

// A PROXY protocol v2 header naming an IPv4 client.
std::string ProxyHeader(const std::string& client) {
  std::string h("\r\n\r\n\0\r\nQUIT\n", 12);
  h += '\x21';  // version 2, PROXY
  h += '\x11';  // TCP over IPv4
  h += std::string("\0\x0c", 2);
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(client.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  h += static_cast<char>(a);
  h += static_cast<char>(b);
  h += static_cast<char>(c);
  h += static_cast<char>(d);
  h += std::string("\x7f\0\0\x01\x30\x39\x1f\x90", 8);  // to 127.0.0.1, ports 12345 and 8080
  return h;
}

// A free sign-in that makes a new guest, sent with `prefix` before it and `header` in it.
int NewGuest(const ServerProcess& server, const std::string& prefix, const std::string& header) {
  const std::string body = FormBody({{"secret_code", kSecret}, {"netversion", "120"}});
  RawConnection c(server.port());
  c.Send(prefix + "POST /multiv4/multilogin/loginfree.php?timestamp=1 HTTP/1.1\r\nHost: x\r\n" +
         header + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  const std::string answer = c.Receive(10);
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

TEST(ClientAddress, ForwardedAddressesCountOnlyFromTrustedProxies) {
  // Two new guests an hour per address.
  ServerProcess open(Backend{"sqlite"}, {"--quiet", "--limits", "guests=2"});
  ASSERT_TRUE(open.Start()) << open.Log();
  // From an untrusted peer the forwarded address is the attacker's to choose: it is ignored.
  EXPECT_EQ(NewGuest(open, "", "X-Forwarded-For: 10.0.0.1\r\n"), 200);
  EXPECT_EQ(NewGuest(open, "", "X-Forwarded-For: 10.0.0.2\r\n"), 200);
  EXPECT_EQ(NewGuest(open, "", "X-Forwarded-For: 10.0.0.3\r\n"), 429);
  EXPECT_NE(NewGuest(open, ProxyHeader("10.0.0.4"), ""), 200);

  ServerProcess behind(Backend{"sqlite"},
                       {"--quiet", "--limits", "guests=2", "--trusted-proxy", "127.0.0.1"});
  ASSERT_TRUE(behind.Start()) << behind.Log();
  const struct {
    const char* what;
    std::string prefix, header;
    int status;
  } cases[] = {
      {"first of 10.0.0.1", "", "X-Forwarded-For: 10.0.0.1\r\n", 200},
      {"second of 10.0.0.1, after a spoofed entry", "", "X-Forwarded-For: 6.6.6.6, 10.0.0.1\r\n",
       200},
      {"third of 10.0.0.1", "", "X-Forwarded-For: 10.0.0.1\r\n", 429},
      {"another client", "", "X-Forwarded-For: 10.0.0.2\r\n", 200},
      {"PROXY v2, first of 10.0.0.5", ProxyHeader("10.0.0.5"), "", 200},
      {"PROXY v2, second of 10.0.0.5", ProxyHeader("10.0.0.5"), "", 200},
      {"PROXY v2, third of 10.0.0.5", ProxyHeader("10.0.0.5"), "X-Forwarded-For: 10.9.9.9\r\n",
       429},
  };
  for (const auto& c : cases) EXPECT_EQ(NewGuest(behind, c.prefix, c.header), c.status) << c.what;
  EXPECT_NE(behind.Admin({"--limits", "guests=2", "limits", "10.0.0.1"})
                .second.find("guests: 3 this hour, limit 2 (reached)"),
            std::string::npos)
      << behind.Admin({"--limits", "guests=2", "limits", "10.0.0.1"}).second;
}

TEST(ClientAddress, TablesFromOneAddressAreLimited) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--limits", "tables=3"});
  ASSERT_TRUE(server.Start()) << server.Log();
  int made = 0, refused = 0;
  for (int i = 0; i < 5; ++i) {
    const Device d = SignInFree(server);
    const auto r = server.Script("gamemake.php",
                                 {{"gamename", "ninefleets"}, {"data", ToText(NewMatch(d, 2))}});
    r.status == 200 ? ++made : r.status == 429 ? ++refused : 0;
  }
  EXPECT_EQ(made, 3);
  EXPECT_EQ(refused, 2);
}

TEST(Secrets, PasswordsOnTheCommandLineAreRefused) {
  const struct {
    const char* what;
    std::vector<std::string> flags;
  } cases[] = {
      {"database", {"--database", "postgresql://user:hunter22@db.example.org/fleets"}},
      {"database parameter", {"--database", "postgresql://user@db.example.org/fleets?password=x"}},
      {"smtp", {"--smtp", "smtps://user:hunter22@mail.example.org"}},
  };
  for (const auto& c : cases) {
    ServerProcess server(Backend{"sqlite"}, c.flags);
    EXPECT_FALSE(server.Start()) << c.what;
    EXPECT_NE(server.Log().find("password-file"), std::string::npos) << c.what << server.Log();
  }
}

}  // namespace
}  // namespace nftest
