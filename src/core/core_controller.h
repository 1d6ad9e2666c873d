// SPDX-License-Identifier: GPL-3.0-or-later
// The hub of a match: the current GameState, the local player, the flags of this device and one
// instance of each rule controller. The rule controllers are defined by the rules, which fill the
// slots below through nf::RulesBuild (rules/rules_build.h); the core never sees their insides.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/data_field.h"
#include "core/flags_local.h"
#include "core/game_history.h"
#include "core/game_state.h"
#include "core/game_turn.h"
#include "core/hub_slot.h"
#include "core/player.h"
#include "core/ref.h"
#include "core/save_controller.h"

namespace nf {

class PlayersController;
class ScoreController;
class ServerController;
class HistoryController;
class ShipsController;
class FieldsController;
class Logic;

class CoreController {
 public:
  using GameState = nf::GameState;
  using Players = nf::Players;
  using Player = nf::Player;
  using GameTurn = nf::GameTurn;
  using GameHistory = nf::GameHistory;
  using DataField = nf::DataField;
  using FlagsLocal = nf::FlagsLocal;

  // The single hub, made on the first call. Making it reads no storage.
  static CoreController& CoreBuild();
  // The hub when it has been made, else nullptr.
  static CoreController* Instant();
  // Forgets the hub (tests): the next CoreBuild makes a fresh one with empty rule slots.
  static void Reset();

  CoreController(const CoreController&) = delete;
  CoreController& operator=(const CoreController&) = delete;

  // Invalidates the robot's pending choice (the old Logic's token becomes 0), then makes a new
  // Logic wired to the hub. Called once per match by the match start.
  void CreateLogic();

  // The person using this device; an online match puts this same object into the player list.
  Ref<Player> localplayer = New<Player>();
  // The current match; loading a save or applying a server table replaces it.
  Ref<GameState> gameState = New<GameState>();
  std::shared_ptr<PlayersController> playersController;
  std::shared_ptr<ScoreController> scoreController;
  std::shared_ptr<ServerController> serverController;
  FlagsLocal flagslocal;  // replaced for every new match
  std::shared_ptr<HistoryController> historyController;
  std::shared_ptr<ShipsController> shipsController;
  std::shared_ptr<FieldsController> fieldsController;
  SaveController saveController{*this};
  std::shared_ptr<Logic> logic;  // replaced for every new match by CreateLogic

  // How the rules make and stop a robot, installed by nf::RulesBuild. logicStop sets the given
  // Logic's LogicTokenMaster to 0.
  std::function<std::shared_ptr<Logic>(CoreController&)> logicFactory;
  std::function<void(Logic&)> logicStop;
  // The last robot token issued by any Logic of this hub. A new Logic's draws skip it, so a
  // choice made before CreateLogic never becomes current again.
  int logictokenlast = 0;

 private:
  friend class HubSlot<CoreController>;
  CoreController();
};

}  // namespace nf
