#include "online/net_controller.h"

#include <charconv>
#include <ctime>
#include <regex>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "rules/rules_build.h"

namespace nf {
namespace {

// Ticks of 100 ns from 1 January of year 1 to 1 January 1970.
constexpr long long kEpochTicks = 621355968000000000LL;

int ToInt(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  return (ec == std::errc() && at == end && !text.empty()) ? value : 0;
}

// The bare codes the server answers with instead of a record.
bool IsBareCode(const std::string& body) {
  return body == "1001" || body == "1002" || body == "1003";
}

}  // namespace

// --- time stamps

std::string StampedRequests::Ticks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const long long seconds = static_cast<long long>(now.tv_sec) + local.tm_gmtoff;
  return std::to_string(kEpochTicks + seconds * 10000000LL + now.tv_nsec / 100);
}

platform::HttpRequest StampedRequests::PostWithTimestamp(const std::string& url,
                                                         platform::FormFields formData) {
  platform::HttpRequest r;
  r.method = platform::HttpRequest::Method::Post;
  r.url = url + "?timestamp=" + Ticks();
  r.form = std::move(formData);
  return r;
}

platform::HttpRequest StampedRequests::GetWithTimestamp(const std::string& url) {
  platform::HttpRequest r;
  r.url = url + "?timestamp=" + Ticks();
  return r;
}

platform::HttpRequest StampedRequests::TextureWithTimestamp(const std::string& url) {
  platform::HttpRequest r = GetWithTimestamp(url);
  r.maxBytes = 4u << 20;  // an avatar is a small picture
  return r;
}

// --- the component

NetController::NetController()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {
  const auto login = [](const char* script) { return std::string("/") + dirlogin + script; };
  const auto game = [](const char* script) { return std::string("/") + dirgame + script; };
  urllogin = login("/login.php");
  urlloginfree = login("/loginfree.php");
  urldroppassword = login("/passworddrop.php");
  urlregistration = login("/accountregistration.php");
  urlsendclaim = login("/accountsendclaim.php");
  urlsendaddfriend = login("/accountaddfriend.php");
  urlsendlike = login("/accountlike.php");
  urlcabinet = login("/cabinet.php");
  urlloginclose = login("/loginclose.php");
  urldatagetscore = login("/datagetscore.php");
  urldatasendscore = login("/datasendscore.php");
  urldatagetopscore = login("/datagettopscores.php");
  urlgamemake = game("/gamemake.php");
  urlgamejoin = game("/gamejoin.php");
  urlgamelist = game("/gamelist.php");
  urlgametable = game("/gametable.php");
  urlgameturn = game("/gameturn.php");
  urlsendchat = game("/gamemessage.php");
  urlgameclose = game("/gameclose.php");
}

NetController::~NetController() {
  if (instant == this) instant = nullptr;
}

void NetController::Awake() {
  instant = this;
  netversion = platform::Services::Device().VersionText();
  Configure(platform::Services::Settings());
}

void NetController::OnDestroy() {
  if (instant == this) instant = nullptr;
}

void NetController::Configure(const platform::Settings& settings) {
  host = settings.Host();
  while (!host.empty() && host.back() == '/') host.pop_back();
  secret_code = settings.RequestSecret();
  if (settings.HasGameName()) gamename = settings.GameName();
  if (settings.HasScoreName()) scorename = settings.ScoreName();
}

bool NetController::Available() const {
  return !host.empty() && !secret_code.empty() && !gamename.empty() && gamename != "???";
}

std::string NetController::DisabledMessage() const {
  if (Available()) return "";
  const auto& settings = platform::Services::Settings();
  if (host.empty()) return settings.DisabledMessage(platform::Setting::kHost);
  if (secret_code.empty()) return settings.DisabledMessage(platform::Setting::kSecret);
  return settings.DisabledMessage(platform::Setting::kGameName);
}

Player& NetController::Local() const {
  return *coreController.localplayer;
}

