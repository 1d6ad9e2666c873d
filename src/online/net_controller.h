// SPDX-License-Identifier: GPL-3.0-or-later
// NetController: the client of the game server, as one component of the main scene. It owns the
// request pump (time-stamped form posts with the shared request secret, the failure budget, the
// result codes, avatars and the once-a-second poll clock) and the account, lobby, match and score
// clients built over it, and offers their calls under one name. All of it runs on the main
// thread: transfers are moved on by the frame loop and awaited by routines of this component.
//
// Without a server address, a request secret or a game name, online play is off: nothing is sent
// and DisabledMessage says which setting is missing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/sprite.h"
#include "flow/net_bridge.h"
#include "online/account_client.h"
#include "online/lobby_client.h"
#include "online/match_client.h"
#include "online/net_records.h"
#include "online/net_session.h"
#include "online/rejoin_client.h"
#include "online/request_pump.h"
#include "online/score_client.h"
#include "online/watch_client.h"
#include "platform/http_client.h"
#include "rules/score_records.h"

namespace platform {
class Settings;
}

namespace nf {

class CoreConfigController;
class CoreController;

class NetController : public engine::Component, public NetBridge, public NetScripts {
 public:
  using Codes = RequestPump::Codes;
  template <class T>
  using Reply = RequestPump::Reply<T>;
  using PictureReply = RequestPump::PictureReply;

  NetController();
  ~NetController() override;

  // The running client, set when it wakes.
  static inline NetController* instant = nullptr;

  // A lobby reply arrived.
  static inline engine::Event<const NetGameLobby&>& NetActionLobby = NetEvents::Lobby;
  // A table reply arrived.
  static inline engine::Event<const GameState&>& NetActionOnTable = NetEvents::OnTable;
  // A result code, an account code or a screen command.
  static inline engine::Event<const std::string&>& NetActionMessage = NetEvents::Message;

  CoreController& coreController;
  CoreConfigController& coreConfigController;

  // Takes the server address, the secret and the names from `settings`.
  void Configure(const platform::Settings& settings) { pump_.Configure(settings); }
  bool Available() const { return pump_.Available(); }
  std::string DisabledMessage() const { return pump_.DisabledMessage(); }

  // --- the state the screens and the match read

  const std::string& game_id() const { return session_.game_id; }
  bool repeatTikList() const { return pump_.polls().List(); }
  bool repeatTikOntable() const { return pump_.polls().Table(); }
  int maxsendcount() const { return pump_.maxsendcount(); }
  SenderCounter& senderCounter() { return session_.senderCounter; }
  const LastLog& lastlog() const { return pump_.lastlog(); }
  // Lobby polling off (a screen that is not open does not want it).
  void StopListPolling() { pump_.polls().SetList(false); }

  // --- the parts

  RequestPump& pump() { return pump_; }
  NetSession& session() { return session_; }
  AccountClient& accounts() { return accounts_; }
  LobbyClient& lobby() { return lobby_; }
  MatchClient& match() { return match_; }
  ScoreClient& scores() { return scores_; }
  RejoinClient& rejoin() { return rejoin_; }
  WatchClient& watch() { return watch_; }

  // --- the request machinery

  void WebRequestPostDataShot(const std::string& url, platform::FormFields formFields) {
    pump_.WebRequestPostDataShot(url, std::move(formFields));
  }
  void GetNetTexture2D(const std::string& index, PictureReply response, int tries = 0) {
    pump_.GetNetTexture2D(index, std::move(response), tries);
  }
  std::string AvatarUrl(const std::string& index) const { return pump_.AvatarUrl(index); }
  // Stops both polls and every routine of the client; replies still under way are never handled.
  void StopTiks() override { session_.StopTiks(); }
  // Table polling off, lobby polling on.
  void SwapTicksToList();

  // --- accounts

  void ActionTryEnter() { accounts_.ActionTryEnter(); }
  void ActionTryLoginFree() { accounts_.ActionTryLoginFree(); }
  void ButtonLogout() { accounts_.ButtonLogout(); }
  void ActionTryRegistration() { accounts_.ActionTryRegistration(); }
  void ActionDropPassword() { accounts_.ActionDropPassword(); }
  void ButtonOpenCabinetOnline() { accounts_.ButtonOpenCabinetOnline(); }
  void ButtonLoginClose() { accounts_.ButtonLoginClose(); }
  void ActionSendAddFriend(const std::string& to) { accounts_.ActionSendAddFriend(to); }
  void ActionSendLike(const std::string& to) { accounts_.ActionSendLike(to); }
  void ActionSendClaim(const std::string& to) { accounts_.ActionSendClaim(to); }
  static bool CheckEmail(const std::string& text) { return AccountClient::CheckEmail(text); }
  static std::string CheckOnlyAlphaNumericString(const std::string& text) {
    return AccountClient::CheckOnlyAlphaNumericString(text);
  }

  // --- the maker's pages in the browser (nothing when the page is not set)

  void ButtonStandartEULA() { accounts_.ButtonStandartEULA(); }
  void ButtonPrivacyPolice() { accounts_.ButtonPrivacyPolice(); }
  void ButtonSite() { accounts_.ButtonSite(); }
  void ButtonDetail() { accounts_.ButtonDetail(); }

  // --- lobby

  void TikList() { lobby_.TikList(); }
  void ButtonGameMake() override { lobby_.ButtonGameMake(); }
  void ButtonGameJoin(const std::string& join_id) { lobby_.ButtonGameJoin(join_id); }

  // --- the match

  void TikOntable() { match_.TikOntable(); }
  void Turn() override { match_.Turn(); }
  void Turn(const GameState& posted) override { match_.Turn(posted); }
  void ActionSendChat(const std::string& message, const std::string& tonetindex) {
    match_.ActionSendChat(message, tonetindex);
  }
  void ButtonCloseGame() override { match_.ButtonCloseGame(); }

  // --- returning to a match after a crash or a lost connection

  void RememberRunningMatch() override { rejoin_.Remember(); }
  void ForgetRunningMatch() override { rejoin_.Forget(); }

  // --- scores

  void ButtonGetData(Reply<Player> response) { scores_.ButtonGetData(std::move(response)); }
  void SendScore(std::function<void()> answered) override {
    scores_.SendScore(std::move(answered));
  }
  void SendScore(const Player& player, int fieldsize, std::function<void()> answered = {}) {
    scores_.SendScore(player, fieldsize, std::move(answered));
  }
  void GetOnlineScore(Reply<BestPlayers> response, int fieldsize) {
    scores_.GetOnlineScore(std::move(response), fieldsize);
  }

  // --- frame loop and quitting

  // Moves the transfers on; the component's Update calls it every frame.
  void Pump() { pump_.Pump(); }
  // The application quits: signs off and gives the last requests a moment to leave.
  void OnApplicationQuit();
  platform::HttpClient& http() { return pump_.http(); }

 protected:
  void Awake() override;
  // A match kept from the last run is asked about at once: the sign-in brings the offer.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RequestPump pump_;
  NetSession session_;
  ScoreClient scores_;
  AccountClient accounts_;
  LobbyClient lobby_;
  MatchClient match_;
  RejoinClient rejoin_;
  WatchClient watch_;
};

}  // namespace nf
