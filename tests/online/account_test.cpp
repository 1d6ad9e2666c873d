// SPDX-License-Identifier: GPL-3.0-or-later
// An account through the client against the real server: registered, confirmed by the mail's
// link, signed in through the hand-off keys, its token kept in the protected storage, its figures
// sent and read back in the best-players table, and logged out again.
#include <gtest/gtest.h>

#include "online/account_client.h"
#include "online/kept_guest.h"
#include "online/online_fixture.h"
#include "platform/services.h"

namespace nftest {
namespace {

class Account : public OnlineTest {
 protected:
  // The online best players of field size 10 once they list someone.
  std::optional<nf::BestPlayers> BestOfTen(OnlineDevice& d, double seconds = 20) {
    std::optional<nf::BestPlayers> best;
    RunUntil(
        [&] {
          if (best && !best->players.empty()) return true;
          best.reset();
          Within(d, [&] {
            d.net->GetOnlineScore([&](std::optional<nf::BestPlayers> b) { best = b; }, 10);
          });
          RunUntil([&] { return best.has_value(); }, 2);
          return best && !best->players.empty();
        },
        seconds);
    return best;
  }
};

TEST_F(Account, RegisterConfirmSignInSendFiguresAndLogOut) {
  StartServer();
  auto& d = AddDevice("sailor");
  auto& configs = nf::CoreConfigController::CoreBuild();
  configs.configSystem.login = "sailor@example.org";
  configs.configSystem.password = "Sea-Wolf-7";
  Within(d, [&] { d.net->ActionTryRegistration(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1"); }));
  const std::string link = ConfirmLink(*server);
  ASSERT_FALSE(link.empty()) << "no confirmation mail";
  ASSERT_EQ(Confirm(*server, link), 200);

  // Another part of the application left the login in the hand-off keys.
  configs.configSystem.login.clear();
  configs.configSystem.password.clear();
  auto& store = platform::Services::Store();
  store.SetString("enterlogin", "sailor@example.org");
  store.SetString("enterpassword", "Sea-Wolf-7");
  d.messages.clear();
  Within(d, [&] { d.net->ActionTryEnter(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_2"); })) << server->Log();
  EXPECT_TRUE(d.Saw("3"));
  EXPECT_EQ(store.GetString("enterlogin"), "0");
  EXPECT_EQ(store.GetString("enterpassword"), "0");
  EXPECT_EQ(configs.configSystem.login, "sailor@example.org");
  // The account's token and password live in the protected storage only.
  const auto& login = *d.localplayer->netdatalogin;
  EXPECT_EQ(platform::Services::Credentials().Get("regtoken"), login.regtoken);
  EXPECT_EQ(platform::Services::Credentials().Get("password"), std::string("Sea-Wolf-7"));
  EXPECT_EQ(store.GetString("configsystem").find("Sea-Wolf-7"), std::string::npos);
  EXPECT_EQ(store.GetString("configsystem").find(login.regtoken), std::string::npos);

  // Only the first entry of the match's field size is sent.
  auto player = platform::json::DeepCopy(*d.localplayer);
  nf::DataTopScore::Data other, first, second;
  other.field = 12;
  other.exp = 5;
  first.field = 10;
  first.exp = 40;
  first.win = 2;
  second.field = 10;
  second.exp = 99;
  player.datatopscore->datalist = {other, first, second};
  Within(d, [&] { d.net->SendScore(player, 10); });
  std::optional<nf::BestPlayers> best;
  ASSERT_TRUE(RunUntil([&] {
    if (best && !best->players.empty()) return true;
    Within(d,
           [&] { d.net->GetOnlineScore([&](std::optional<nf::BestPlayers> b) { best = b; }, 10); });
    RunUntil([&] { return best.has_value(); }, 2);
    return best && !best->players.empty();
  }));
  const auto& row = *best->players.front();
  EXPECT_EQ(row.netdatalogin->netindex, login.netindex);
  ASSERT_FALSE(row.datatopscore->datalist.empty());
  EXPECT_EQ(row.datatopscore->datalist.front().exp, 40);
  EXPECT_EQ(row.datatopscore->datalist.front().win, 2);
  EXPECT_TRUE(row.netdatalogin->gametoken.empty()) << "no token leaves the server in a table";

  // A guest sends no figures.
  auto guest = player;
  guest.netparameters->activation = 0;
  guest.datatopscore->datalist = {second};
  // (A score request of the loop above may still be in flight: count only what this call adds.)
  const auto pending = d.net->http().Pending();
  Within(d, [&] { d.net->SendScore(guest, 10); });
  EXPECT_EQ(d.net->http().Pending(), pending);

  // Logging out forgets the account and signs in as a guest.
  d.messages.clear();
  Within(d, [&] { d.net->ButtonLogout(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); }));
  EXPECT_TRUE(configs.configSystem.login.empty());
  EXPECT_TRUE(configs.configSystem.password.empty());
}

TEST_F(Account, TheFiguresOfAnEndedMatchReachAServerThatWasBrieflyAway) {
  StartServer();
  auto& d = AddDevice("returning");
  SignInAccount(d, "returning@example.org", "Sea-Wolf-8");
  if (HasFatalFailure()) return;
  auto player = platform::json::DeepCopy(*d.localplayer);
  nf::DataTopScore::Data figures;
  figures.field = 10;
  figures.exp = 55;
  player.datatopscore->datalist = {figures};

  server->KeepPort();
  server->Stop();
  // The end of a match: the figures go out, then the polls stop and the sign-in starts again.
  bool answered = false;
  Within(d, [&] {
    d.net->SendScore(player, 10, [&] { answered = true; });
    d.net->StopTiks();
    d.net->ActionTryLoginFree();
  });
  RunUntil([] { return false; }, 1.0);
  EXPECT_FALSE(answered) << "nobody answered yet";
  ASSERT_TRUE(server->Start()) << server->Log();
  const auto best = BestOfTen(d);
  ASSERT_TRUE(best && !best->players.empty()) << "the figures never arrived";
  EXPECT_EQ(best->players.front()->datatopscore->datalist.front().exp, 55);
  EXPECT_TRUE(answered);
}

// An account registered from a guest takes the name the player typed for himself in the game,
// not the one the server made up for the guest; a player who typed none keeps his guest's name.
TEST_F(Account, AnAccountRegisteredFromAGuestTakesTheNameThePlayerTyped) {
  StartServer();
  auto& d = AddDevice("namer");
  auto& configs = nf::CoreConfigController::CoreBuild();
  const struct {
    const char* login;
    const char* typed;  // the first local player's name
    bool taken;
  } cases[] = {
      {"named@example.org", "Admiral Nelson", true},
      {"unnamed@example.org", "№1", false},  // the name editor's stand-in
  };
  for (const auto& c : cases) {
    d.messages.clear();
    Within(d, [&] { d.net->ActionTryEnter(); });
    ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); })) << server->Log();
    const std::string guestName = d.localplayer->dataplayer->playername;
    ASSERT_FALSE(guestName.empty());
    configs.configSystem.playernames = {c.typed, "Friend"};
    SignInAccount(d, c.login, "Sea-Wolf-10");
    if (HasFatalFailure()) return;
    EXPECT_EQ(d.localplayer->dataplayer->playername, c.taken ? c.typed : guestName) << c.login;
    d.messages.clear();
    Within(d, [&] { d.net->ButtonLogout(); });
    ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_0"); })) << server->Log();
  }
  // Stand-ins made unique by dots are no names either; a name that only starts like one is.
  EXPECT_EQ(nf::AccountClient::RegistrationName("Guest7", {".№1"}), "Guest7");
  EXPECT_EQ(nf::AccountClient::RegistrationName("Guest7", {}), "Guest7");
  EXPECT_EQ(nf::AccountClient::RegistrationName("Guest7", {"№1 Sailor"}), "№1 Sailor");
}

// A device without an account signs in as its own guest each time the online screen opens, after
// a restart and after an account signs out: one guest for the device, so the server's limit of
// new guests per address is never reached by opening the screen. Another device is another
// guest, and a kept guest the server does not know gives way to a new one.
TEST_F(Account, ADeviceSignsInAsItsOwnGuestAgainAndAgain) {
  StartServer({"--limits", "guests=3"});
  const auto openOnline = [&](OnlineDevice& d) {
    d.messages.clear();
    Within(d, [&] { d.net->ActionTryEnter(); });  // what opening the online screen does
    return RunUntil([&] { return d.Saw("reg_0"); });
  };
  auto& d = AddDevice("guest");
  ASSERT_TRUE(openOnline(d)) << server->Log();
  const std::string guest = d.localplayer->netdatalogin->netindex;
  const std::string name = d.localplayer->dataplayer->playername;
  ASSERT_FALSE(guest.empty());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(openOnline(d)) << "opening " << i << "\n" << server->Log();
    EXPECT_EQ(d.localplayer->netdatalogin->netindex, guest);
  }
  // The token that proves him is kept in the protected storage only.
  const std::string token = d.localplayer->netdatalogin->regtoken;
  EXPECT_EQ(d.storage->credentials.Get(nf::KeptGuestStore::credentialregtoken), token);
  EXPECT_EQ(d.storage->store.GetString(nf::KeptGuestStore::storekey), guest);
  EXPECT_EQ(d.storage->store.GetString("configsystem").find(token), std::string::npos);

  // The game started again on the device: the same guest, with his name.
  Within(d, [&] { d.app.reset(); });
  auto& again = AddDevice("restarted", "", d.storage);
  ASSERT_TRUE(openOnline(again)) << server->Log();
  EXPECT_EQ(again.localplayer->netdatalogin->netindex, guest);
  EXPECT_EQ(again.localplayer->dataplayer->playername, name);

  // An account signed in and out again: the device is its guest once more.
  SignInAccount(again, "guest-owner@example.org", "Sea-Wolf-9");
  if (HasFatalFailure()) return;
  EXPECT_NE(again.localplayer->netdatalogin->netindex, guest);
  again.messages.clear();
  Within(again, [&] { again.net->ButtonLogout(); });
  ASSERT_TRUE(RunUntil([&] { return again.Saw("reg_0"); })) << server->Log();
  EXPECT_EQ(again.localplayer->netdatalogin->netindex, guest);

  // Another device is another guest.
  auto& other = AddDevice("other");
  ASSERT_TRUE(openOnline(other)) << server->Log();
  const std::string second = other.localplayer->netdatalogin->netindex;
  EXPECT_NE(second, guest);

  // A kept token the server does not know (forged, or its guest swept away): a new guest, kept
  // from then on in place of the old one.
  other.storage->credentials.Set(nf::KeptGuestStore::credentialregtoken, "forged-token");
  ASSERT_TRUE(openOnline(other)) << server->Log();
  const std::string third = other.localplayer->netdatalogin->netindex;
  EXPECT_NE(third, second);
  EXPECT_NE(third, guest);
  EXPECT_EQ(other.storage->store.GetString(nf::KeptGuestStore::storekey), third);
}

}  // namespace
}  // namespace nftest
