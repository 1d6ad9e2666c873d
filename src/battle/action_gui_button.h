// SPDX-License-Identifier: GPL-3.0-or-later
// The action bar of the battle screen (the select-strike button, the result button and the menu
// button) and the operations that end a shot or a pass. It also fires the robot's shot: the
// robot's choice waits in a routine for the robot's delay and fires only when its token is still
// current. At most one such routine lives at a time, and stopping the robot ends it.
//
// Node tree made by MakeActionGUIButton (hung from the bottom of its parent):
//   ActionGUIButton                    this component; never hidden, so the robot's routine lives
//     ButtonContainer                  the bar itself; hidden while a finger is on a sea
//       button_menu                    the in-game menu
//       button_selectstrike            the strike panel; icon and nameregion of the selected kind
//         icon, text, nameregion
//       button_result                  the score board again (after the end of a match)
#pragma once

#include <string>

#include "core/game_history.h"
#include "core/game_settings.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"
#include "flow/battle_view.h"
#include "rules/logic.h"

namespace nf {

class ActionController;
class CoreConfigController;
class CoreController;
class GameController;
class GUIPanelSelectStrike;
class GUIStrike;
class MenuRoutes;
class TimerControllerComponent;

class ActionGUIButton : public engine::Component, public BattleActions {
 public:
  ActionGUIButton();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  BattleView* guiController = nullptr;
  MenuRoutes* menuController = nullptr;
  engine::Handle<GameController> gameController;  // the turn timer
  engine::Handle<ActionController> actionController;
  engine::Handle<GUIStrike> gUIStrike;
  engine::Handle<GUIPanelSelectStrike> gUIPanelSelectStrike;

  engine::Handle<engine::Node> ButtonContainer;
  engine::Handle<engine::Button> button_selectstrike, button_result, button_menu;
  engine::Handle<engine::Text> selectstrikename;  // the select-strike button's second label
  engine::Handle<engine::Image> selectstrikeicon;

  // The controls.
  void ActionSelectStrike();
  void ActionResult();
  void ActionMenu();

  void ShowPanel(bool arg);
  void HideInGame() override;
  void HideAll();
  void OpenButtonPlayer() override;
  void ShowResultButton(bool show) override;
  void SetActiveTap(bool active) override;
  // The selected kind's name and icon on the select-strike button.
  void UpdateSelectStrikeButton();
  // The select-strike button only when every strike kind is offered.
  void ActionSettings(const GameSettings& gameSettings);

  void Pass() override;
  void NetPass() override;
  void ActionSetTurn() override;

  // The robot's turn on one device: the robot chooses at once and its shot waits for the
  // robot's delay (|speedrobot|, or the slider's upper end once no human is left).
  void RunRobotTurn();
  // Waits `delay` seconds, then fires the robot's choice if its token is still current.
  engine::Routine WatingActionRoseTurn(Logic::LogicToken token, double delay);
  // Starts the waiting routine, ending any earlier one first.
  void StartRobotShot(const Logic::LogicToken& token, double delay);
  // Ends the waiting routine, if one runs.
  void StopRobotShot();
  bool RobotShotPending() const { return static_cast<bool>(robotShot_); }

  // The shot (or pass) being made: the targeting's record, or this bar's own without one.
  GameHistory& StrikeHistory();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  TimerControllerComponent* Timer() const;
  bool IsNet() const;

  engine::RoutineId robotShot_;
  engine::Subscription robotStopped_;
  GameHistory strikeHistory_;
};

ActionGUIButton& MakeActionGUIButton(engine::Node& parent, std::string name = "ActionGUIButton");

}  // namespace nf
