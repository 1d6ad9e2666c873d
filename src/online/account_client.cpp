// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/account_client.h"

#include <algorithm>
#include <regex>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "core/online_name.h"
#include "online/kept_guest.h"
#include "online/rejoin_client.h"
#include "online/running_match.h"
#include "online/score_client.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace nf {

namespace {

// Registration and a dropped password both answer with a text the player is shown as it came.
void PostShowingReply(RequestPump& pump, const std::string& script, platform::FormFields form) {
  pump.StartNetActionRequestData<NetDataLogin>(
      pump.host + script, std::move(form),
      [](std::optional<NetDataLogin> reply) {
        if (reply) NetEvents::Message.Raise(reply->error);
      },
      NetEvents::Ignore(), true, false);
}

}  // namespace

void AccountClient::ActionTryEnter() {
  auto& store = platform::Services::Store();
  auto& cfg = s_.coreConfigController;
  auto& config = cfg.configSystem;
  // A login and password left by another part of the application are taken over once.
  const std::string login = store.GetString("enterlogin", "0");
  const std::string password = store.GetString("enterpassword", "0");
  if (login != "0" && password != "0") {
    config.login = login;
    config.password = password;
    cfg.ConfigSave();
    store.SetString("enterlogin", "0");
    store.SetString("enterpassword", "0");
    store.Save();
  }

  // Without a login and password there is no account to sign in to: the server would refuse the
  // empty login, and its refusal would only send the device on to its guest. It goes there now.
  if (config.login.empty() || config.password.empty()) {
    // A guest whose free sign-in is under way already (a match closed just before the screen
    // opened) waits for it: a second one at once could reach the server first, and the device
    // would keep the token the first one then replaced.
    if (!FreeSignInUnderWay() || s_.Local().netparameters->activation == 2) ButtonLogout();
    return;
  }

  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("login", config.login);
  form.emplace_back("password", config.password);
  form.emplace_back("regtoken", config.regtoken);
  // The token of this device's sign-in: a seat it holds is not "in a game elsewhere". After a
  // restart the device holds none but that of the match it may return to.
  const std::string& token = s_.Local().netdatalogin->gametoken;
  form.emplace_back("gametoken", token.empty() ? RejoinClient::StoredSeatToken() : token);
  pump.StartNetActionRequestData<NetDataLogin>(
      pump.host + NetScripts::urllogin, std::move(form),
      [this, alive = s_.Guard()](std::optional<NetDataLogin> reply) {
        if (!alive || !reply) return;
        if (reply->error == "3") {
          auto& login = *s_.Local().netdatalogin;
          login.netindex = reply->netindex;
          login.regtoken = reply->regtoken;
          // The server keeps digests only: the token it returns is the one to keep.
          s_.coreConfigController.configSystem.regtoken = reply->regtoken;
          s_.coreConfigController.ConfigSave();
          ActionTryLoginFree();
        } else if (reply->error == "103" || reply->error == "104") {
          ButtonLogout();
        }
        NetEvents::Message.Raise(reply->error);
      },
      NetEvents::ToMessages(), true, true);
}