platform::FormFields NetController::Form() const {
  return {{"secret_code", secret_code.Reveal()}};
}

NetController::Codes NetController::ToMessages() {
  return [](const std::string& code) { NetActionMessage.Raise(code); };
}

NetController::Codes NetController::Ignore() {
  return [](const std::string&) {};
}

// --- frame loop

void NetController::Pump() {
  http_.Pump();
}

void NetController::Update() {
  Pump();
  // The polls fire at whole seconds of the game clock, answered or not.
  const double now = engine::Time::time();
  if (now < nextUpdate) return;
  nextUpdate = static_cast<int>(now) + 1;
  if (repeatTikList) TikList();
  if (repeatTikOntable) TikOntable();
}

void NetController::OnApplicationQuit() {
  ButtonLoginClose();
  http_.Drain(2.0);
}

// --- the request machinery

void NetController::StartRequest(std::string url, platform::FormFields form, Body response,
                                 Codes connecterror, bool enabledresponse, bool trysend) {
  runrepeat = true;
  SendRequest(std::move(url), std::move(form), std::move(response), std::move(connecterror),
              enabledresponse, trysend);
}

void NetController::SendRequest(std::string url, platform::FormFields form, Body response,
                                Codes connecterror, bool enabledresponse, bool trysend) {
  if (!Available()) {
    if (logDisabled_) platform::Log(DisabledMessage());
    logDisabled_ = false;
    return;
  }
  auto handle = [this, url, form, response, connecterror, enabledresponse,
                 trysend](const platform::HttpResponse& r) {
    WebActionRequestPost(r, url, form, response, connecterror, enabledresponse, trysend);
  };
  StartRoutine(GetRequest(url, form, std::move(handle)));
}

