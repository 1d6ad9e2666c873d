// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/online_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/enums.h"
#include "engine/time.h"
#include "flow/match_setup.h"
#include "rules/players_controller.h"
#include "rules/shot_resolution.h"

namespace nftest {

namespace {

// The services' store and credentials: those of the device running now (between frames, the
// first device's), so that devices of one test keep apart what separate devices keep apart.
DeviceStorage* running = nullptr;
// Points into storage held by a device and owns nothing. AddDevice sets it once, and TearDown
// clears it before the devices go.
DeviceStorage* first = nullptr;
std::unique_ptr<DeviceStorage> idle;  // before any device
// Picks the running device, then the first one, then a spare made on demand, so a store call has a
// target even while the hub is being built in SetUp.
DeviceStorage& Running() {
  if (running) return *running;
  if (first) return *first;
  if (!idle) idle = std::make_unique<DeviceStorage>();
  return *idle;
}

// Asks Running() anew on each call and keeps no store itself. One installed service can thus
// follow the switches made by Within, with no reinstalling per device.
class RunningStore : public platform::KeyValueStore {
 public:
  int GetInt(const std::string& key, int fallback) override {
    return Running().store.GetInt(key, fallback);
  }
  void SetInt(const std::string& key, int value) override { Running().store.SetInt(key, value); }
  std::string GetString(const std::string& key, const std::string& fallback) override {
    return Running().store.GetString(key, fallback);
  }
  void SetString(const std::string& key, const std::string& value) override {
    Running().store.SetString(key, value);
  }
  bool HasKey(const std::string& key) override { return Running().store.HasKey(key); }
  void DeleteKey(const std::string& key) override { Running().store.DeleteKey(key); }
  bool Save() override { return Running().store.Save(); }
};

// Follows the running device in the same way, which keeps the credentials of one device out of the
// reach of another.
class RunningCredentials : public platform::CredentialStore {
 public:
  std::optional<std::string> Get(const std::string& key) override {
    return Running().credentials.Get(key);
  }
  bool Set(const std::string& key, const std::string& value) override {
    return Running().credentials.Set(key, value);
  }
  bool Erase(const std::string& key) override { return Running().credentials.Erase(key); }
};

}  // namespace

void OnlineTest::SetUp() {
  // Comes first because the two calls below replace the store and credentials of this in-memory
  // set with the ones that follow the device.
  platform::Services::UseMemory();
  // Both pointers are cleared and the spare storage dropped before the hub is built, so the build
  // finds nothing left by an earlier test.
  running = first = nullptr;
  idle.reset();
  platform::Services::SetStore(std::make_unique<RunningStore>());
  platform::Services::SetCredentials(std::make_unique<RunningCredentials>());
  nf::CoreController::Reset();
  nf::CoreConfigController::Reset();
  // A fixed seed gives each test the same starting point for the game's random choices.
  platform::Random::Seed(7);
  nf::CoreBuildAll();
  tables_ = nf::ConnectTablesToMatch(nf::CoreBuildAll());
  // These events belong to the process and not to a device, so a handler credits the device whose
  // Within is active. What is raised outside any Within is not recorded.
  lobby_ = nf::NetController::NetActionLobby.Add([this](const nf::NetGameLobby& lobby) {
    if (current) current->lobbies.push_back(lobby);
  });
  message_ = nf::NetController::NetActionMessage.Add([this](const std::string& code) {
    if (current) current->messages.push_back(code);
  });
  turn_ = nf::ServerController::ServerDataOnceTurn.Add([this] { OnTurn(); });
  time_ = nf::ServerController::ServerDataOnceTime.Add([this] { OnTime(); });
}

// Subscriptions go first, so that tearing down the scenes cannot call back into the fixture. The
// storage pointers are cleared before the devices that own the storage, and the server outlives
// its clients.
void OnlineTest::TearDown() {
  tables_.Reset();
  lobby_.Reset();
  message_.Reset();
  turn_.Reset();
  time_.Reset();
  // The devices' scenes go before the hub they point into.
  for (auto& d : devices) Within(*d, [&] { d->app.reset(); });
  running = first = nullptr;
  devices.clear();
  server.reset();
}

void OnlineTest::StartServer(std::vector<std::string> extra) {
  std::vector<std::string> flags = {"--min-version",  "0", "--leave-seconds", "3",
                                    "--chat-seconds", "3", "--quiet"};
  // Extras come after the defaults, so a test can name a default flag again with another value.
  for (auto& e : extra) flags.push_back(std::move(e));
  server = std::make_unique<ServerProcess>(Backend{"sqlite"}, flags);
  // A fatal assertion leaves this helper only; the calling test continues with its next statement.
  ASSERT_TRUE(server->Start()) << server->Log();
}

// Needs a server created by StartServer. The trailing slash lets callers append a path directly,
// as the cabinet test does.
std::string OnlineTest::Host() const {
  return "http://127.0.0.1:" + std::to_string(server->port()) + "/";
}

OnlineDevice& OnlineTest::AddDevice(const std::string& name, const std::string& host,
                                    std::shared_ptr<DeviceStorage> storage) {
  // The settings are shared by the process and replaced for each device, so they are installed
  // before the app and its controller are built.
  platform::Settings settings;
  settings.Set(platform::Setting::kHost, host.empty() ? Host() : host);
  settings.Set(platform::Setting::kSecret, kSecret);
  settings.Set(platform::Setting::kGameName, "ninefleets");
  settings.Set(platform::Setting::kScoreName, "ninefleets_scores");
  platform::Services::SetSettings(settings);

  auto d = std::make_unique<OnlineDevice>();
  d->name = name;
  d->storage = storage ? std::move(storage) : std::make_shared<DeviceStorage>();
  // The devices share the process's one clock, which a new app starts again from nought. A device
  // added while others run joins their clock instead: else their routines (the polls among them)
  // would wait until the clock caught up with where it was, and a seat would fall silent for as
  // long as the test had run so far.
  const bool joining = !devices.empty();
  // Saved before the new App restarts the clock and put back right after, while the controller is
  // added on the joined time.
  const auto clock = engine::Time::Save();
  Within(*d, [&] {
    d->app = std::make_unique<engine::App>(engine::AppOptions::Headless());
    if (joining) engine::Time::Restore(clock);
    // A plain pointer into the scene, valid as long as the device's app lives.
    d->net = &d->app->canvas().AddChild("NetController").AddComponent<nf::NetController>();
  });
  devices.push_back(std::move(d));
  if (!first) first = devices.front()->storage.get();
  // The list holds pointers, so this reference stays good when later devices make the list grow.
  return *devices.back();
}

// An exchange, so calling it a second time undoes it. What is not listed here, such as the
// configuration and the random generator, stays common to the devices.
void OnlineTest::Swap(OnlineDevice& d) {
  auto& core = nf::CoreBuildAll();
  std::swap(core.localplayer, d.localplayer);
  std::swap(core.gameState, d.gameState);
  std::swap(core.flagslocal, d.flags);
}

// Calls for different devices may nest, since the swaps are undone in reverse order. Nesting the
// same device would swap its parts out again. Once the call returns, the state is back in the
// device, which is why tests can read d.localplayer and d.gameState directly.
void OnlineTest::Within(OnlineDevice& d, const std::function<void()>& work) {
  OnlineDevice* previous = current;
  Swap(d);
  current = &d;
  running = d.storage.get();
  nf::ServerController::Of(nf::CoreBuildAll()).netController = d.net;
  work();
  current = previous;
  running = previous ? previous->storage.get() : nullptr;
  Swap(d);
}

void OnlineTest::Frame(OnlineDevice& d) {
  Within(d, [&] {
    if (d.app) d.app->Frame(1.0 / 30);
  });
}

// The condition is tested outside Within and therefore reads the devices' own parts. It is tested
// once more after the deadline, so that success in the last round still counts.
bool OnlineTest::RunUntil(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    for (auto& d : devices) Frame(*d);
    // Leaves the server some time to answer. A round steps a device by a thirtieth of a second but
    // may take little more than these 3 ms, so game time can run ahead of real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return done();
}

void OnlineTest::PrepareNetMatch(OnlineDevice& d, int seats) {
  Within(d, [&] {
    auto& config = nf::CoreConfigController::CoreBuild();
    // The configuration hands out a template, so a deep copy is changed and later matches still
    // find the original seat count.
    auto settings =
        platform::json::DeepCopy(*config.TransferGameSettingsByTypeGame(nf::GameType::Net));
    // The index starts at two seats: 2 gives 0 and 3 gives 1.
    settings.indexcountplayers = seats - 2;
    auto& core = nf::CoreBuildAll();
    // Flags, turn and settings are replaced before PrepareGame, which then builds the match on
    // them and not on leftovers of an earlier one.
    core.flagslocal = nf::FlagsLocal{};
    core.gameState->gameTurn = nf::New<nf::GameTurn>();
    core.gameState->gameSettings = nf::New<nf::GameSettings>(settings);
    nf::MatchSetup setup;
    setup.PrepareGame();
  });
}

int Confirm(const ServerProcess& s, const std::string& link) {
  const auto q = link.find("?token=");
  // The page has to open before its button is pressed. The 404 also stands for a link without a
  // token, as when no mail was found. The 7 below is the length of "?token=".
  if (s.Get(link).status != 200 || q == std::string::npos) return 404;
  return s
      .Post("/multiv4/multilogin/confirm.php",
            FormBody({{"token", link.substr(q + 7)}, {"action", "confirm"}}))
      .status;
}

std::string ConfirmLink(const ServerProcess& s) {
  // The mails in the order they were written: their names begin with the time.
  std::vector<std::filesystem::path> mails;
  std::error_code ec;
  // The error code makes a missing outbox an empty loop instead of an exception, and the result is
  // then an empty string.
  for (const auto& e : std::filesystem::directory_iterator(s.data() / "data" / "outbox", ec))
    mails.push_back(e.path());
  std::sort(mails.begin(), mails.end());
  std::string target;
  for (const auto& file : mails) {
    std::ifstream in(file, std::ios::binary);
    const std::string mail((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    // A mail without a link leaves target alone and a later link replaces an earlier one, so the
    // newest link wins.
    if (std::regex_search(mail, m,
                          std::regex("(/multiv4/multilogin/confirm\\.php\\?token=[0-9a-f]+)")))
      target = m[1];
  }
  return target;
}

void OnlineTest::SignInAccount(OnlineDevice& d, const std::string& login,
                               const std::string& password) {
  auto& configs = nf::CoreConfigController::CoreBuild();
  // The login is stored in the shared configuration, so it remains set for other devices of the
  // test as well.
  configs.configSystem.login = login;
  configs.configSystem.password = password;
  Within(d, [&] { d.net->ActionTryRegistration(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("1"); }));
  // The account has to be confirmed before signing in: the wait below is for reg_2, where a guest
  // gets reg_0.
  ASSERT_EQ(Confirm(*server, ConfirmLink(*server)), 200);
  d.messages.clear();
  Within(d, [&] { d.net->ActionTryEnter(); });
  ASSERT_TRUE(RunUntil([&] { return d.Saw("reg_2"); })) << server->Log();
}

bool OnlineTest::SignIn(OnlineDevice& d) {
  Within(d, [&] { d.net->ActionTryEnter(); });
  // The list of lobbies is not cleared here, so a device that has already received one returns at
  // once.
  return RunUntil([&] { return !d.lobbies.empty(); });
}

// --- the part of the match flow the devices play

void OnlineTest::SendPass(int seat) {
  auto& core = nf::CoreBuildAll();
  // The list of cells stays empty, which is how the match test recognises a pass in the history.
  nf::GameHistory pass;
  pass.playerindex = seat;
  pass.fieldindex = 0;
  nf::ServerController::Of(core).ServerSendShot(pass);
}

void OnlineTest::SendShot(int seat) {
  auto& core = nf::CoreBuildAll();
  const auto& state = *core.gameState;
  const int seats = static_cast<int>(state.players->playerslist.size());
  // The next seat still in the game.
  int target = seat;
  for (int step = 1; step < seats; ++step) {
    // Wraps round the table: from seat 2 of 3 the steps try seat 0, then seat 1. If no other seat
    // is in the game, target stays the shooter's own.
    const int t = (seat + step) % seats;
    if (state.players->playerslist[t]->datagamescore->resultat != nf::ScoreResultat::outgame) {
      target = t;
      break;
    }
  }
  nf::GameHistory shot;
  shot.playerindex = seat;
  shot.fieldindex = target;
  shot.enver = 0;
  const auto open = nf::OpenCells(state, target);
  // With no open cell left the shot goes out with an empty list. Otherwise the cell is sent as a
  // miss, whatever lies there.
  if (!open.empty()) shot.cellslist.push_back({open.front().index, nf::ShootType::miss});
  nf::ServerController::Of(core).ServerSendShot(shot);
}

void OnlineTest::OnTurn() {
  if (!current || current->left) return;
  auto& core = nf::CoreBuildAll();
  const auto& turn = *core.gameState->gameTurn;
  const auto& history = core.gameState->historylist;
  bool lasthit = false;
  if (!history.empty())
    for (const auto& cell : history.back().cellslist) lasthit |= cell.result == 0;
  // Recorded before the returns below, so the countdown and a finished match are remembered too.
  current->turns.push_back({turn.gameturnindex, turn.playerturnindex, history.size(), lasthit});
  // Each seat sees its own fleet only, so the devices agree on the history and the turn.
  current->historyAt[turn.gameturnindex] =
      platform::json::ToText(history) + platform::json::ToText(turn);
  const int local = core.localplayer->dataplayer->playerindex;
  // Turn 1 is the countdown, which OnTime handles; shots start with turn 2.
  if (turn.gameturnindex < 2 || turn.gameFinishStatus.finishgame != 0) return;
  if (turn.playerturnindex != local || current->sentFor == turn.gameturnindex) return;
  // Set before anything is sent, so the same turn arriving again does not bring a second shot.
  current->sentFor = turn.gameturnindex;
  if (current->leaveOnTurn) {
    // Set before the game is closed, so that events raised by closing find the device gone and are
    // ignored.
    current->left = true;
    current->net->ButtonCloseGame();
    return;
  }
  SendShot(local);
}

void OnlineTest::OnTime() {
  if (!current || current->left) return;
  auto& core = nf::CoreBuildAll();
  const auto& turn = *core.gameState->gameTurn;
  // Chat is taken before the checks below, so a line still counts after the match has ended or
  // this turn was answered.
  if (!turn.gameMessage.text.empty()) current->chats.push_back(turn.gameMessage);
  const int local = core.localplayer->dataplayer->playerindex;
  if (turn.gameFinishStatus.finishgame != 0 || current->sentFor == turn.gameturnindex) return;
  // The start countdown of five seconds of server time; the player on turn starts the play.
  if (turn.gameturnindex == 1) {
    // At 5 seconds the difference is 0 and the device still waits; above 5 it turns negative and
    // the player on turn sends.
    if (5 - turn.timestreamsecond < 0 && turn.playerturnindex == local) {
      current->sentFor = 1;
      nf::ServerController::Of(core).ServerSendTurn();
    }
    return;
  }
  // A player who left while holding the turn is passed for by the device that drives robots.
  auto& players = *core.playersController;
  // Leavers are looked for from turn 2 on. All devices run this check, but just the one whose seat
  // is chosen goes on, so a single pass is sent.
  if (turn.gameturnindex >= 2 && !players.MarkLeftCurrentTurnPlayers().empty() &&
      players.GetIndexNextPlayerForRobot() == local) {
    current->sentFor = turn.gameturnindex;
    // The pass bears the seat that holds the turn and not the sender's: when seat 2 has left, the
    // device of seat 0 sends it with player index 2.
    SendPass(turn.playerturnindex);
  }
}

}  // namespace nftest
