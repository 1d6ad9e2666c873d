// SPDX-License-Identifier: GPL-3.0-or-later
// The match flow of the game screen: the turn loop, the reactions to every timer step and server
// report, the player who leaves, and the end of the match with its results.
//
// The flow never sees the screens' insides. It reaches them through the interfaces of
// flow/battle_view.h and flow/menu_routes.h, which the scene assembly hands over, and through the
// hub's ServerController. The next step of a match is always triggered by the end of a shot or
// pass (ServerDataOnceTurn), a step of the turn timer, a server report, or a control.
#pragma once

#include <memory>
#include <string>

#include "core/game_turn.h"
#include "engine/component.h"
#include "engine/event.h"
#include "flow/timer_controller.h"
#include "flow/timer_controller_component.h"

namespace nf {

class BattleActions;
class BattleView;
struct BestPlayers;
class CoreConfigController;
class CoreController;
class MenuRoutes;
class NetBridge;

class GameController : public engine::Component {
 public:
  GameController();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  BattleView* guiController = nullptr;
  MenuRoutes* menuController = nullptr;
  NetBridge* netController = nullptr;
  BattleActions* actionController = nullptr;

  // The turn timer of the match screen, attached to this object when it wakes.
  TimerControllerComponent& Timer();

  // A new turn was sent or received: the turn loop.
  void UpdateServerDataOnceTurn();
  // An online table was applied.
  void UpdateServerDataOnceTime();
  // One step of the turn timer.
  void TimerControllerLocalData(int timer);
  // The hot-seat player takes the device: panel hidden, timer started, taps and button on.
  void ActionOpenChipPlayer();
  // Ends the current player's turn as a shot ends it, with the pass counter back at 0.
  void ActionPlayerTurn();
  // The exit-to-menu control: asks "Leave the game?" and leaves on "Yes".
  void ActionEndGame();
  // Leaves the match. On one device the save slot stays for resuming.
  void ActionForEnd();
  // Ends the match: results, best players, score board and the result label.
  void ShowCalculateEndGame();
  // The server reports the local fleet destroyed.
  void serverStateOutPlayer();
  // The tutorial reached `page`: 1 starts its match, 6 leaves it.
  void TutorialPage(int page);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsNet() const;
  int LocalIndex() const;
  bool LocalHoldsTurn() const;
  std::string ResultText(const BestPlayers& result) const;
  // The ended match among the ones kept for replays and the player's record.
  void KeepFinishedMatch();
  // The score board's headline: who won, and whether the local player won or lost ("You won!",
  // "You lost\nErasery_2 won"; among friends "Anna won!"); "Battle is over" without a winner.
  std::string EndHeadline(const BestPlayers& result) const;
  // Shows the table's chat line at its sender's badge when it is new to this device.
  void ShowTableChat();

  engine::Handle<TimerControllerComponent> timer_;
  engine::Subscriptions subscriptions_;
  TimerController::Subscription timerStep_;
  // The chat line of the last table, so that a line is shown once while tables keep carrying it.
  GameMessage lastChat_;
};

}  // namespace nf