engine::Routine NetController::GetRequest(
    std::string url, platform::FormFields form,
    std::function<void(const platform::HttpResponse&)> callback) {
  engine::Transfer<platform::HttpResponse> transfer;
  http_.Start(StampedRequests::PostWithTimestamp(url, std::move(form)),
              [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
  const platform::HttpResponse reply = co_await transfer;
  callback(reply);
}

void NetController::WebActionRequestPost(const platform::HttpResponse& request,
                                         const std::string& url,
                                         const platform::FormFields& formFields,
                                         const Body& response, const Codes& connecterror,
                                         bool enabledresponse, bool trysend) {
  lastlog.error_0 = request.body;
  lastlog.error_1 = request.error;
  lastlog.error_2 = platform::HttpResponse::ResultName(request.result);
  lastlog.dataconnect = url;
  if (!runrepeat) return;

  if (IsBareCode(request.body)) {
    if (connecterror) connecterror(request.body);
    return;
  }
  if (request.Failed()) {
    if (connecterror) connecterror("1100");
    ++maxsendcount;
    if (maxsendcount > maxsend) {
      // The budget is spent: nothing is resent until some exchange succeeds again.
      if (connecterror) connecterror("1004");
      return;
    }
    if (trysend) SendRequest(url, formFields, response, connecterror, enabledresponse, trysend);
    return;
  }
  if (connecterror) connecterror("1101");
  maxsendcount = 0;
  if (!enabledresponse || !response) return;
  if (request.body.empty())
    response(std::nullopt);
  else
    response(request.body);
}

void NetController::WebRequestPostDataShot(const std::string& url,
                                           platform::FormFields formFields) {
  if (!Available()) return;
  StartRoutine(Shot(url, std::move(formFields)));
}

engine::Routine NetController::Shot(std::string url, platform::FormFields form) {
  engine::Transfer<platform::HttpResponse> transfer;
  http_.Start(StampedRequests::PostWithTimestamp(url, std::move(form)),
              [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
  co_await transfer;  // the answer is read and dropped
}

std::string NetController::AvatarUrl(const std::string& index) const {
  return host + "/image/users/av" + index + ".png?" + std::to_string(engine::Time::deltaTime());
}

void NetController::GetNetTexture2D(const std::string& index, PictureReply response, int tries) {
  if (!Available()) {
    if (response) response(nullptr);
    return;
  }
  StartRoutine(WebRequestPostImage(AvatarUrl(index), std::move(response), 0, tries));
}

engine::Routine NetController::WebRequestPostImage(std::string url, PictureReply response,
                                                   int counttikout, int tries) {
  for (;;) {
    engine::Transfer<platform::HttpResponse> transfer;
    http_.Start(StampedRequests::TextureWithTimestamp(url),
                [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
    const platform::HttpResponse reply = co_await transfer;
    if (reply.Failed()) {
      if (counttikout < tries) {
        ++counttikout;
        co_await engine::WaitSeconds{0.2};
        continue;
      }
      if (response) response(nullptr);
      co_return;
    }
    auto picture = engine::Picture::FromBytes(reply.body, url);
    if (!picture) {
      platform::Log("нет картинки");
      picture = engine::Resources::LoadPicture("userempty");
    }
    if (response) response(std::move(picture));
    co_return;
  }
}

void NetController::StopTiks() {
  StopAllRoutines();
  repeatTikOntable = false;
  repeatTikList = false;
  runrepeat = false;
  platform::Log("StopTiks");
}

void NetController::SwapTicksToList() {
  repeatTikOntable = false;
  repeatTikList = true;
}

// --- accounts

void NetController::ActionTryEnter() {
  auto& store = platform::Services::Store();
  auto& config = coreConfigController.configSystem;
  // A login and password left by another part of the application are taken over once.
  const std::string login = store.GetString("enterlogin", "0");
  const std::string password = store.GetString("enterpassword", "0");
  if (login != "0" && password != "0") {
    config.login = login;
    config.password = password;
    coreConfigController.ConfigSave();
    store.SetString("enterlogin", "0");
    store.SetString("enterpassword", "0");
    store.Save();
  }

  auto form = Form();
  form.emplace_back("login", config.login);
  form.emplace_back("password", config.password);
  form.emplace_back("regtoken", config.regtoken);
  // The token of this device's sign-in: a seat it holds is not "in a game elsewhere".
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  engine::Handle<NetController> self(*this);
  StartNetActionRequestData<NetDataLogin>(
      host + urllogin, std::move(form),
      [self](std::optional<NetDataLogin> reply) {
        if (!self || !reply) return;
        auto& net = *self;
        if (reply->error == "3") {
          auto& login = *net.Local().netdatalogin;
          login.netindex = reply->netindex;
          login.regtoken = reply->regtoken;
          // The server keeps digests only: the token it returns is the one to keep.
          net.coreConfigController.configSystem.regtoken = reply->regtoken;
          net.coreConfigController.ConfigSave();
          net.ActionTryLoginFree();
        } else if (reply->error == "103" || reply->error == "104") {
          net.ButtonLogout();
        }
        NetActionMessage.Raise(reply->error);
      },
      ToMessages(), true, true);
}

void NetController::ActionTryLoginFree() {
  StopTiks();
  game_id = "-1";
  NetActionMessage.Raise("reg_NO");

  auto& player = Local();
  auto form = Form();
  form.emplace_back("netindex", player.netdatalogin->netindex);
  form.emplace_back("regtoken", player.netdatalogin->regtoken);
  form.emplace_back("gametoken", player.netdatalogin->gametoken);
  form.emplace_back("netversion", netversion);
  form.emplace_back("gamename", gamename);

  player.Prepare();
  player.dataplayer->playername =
      CheckOnlyAlphaNumericString(platform::Services::Device().ModelName());
  player.dataplayer->playertype = PlayerType::Online;

  engine::Handle<NetController> self(*this);
  StartNetActionRequestData<NetDataLogin>(
      host + urlloginfree, std::move(form),
      [self](std::optional<NetDataLogin> reply) {
        if (!self || !reply) return;
        auto& net = *self;
        if (reply->error == "2") {
          auto& login = *net.Local().netdatalogin;
          login.netindex = reply->netindex;
          login.regtoken = reply->regtoken;
          login.gametoken = reply->gametoken;
          net.ButtonGetData([self](std::optional<Player> data) {
            if (self && data) self->OnFreeLoginData(*data);
          });
        }
        NetActionMessage.Raise(reply->error);
      },
      ToMessages(), true, true);
}

void NetController::OnFreeLoginData(const Player& data) {
  auto& player = Local();
  player.netparameters = data.netparameters;
  player.datatopscore = data.datatopscore;
  player.dataplayer->playername = data.dataplayer->playername;
  // Polling is on before the code goes out, so a screen that is not open may turn it off again.
  repeatTikList = true;
  NetActionMessage.Raise("reg_" + std::to_string(player.netparameters->activation));
}

void NetController::ButtonLogout() {
  auto& config = coreConfigController.configSystem;
  config.login.clear();
  config.password.clear();
  coreConfigController.ConfigSave();
  auto& login = *Local().netdatalogin;
  login.netindex.clear();
  login.gametoken.clear();
  login.regtoken.clear();
  Local().netparameters->activation = 0;
  game_id = "-1";
  ActionTryLoginFree();
}

void NetController::ActionTryRegistration() {
  const auto& config = coreConfigController.configSystem;
  auto form = Form();
  form.emplace_back("login", config.login);
  form.emplace_back("password", config.password);
  form.emplace_back("playername", Local().dataplayer->playername);
  StartNetActionRequestData<NetDataLogin>(
      host + urlregistration, std::move(form),
      [](std::optional<NetDataLogin> reply) {
        if (reply) NetActionMessage.Raise(reply->error);
      },
      Ignore(), true, false);
}

void NetController::ActionDropPassword() {
  const auto& config = coreConfigController.configSystem;
  auto form = Form();
  form.emplace_back("password", config.password);
  form.emplace_back("login", config.login);
  StartNetActionRequestData<NetDataLogin>(
      host + urldroppassword, std::move(form),
      [](std::optional<NetDataLogin> reply) {
        if (reply) NetActionMessage.Raise(reply->error);
      },
      Ignore(), true, false);
}

void NetController::ButtonOpenCabinetOnline() {
  const auto& login = *Local().netdatalogin;
  OpenPage(host + urlcabinet + "?token=" + login.netindex + "_" + login.gametoken +
           "&lang=" + std::to_string(coreConfigController.configSystem.systemlanguage));
  NetActionMessage.Raise("5");
}

void NetController::ButtonLoginClose() {
  const auto& state = coreController.gameState;
  if (!state || !state->gameSettings || state->gameSettings->indexgametype != GameType::Net) return;
  if (!Available()) return;
  auto form = Form();
  form.emplace_back("netindex", Local().netdatalogin->netindex);
  form.emplace_back("game_id", game_id);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  // Outside the routines and the retry machinery: nothing waits for the answer.
  http_.Start(StampedRequests::PostWithTimestamp(host + urlloginclose, std::move(form)), {});
}

void NetController::ActionSendAddFriend(const std::string& tonetindex) {
  auto form = Form();
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("netindex", Local().netdatalogin->netindex);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  WebRequestPostDataShot(host + urlsendaddfriend, std::move(form));
}

void NetController::ActionSendLike(const std::string& tonetindex) {
  auto form = Form();
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("netindex", Local().netdatalogin->netindex);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  WebRequestPostDataShot(host + urlsendlike, std::move(form));
}

void NetController::ActionSendClaim(const std::string& tonetindex) {
  auto form = Form();
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("netindex", Local().netdatalogin->netindex);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  WebRequestPostDataShot(host + urlsendclaim, std::move(form));
}

bool NetController::CheckEmail(const std::string& text) {
  // Not anchored and case-sensitive; its dots match any character.
  static const std::regex pattern(
      "[a-z0-9!#$%&;'*+/=?^_`{|}~-]+(?:.[a-z0-9!#$%&;'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*["
      "a-z0-9])?.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
  return std::regex_search(text, pattern);
}

std::string NetController::CheckOnlyAlphaNumericString(const std::string& text) {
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

void NetController::OpenPage(const std::string& url) {
  if (url.empty()) return;
  platform::Services::Browser().Open(url);
}

void NetController::ButtonStandartEULA() {
  const auto& s = platform::Services::Settings();
  const int lang = coreConfigController.configSystem.systemlanguage == 0 ? 0 : 1;
  if (s.HasLicence(lang)) OpenPage(s.Licence(lang));
}

void NetController::ButtonPrivacyPolice() {
  const auto& s = platform::Services::Settings();
  const int lang = coreConfigController.configSystem.systemlanguage == 0 ? 0 : 1;
  if (s.HasPrivacy(lang)) OpenPage(s.Privacy(lang));
}

void NetController::ButtonSite() {
  const auto& s = platform::Services::Settings();
  if (s.HasSite()) OpenPage(s.Site());
}

void NetController::ButtonDetail() {
  const auto& s = platform::Services::Settings();
  if (s.HasInformation()) OpenPage(s.Information());
}

// --- lobby

void NetController::TikList() {
  const auto& login = *Local().netdatalogin;
  auto form = Form();
  form.emplace_back("gamename", gamename);
  form.emplace_back("regtoken", login.regtoken);
  form.emplace_back("netindex", login.netindex);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("indexfield",
                    std::to_string(coreConfigController.configSystem.indexfieldselectonline));
  form.emplace_back("ver", netversion);
  StartNetActionRequestData<NetGameLobby>(
      host + urlgamelist, std::move(form),
      [](std::optional<NetGameLobby> lobby) {
        if (lobby) NetActionLobby.Raise(*lobby);
      },
      ToMessages(), true, false);
}

void NetController::ButtonGameMake() {
  // A new match: the friend, like and complaint of the player menu may be used again.
  senderCounter.DropOnlineSenderCounter();
  repeatTikList = false;
  StopAllRoutines();
  auto& state = *coreController.gameState;
  state.gameSettings->version = ToInt(netversion);
  auto form = Form();
  form.emplace_back("gamename", gamename);
  form.emplace_back("data", platform::json::ToText(state));
  platform::Log("try make online game...");
  engine::Handle<NetController> self(*this);
  StartNetActionRequestData<DataConnect>(
      host + urlgamemake, std::move(form),
      [self](std::optional<DataConnect> reply) {
        if (!self) return;
        if (!reply) {
          self->repeatTikList = true;
          return;
        }
        self->game_id = reply->dataconnect;
        platform::Log("игра создана, id: ", self->game_id);
        self->repeatTikOntable = true;
      },
      Ignore(), true, false);
}

void NetController::ButtonGameJoin(const std::string& join_id) {
  senderCounter.DropOnlineSenderCounter();
  repeatTikList = false;
  StopAllRoutines();
  const auto& state = *coreController.gameState;
  const int seat = Local().dataplayer->playerindex;
  auto form = Form();
  form.emplace_back("data", platform::json::ToText(Local()));
  form.emplace_back("gamename", gamename);
  const bool hasSea = seat >= 0 && seat < static_cast<int>(state.dataField.size());
  form.emplace_back("anydata", hasSea ? platform::json::ToText(*state.dataField[seat]) : "");
  form.emplace_back("game_id", join_id);
  engine::Handle<NetController> self(*this);
  StartNetActionRequestData<DataConnect>(
      host + urlgamejoin, std::move(form),
      [self, join_id](std::optional<DataConnect> reply) {
        if (!self) return;
        auto& net = *self;
        if (!reply) {
          net.repeatTikList = true;
        } else if (reply->dataconnect == "700") {
          net.game_id = join_id;
          net.Local().dataplayer->playerindex = reply->index;
          net.repeatTikOntable = true;
        } else if (reply->dataconnect == "701") {
          NetActionMessage.Raise("701");
          net.repeatTikList = true;
        }
      },
      Ignore(), true, false);
}

// --- the match

void NetController::TikOntable() {
  const auto& login = *Local().netdatalogin;
  auto form = Form();
  form.emplace_back("game_id", game_id);
  form.emplace_back("turnscount", std::to_string(coreController.flagslocal.turnscount));
  form.emplace_back("regtoken", login.regtoken);
  form.emplace_back("netindex", login.netindex);
  StartNetActionRequestData<GameState>(
      host + urlgametable, std::move(form),
      [](std::optional<GameState> table) {
        if (table) NetActionOnTable.Raise(*table);
      },
      ToMessages(), true, false);
}

void NetController::Turn() {
  auto form = Form();
  form.emplace_back("data", platform::json::ToText(*coreController.gameState));
  form.emplace_back("turnnetdatalogin", platform::json::ToText(*Local().netdatalogin));
  StartNetActionRequestData<DataConnect>(host + urlgameturn, std::move(form), {}, ToMessages(),
                                         false, true);
}

void NetController::ActionSendChat(const std::string& message, const std::string& tonetindex) {
  auto form = Form();
  form.emplace_back("message", message);
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("fromindex", Local().netdatalogin->netindex);
  form.emplace_back("game_id", game_id);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  WebRequestPostDataShot(host + urlsendchat, std::move(form));
}

void NetController::ButtonCloseGame() {
  platform::Log("netindex ", Local().netdatalogin->netindex);
  StopTiks();
  auto form = Form();
  form.emplace_back("netindex", Local().netdatalogin->netindex);
  form.emplace_back("game_id", game_id);
  form.emplace_back("gametoken", Local().netdatalogin->gametoken);
  // Sent outside the routines, so the sign-in that follows (which stops every routine) cannot
  // take the close with it.
  if (Available())
    http_.Start(StampedRequests::PostWithTimestamp(host + urlgameclose, std::move(form)), {});
  if (Local().netparameters->activation == 2)
    ActionTryEnter();
  else
    ActionTryLoginFree();
}

// --- scores

void NetController::ButtonGetData(Reply<Player> response) {
  auto form = Form();
  form.emplace_back("scorename", scorename);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("data", platform::json::ToText(Local()));
  StartNetActionRequestData<Player>(host + urldatagetscore, std::move(form), std::move(response),
                                    Ignore(), true, false);
}

void NetController::SendScore() {
  SendScore(Local(), coreController.gameState->gameSettings->FieldSize());
}

void NetController::SendScore(const Player& player, int fieldsize) {
  if (player.netparameters->activation != 2) return;
  const auto& list = player.datatopscore->datalist;
  const auto entry = std::find_if(list.begin(), list.end(),
                                  [fieldsize](const auto& d) { return d.field == fieldsize; });
  if (entry == list.end()) return;
  auto form = Form();
  form.emplace_back("scorename", scorename);
  form.emplace_back("netindex", player.netdatalogin->netindex);
  form.emplace_back("data", platform::json::ToText(*entry));
  form.emplace_back("gametoken", player.netdatalogin->gametoken);
  StartNetActionRequestData<DataTopScore>(host + urldatasendscore, std::move(form), {}, Ignore(),
                                          false, true);
}

void NetController::GetOnlineScore(Reply<BestPlayers> response, int fieldsize) {
  auto form = Form();
  form.emplace_back("scorename", scorename);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("field", std::to_string(fieldsize));
  StartNetActionRequestData<BestPlayers>(host + urldatagetopscore, std::move(form),
                                         std::move(response), Ignore(), true, false);
}

}  // namespace nf
