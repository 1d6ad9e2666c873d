// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/net_controller.h"

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/time.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "rules/rules_build.h"

namespace nf {

// The player is returned by reference, so what the clients write here changes the core's own
// record. localplayer is dereferenced unchecked and has to be set before a request is built.
Player& NetSession::Local() const {
  return *coreController.localplayer;
}

const std::string& NetSession::SeatToken() const {
  return seattoken.empty() ? Local().netdatalogin->gametoken : seattoken;
}

std::string NetSession::MatchForForm(const GameState& state, int proofSeat) {
  // Tokens are cleared in a deep copy, so the live match keeps its own.
  GameState copy = platform::json::DeepCopy(state);
  if (copy.players) {
    auto& seats = copy.players->playerslist;
    for (std::size_t i = 0; i < seats.size(); ++i) {
      // Skipped seats still advance i, which keeps the index equal to the seat number that
      // proofSeat names.
      if (!seats[i] || !seats[i]->netdatalogin) continue;
      seats[i]->netdatalogin->regtoken.clear();
      // With three seats and proofSeat 1, seats 0 and 2 lose their game token and seat 1 keeps it.
      if (static_cast<int>(i) != proofSeat) seats[i]->netdatalogin->gametoken.clear();
    }
  }
  return platform::json::ToText(copy);
}

std::string NetSession::PlayerForForm(const Player& player) {
  Player copy = platform::json::DeepCopy(player);
  if (copy.netdatalogin) copy.netdatalogin->regtoken.clear();
  return platform::json::ToText(copy);
}

std::string NetSession::LoginForForm(const NetDataLogin& login) {
  NetDataLogin copy = login;
  copy.regtoken.clear();
  return platform::json::ToText(copy);
}

void NetSession::StopTiks() {
  pump.StopAll();
  platform::Log("StopTiks");
}

// Members are built in the header's declaration order, and each client takes references to the
// ones before it, so reordering those fields breaks this chain.
NetController::NetController()
    : coreController(CoreBuildAll()),
      coreConfigController(CoreConfigController::CoreBuild()),
      pump_(*this),
      session_(*this, pump_, coreController, coreConfigController),
      scores_(session_),
      accounts_(session_, scores_),
      lobby_(session_),
      match_(session_, accounts_),
      rejoin_(session_, match_),
      watch_(session_) {}

NetController::~NetController() {
  // A newer client may already have taken the pointer in its Awake; it is then left alone.
  if (instant == this) instant = nullptr;
}

void NetController::Awake() {
  instant = this;
  pump_.netversion = platform::Services::Device().VersionText();
  Configure(platform::Services::Settings());
}

void NetController::Start() {
  if (Available() && RunningMatchStore::Load()) ActionTryEnter();
}

void NetController::OnDestroy() {
  if (instant == this) instant = nullptr;
}

void NetController::SwapTicksToList() {
  pump_.polls().SetTable(false);
  pump_.polls().SetList(true);
}

void NetController::Update() {
  // Transfers move in every frame, even when no poll is due.
  Pump();
  // The polls fire at whole seconds of the game clock, answered or not.
  if (!pump_.polls().Due(engine::Time::time())) return;
  if (pump_.polls().List()) TikList();
  if (pump_.polls().Table()) TikOntable();
}

void NetController::OnApplicationQuit() {
  // The sign-off has to be started before the drain, which is what still carries it out.
  ButtonLoginClose();
  pump_.http().Drain(2.0);
}

}  // namespace nf
