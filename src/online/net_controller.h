// NetController: the client of the game server. It builds the script addresses once, sends every
// request as a form POST with the time stamp and the shared request secret, turns a reply into the
// expected record, counts failed exchanges (the failure budget shared by every request), reports
// every outcome as a short text code through NetActionMessage, polls the lobby or the current
// table once a second, and downloads avatars. All of it runs on the main thread: transfers are
// moved on by the frame loop and awaited by routines of this component.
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
#include "online/net_records.h"
#include "platform/http_client.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "rules/score_records.h"

namespace platform {
class Settings;
}

namespace nf {

class CoreConfigController;
class CoreController;

// Requests with the "?timestamp=" suffix every server script expects.
class StampedRequests {
 public:
  // The local date and time as 100-nanosecond ticks since 1 January of year 1.
  static std::string Ticks();
  static platform::HttpRequest PostWithTimestamp(const std::string& url,
                                                 platform::FormFields formData);
  static platform::HttpRequest GetWithTimestamp(const std::string& url);
  static platform::HttpRequest TextureWithTimestamp(const std::string& url);
};

class NetController : public engine::Component, public NetBridge {
 public:
  using Codes = std::function<void(const std::string&)>;
  template <class T>
  using Reply = std::function<void(std::optional<T>)>;
  using PictureReply = std::function<void(std::shared_ptr<engine::Picture>)>;

  NetController();
  ~NetController() override;

  static constexpr const char* dirlogin = "multiv4/multilogin";
  static constexpr const char* dirgame = "multiv4/multigame";
  // The running client, set when it wakes.
  static inline NetController* instant = nullptr;

  // A lobby reply arrived.
  static inline engine::Event<const NetGameLobby&> NetActionLobby;
  // A table reply arrived.
  static inline engine::Event<const GameState&> NetActionOnTable;
  // A result code, an account code or a screen command.
  static inline engine::Event<const std::string&> NetActionMessage;

  CoreController& coreController;
  CoreConfigController& coreConfigController;

  // Settings (read from the platform's settings when the component wakes).
  std::string host;  // without a trailing "/"
  std::string gamename = "???";
  std::string scorename = "???";
  platform::Secret secret_code;
  std::string netversion = "0";

  std::string game_id = "-1";  // "-1": in no online game
  bool repeatTikList = false;
  bool repeatTikOntable = false;
  bool runrepeat = true;
  int nextUpdate = 1;
  int maxsend = 10;
  int maxsendcount = 0;
  SenderCounter senderCounter;
  LastLog lastlog;

  std::string urllogin, urlloginfree, urldroppassword, urlregistration, urlsendclaim,
      urlsendaddfriend, urlsendlike, urlcabinet, urlloginclose, urldatagetscore, urldatasendscore,
      urldatagetopscore, urlgamemake, urlgamejoin, urlgamelist, urlgametable, urlgameturn,
      urlsendchat, urlgameclose;

  // Takes the server address, the secret and the names from `settings`.
  void Configure(const platform::Settings& settings);
  // Online play can be used: a server address, a request secret and a game name are set.
  bool Available() const;
  // Why online play is off, or "" when it is on.
  std::string DisabledMessage() const;

  // --- the request machinery

  // Sends a form and handles the reply (see WebActionRequestPost): `response` gets the body read
  // as a T (or nothing), `connecterror` the result codes.
  template <class T>
  void StartNetActionRequestData(const std::string& url, platform::FormFields formFields,
                                 Reply<T> response, Codes connecterror, bool enabledresponse,
                                 bool trysend) {
    StartRequest(
        url, std::move(formFields),
        [response](const std::optional<std::string>& body) {
          if (!response) return;
          response(body ? platform::json::FromText<T>(*body) : std::nullopt);
        },
        std::move(connecterror), enabledresponse, trysend);
  }
  // Sends a form and drops whatever comes back; no code is reported, nothing counted.
  void WebRequestPostDataShot(const std::string& url, platform::FormFields formFields);
  // Downloads the avatar of the player `index` (a netindex); `response` gets the picture, the
  // default avatar when the bytes are no picture, or nothing when the download failed.
  void GetNetTexture2D(const std::string& index, PictureReply response, int tries = 0);
  // The avatar address of `index` before the time stamp.
  std::string AvatarUrl(const std::string& index) const;
  // Stops both polls and every routine of the client; replies still under way are never handled.
  void StopTiks() override;
  // Table polling off, lobby polling on.
  void SwapTicksToList();

  // --- accounts

  void ActionTryEnter();
  void ActionTryLoginFree();
  void ButtonLogout();
  void ActionTryRegistration();
  void ActionDropPassword();
  void ButtonOpenCabinetOnline();
  // Tells the server the player leaves (only in a Net game); sent without waiting.
  void ButtonLoginClose();
  void ActionSendAddFriend(const std::string& tonetindex);
  void ActionSendLike(const std::string& tonetindex);
  void ActionSendClaim(const std::string& tonetindex);
  static bool CheckEmail(const std::string& text);
  static std::string CheckOnlyAlphaNumericString(const std::string& text);

  // --- the maker's pages in the browser (nothing when the page is not set)

  void ButtonStandartEULA();
  void ButtonPrivacyPolice();
  void ButtonSite();
  void ButtonDetail();

  // --- lobby

  void TikList();
  void ButtonGameMake() override;
  void ButtonGameJoin(const std::string& join_id);

  // --- the match

  void TikOntable();
  void Turn() override;
  void ActionSendChat(const std::string& message, const std::string& tonetindex);
  void ButtonCloseGame() override;

  // --- scores

  void ButtonGetData(Reply<Player> response);
  void SendScore() override;
  void SendScore(const Player& player, int fieldsize);
  void GetOnlineScore(Reply<BestPlayers> response, int fieldsize);

  // --- frame loop and quitting

  // Moves the transfers on; the component's Update calls it every frame.
  void Pump();
  // The application quits: signs off and gives the last requests a moment to leave.
  void OnApplicationQuit();
  platform::HttpClient& http() { return http_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  using Body = std::function<void(const std::optional<std::string>&)>;
  void StartRequest(std::string url, platform::FormFields form, Body response, Codes connecterror,
                    bool enabledresponse, bool trysend);
  void SendRequest(std::string url, platform::FormFields form, Body response, Codes connecterror,
                   bool enabledresponse, bool trysend);
  engine::Routine GetRequest(std::string url, platform::FormFields form,
                             std::function<void(const platform::HttpResponse&)> callback);
  void WebActionRequestPost(const platform::HttpResponse& request, const std::string& url,
                            const platform::FormFields& formFields, const Body& response,
                            const Codes& connecterror, bool enabledresponse, bool trysend);
  engine::Routine WebRequestPostImage(std::string url, PictureReply response, int counttikout,
                                      int tries);
  engine::Routine Shot(std::string url, platform::FormFields form);
  // The form every script starts with.
  platform::FormFields Form() const;
  Player& Local() const;
  void OpenPage(const std::string& url);
  void OnFreeLoginData(const Player& data);
  static Codes ToMessages();
  static Codes Ignore();

  platform::HttpClient http_;
  bool logDisabled_ = true;
};

}  // namespace nf