void AccountClient::ActionTryLoginFree() {
  s_.StopTiks();
  s_.game_id = "-1";
  s_.seattoken.clear();
  NetEvents::Message.Raise("reg_NO");

  auto& pump = s_.pump;
  auto& player = s_.Local();
  // Without an account the device signs in as its own guest again: a guest whose match is still
  // stored as the player who holds its seat, else as the guest it kept from its last sign-in.
  // Only a device that never had one (or whose guest the server no longer knows) gets a new one.
  if (player.netdatalogin->netindex.empty()) {
    if (const auto guest = RejoinClient::StoredGuest()) {
      player.netdatalogin->netindex = guest->match.netindex;
      player.netdatalogin->regtoken = guest->regtoken;
    } else if (const auto kept = KeptGuestStore::Load()) {
      player.netdatalogin->netindex = kept->netindex;
      player.netdatalogin->regtoken = kept->regtoken;
    }
  }
  auto form = pump.Form();
  form.emplace_back("netindex", player.netdatalogin->netindex);
  form.emplace_back("regtoken", player.netdatalogin->regtoken);
  form.emplace_back("gametoken", player.netdatalogin->gametoken);
  form.emplace_back("netversion", pump.netversion);
  form.emplace_back("gamename", pump.gamename);
  // The device model: a new guest is named after it (and his number) by the server.
  const std::string model = CheckOnlyAlphaNumericString(platform::Services::Device().ModelName());
  form.emplace_back("playername", model);

  player.Prepare();
  player.dataplayer->playername = model;
  player.dataplayer->playertype = PlayerType::Online;

  freeSignIn_ = true;
  freeSignInStops_ = pump.stops();
  pump.StartNetActionRequestData<NetDataLogin>(
      pump.host + NetScripts::urlloginfree, std::move(form),
      [this, alive = s_.Guard()](std::optional<NetDataLogin> reply) {
        if (!alive) return;
        freeSignIn_ = reply && reply->error == "2";
        if (!reply) return;
        if (reply->error == "2") {
          auto& login = *s_.Local().netdatalogin;
          login.netindex = reply->netindex;
          login.regtoken = reply->regtoken;
          login.gametoken = reply->gametoken;
          scores_.ButtonGetData([this, alive](std::optional<Player> data) {
            if (!alive) return;
            freeSignIn_ = false;
            if (data) OnFreeLoginData(*data);
          });
        }
        NetEvents::Message.Raise(reply->error);
      },
      NetEvents::ToMessages(), true, true);
}

bool AccountClient::FreeSignInUnderWay() const {
  return freeSignIn_ && freeSignInStops_ == s_.pump.stops();
}

void AccountClient::OnFreeLoginData(const Player& data) {
  auto& player = s_.Local();
  player.netparameters = data.netparameters;
  player.datatopscore = data.datatopscore;
  player.dataplayer->playername = data.dataplayer->playername;
  // A guest's identity is kept for the next sign-in; an account's token is kept apart already.
  if (player.netparameters->activation != 2)
    KeptGuestStore::Save({player.netdatalogin->netindex, player.netdatalogin->regtoken});
  // Polling is on before the code goes out, so a screen that is not open may turn it off again.
  s_.pump.polls().SetList(true);
  NetEvents::Message.Raise("reg_" + std::to_string(player.netparameters->activation));
}

void AccountClient::ButtonLogout() {
  auto& config = s_.coreConfigController.configSystem;
  config.login.clear();
  config.password.clear();
  s_.coreConfigController.ConfigSave();
  auto& login = *s_.Local().netdatalogin;
  login.netindex.clear();
  login.gametoken.clear();
  login.regtoken.clear();
  s_.Local().netparameters->activation = 0;
  s_.game_id = "-1";
  ActionTryLoginFree();
}

std::string AccountClient::RegistrationName(const std::string& online,
                                            const std::vector<std::string>& typed) {
  // The first local player is the device's owner; an entry nobody typed holds the editor's
  // stand-in "№" and its number (dots in front where stand-ins repeated).
  if (!typed.empty()) {
    const std::string& own = typed.front();
    const std::string bare = own.substr(std::min(own.find_first_not_of('.'), own.size()));
    const std::string sign = "№";
    const bool standin = bare.rfind(sign, 0) == 0 && bare.size() > sign.size() &&
                         bare.find_first_not_of("0123456789", sign.size()) == std::string::npos;
    if (!own.empty() && !standin) return own;
  }
  return online;
}

void AccountClient::ActionTryRegistration() {
  const auto& config = s_.coreConfigController.configSystem;
  auto& pump = s_.pump;
  const std::string name = RegistrationName(s_.Local().dataplayer->playername, config.playernames);
  // The server would refuse a name that cleans down to nothing: the player is told here instead,
  // and nothing is sent. (With no name at all the account is named at its first sign-in.)
  if (!name.empty() && OnlineName(name).empty()) {
    NetEvents::Message.Raise(kNameRefused);
    return;
  }
  auto form = pump.Form();
  form.emplace_back("login", config.login);
  form.emplace_back("password", config.password);
  form.emplace_back("playername", name);
  PostShowingReply(pump, NetScripts::urlregistration, std::move(form));
}

