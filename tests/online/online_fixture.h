// SPDX-License-Identifier: GPL-3.0-or-later
// Headless devices of the game that play against the real server on 127.0.0.1.
//
// The game keeps one hub per process (CoreController), so each Device keeps its own local player,
// match and flags and swaps them into the hub while it runs one frame; the server seam points at
// the device's own client meanwhile. Every device has its own App (scene), whose NetController
// pumps that device's transfers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/app.h"
#include "engine/node.h"
#include "flow/server_controller.h"
#include "online/net_controller.h"
#include "online/net_match.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "rules/rules_build.h"
#include "server/server_fixture.h"

namespace nftest {

// What a device keeps on itself: its store and its protected credentials.
struct DeviceStorage {
  platform::MemoryStore store;
  platform::MemoryCredentials credentials;
};

struct OnlineDevice {
  std::string name;
  // Its own unless it runs again on the storage of a device that went (a restart).
  std::shared_ptr<DeviceStorage> storage;
  std::unique_ptr<engine::App> app;
  nf::NetController* net = nullptr;
  // The device's part of the hub while another device runs.
  nf::Ref<nf::Player> localplayer = nf::New<nf::Player>();
  nf::Ref<nf::GameState> gameState = nf::New<nf::GameState>();
  nf::FlagsLocal flags;
  // What reached the device.
  std::vector<std::string> messages;
  std::vector<nf::NetGameLobby> lobbies;
  std::vector<nf::GameMessage> chats;
  // Turn indices taken over from the server (ServerDataOnceTurn), with the history length seen.
  struct SeenTurn {
    int gameturnindex, playerturnindex;
    std::size_t history;
    bool lasthit;  // the newest entry hit a deck, so its shooter kept the turn
  };
  std::vector<SeenTurn> turns;
  std::map<int, std::string> historyAt;  // the history and turn of each turn taken over, as JSON
  int sentFor = 0;                       // the last table turn this device answered
  bool leaveOnTurn = false;              // leaves the game instead of playing its turn
  bool left = false;

  bool Saw(const std::string& code) const {
    for (const auto& m : messages)
      if (m == code) return true;
    return false;
  }
};

// Follows a mailed link as its page's button does: opening it only shows the page.
int Confirm(const ServerProcess& s, const std::string& link);
// The confirmation link of the last mail in the server's outbox, as a target on the server.
std::string ConfirmLink(const ServerProcess& s);

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server with `extra` flags (fast leaving and chat for tests by default).
  void StartServer(std::vector<std::string> extra = {});
  // A device with storage of its own, or with `storage` (the same device started again). The
  // services' store and credentials are those of the device running now, and between frames
  // those of the first device.
  OnlineDevice& AddDevice(const std::string& name, const std::string& host = "",
                          std::shared_ptr<DeviceStorage> storage = nullptr);
  // One frame of `d` with its part of the hub in place.
  void Frame(OnlineDevice& d);
  void Within(OnlineDevice& d, const std::function<void()>& work);
  // Runs frames of every device (real time passing) until `done` or `seconds` of real time.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20);

  // A Net match of `seats` seats prepared on `d` as the main menu prepares it.
  void PrepareNetMatch(OnlineDevice& d, int seats);
  // Signs `d` in as a guest and waits for the lobby.
  bool SignIn(OnlineDevice& d);
  // Registers `login`, confirms it by the mailed link and signs `d` in with it.
  void SignInAccount(OnlineDevice& d, const std::string& login, const std::string& password);

  std::string Host() const;
  OnlineDevice* current = nullptr;
  std::unique_ptr<ServerProcess> server;
  std::vector<std::unique_ptr<OnlineDevice>> devices;

 private:
  void Swap(OnlineDevice& d);
  // The match flow's part that the tests play: the countdown, own turns, passes for leavers.
  void OnTurn();
  void OnTime();
  void SendPass(int seat);
  // The local player's shot: the 1x1 at the first open cell of the next seat's sea.
  void SendShot(int seat);
  engine::Subscription tables_, lobby_, message_, turn_, time_;
};

}  // namespace nftest