void AccountClient::ActionDropPassword() {
  const auto& config = s_.coreConfigController.configSystem;
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("password", config.password);
  form.emplace_back("login", config.login);
  PostShowingReply(pump, NetScripts::urldroppassword, std::move(form));
}

void AccountClient::ButtonOpenCabinetOnline() {
  const auto& login = *s_.Local().netdatalogin;
  OpenPage(s_.pump.host + NetScripts::urlcabinet + "?token=" + login.netindex + "_" +
           login.gametoken +
           "&lang=" + std::to_string(s_.coreConfigController.configSystem.systemlanguage));
  NetEvents::Message.Raise("5");
}

void AccountClient::ButtonLoginClose() {
  const auto& state = s_.coreController.gameState;
  if (!state || !state->gameSettings || state->gameSettings->indexgametype != GameType::Net) return;
  // Quitting leaves the match: there is nothing to return to.
  RunningMatchStore::Clear();
  auto form = s_.pump.Form();
  form.emplace_back("netindex", s_.Local().netdatalogin->netindex);
  form.emplace_back("game_id", s_.game_id);
  form.emplace_back("gametoken", s_.Local().netdatalogin->gametoken);
  s_.pump.SendWithoutWaiting(s_.pump.host + NetScripts::urlloginclose, std::move(form));
}

void AccountClient::Social(const std::string& url, const std::string& tonetindex) {
  auto form = s_.pump.Form();
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("netindex", s_.Local().netdatalogin->netindex);
  form.emplace_back("gametoken", s_.Local().netdatalogin->gametoken);
  s_.pump.WebRequestPostDataShot(s_.pump.host + url, std::move(form));
}

void AccountClient::ActionSendAddFriend(const std::string& tonetindex) {
  Social(NetScripts::urlsendaddfriend, tonetindex);
}

void AccountClient::ActionSendLike(const std::string& tonetindex) {
  Social(NetScripts::urlsendlike, tonetindex);
}

void AccountClient::ActionSendClaim(const std::string& tonetindex) {
  Social(NetScripts::urlsendclaim, tonetindex);
}

bool AccountClient::CheckEmail(const std::string& text) {
  // Not anchored and case-sensitive; its dots match any character.
  static const std::regex pattern(
      "[a-z0-9!#$%&;'*+/=?^_`{|}~-]+(?:.[a-z0-9!#$%&;'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*["
      "a-z0-9])?.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
  return std::regex_search(text, pattern);
}

std::string AccountClient::CheckOnlyAlphaNumericString(const std::string& text) {
  // Walks UTF-8 characters: the first twenty are kept, then only Latin letters, the Russian
  // letters а-я and А-Я (no ё) and digits stay.
  std::string out;
  std::size_t i = 0;
  int count = 0;
  while (i < text.size() && count < 20) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 1;
    if (i + len > text.size()) len = text.size() - i;
    ++count;
    if (len == 1) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        out += static_cast<char>(c);
    } else if (len == 2) {
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      if (code >= 0x410 && code <= 0x44F) out.append(text, i, 2);
    }
    i += len;
  }
  return out;
}

void AccountClient::OpenPage(const std::string& url) {
  if (url.empty()) return;
  platform::Services::Browser().Open(url);
}

void AccountClient::ButtonStandartEULA() {
  const auto& s = platform::Services::Settings();
  const int lang = s_.coreConfigController.configSystem.systemlanguage == 0 ? 0 : 1;
  if (s.HasLicence(lang)) OpenPage(s.Licence(lang));
}

void AccountClient::ButtonPrivacyPolice() {
  const auto& s = platform::Services::Settings();
  const int lang = s_.coreConfigController.configSystem.systemlanguage == 0 ? 0 : 1;
  if (s.HasPrivacy(lang)) OpenPage(s.Privacy(lang));
}

void AccountClient::ButtonSite() {
  const auto& s = platform::Services::Settings();
  if (s.HasSite()) OpenPage(s.Site());
}

void AccountClient::ButtonDetail() {
  const auto& s = platform::Services::Settings();
  if (s.HasInformation()) OpenPage(s.Information());
}

}  // namespace nf
