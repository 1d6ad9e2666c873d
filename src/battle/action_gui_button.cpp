// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/action_gui_button.h"

#include <utility>

#include "battle/action_controller.h"
#include "battle/battle_pictures.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_strike.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "flow/game_controller.h"
#include "flow/menu_routes.h"
#include "flow/robot_turn.h"
#include "flow/server_controller.h"
#include "flow/timer_controller_component.h"
#include "platform/log.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"

namespace nf {

// Drives the bar at the bottom of the battle screen and closes each shot or pass made through it.
// ActionSetTurn is the common end: it switches taps off, stops the timer and the robot's wait,
// then hands the record from StrikeHistory to ServerSendShot. The robot's choice runs from
// RunRobotTurn through StartRobotShot to WatingActionRoseTurn, and robotShot_ holds the id of the
// waiting routine so that it can be ended early. Pointers and handles may be unset, so the methods
// test them before use.
ActionGUIButton::ActionGUIButton()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

void ActionGUIButton::Awake() {
  // The listener captures this, so OnDestroy has to drop the subscription; otherwise a later
  // RobotStopped would call into a destroyed component.
  robotStopped_ = RobotEvents::RobotStopped.Add([this] { StopRobotShot(); });
  if (button_selectstrike)
    button_selectstrike->onClick.AddListener([this] { ActionSelectStrike(); });
  if (button_result) button_result->onClick.AddListener([this] { ActionResult(); });
  if (button_menu) button_menu->onClick.AddListener([this] { ActionMenu(); });
}

void ActionGUIButton::OnDestroy() {
  robotStopped_.Reset();
}

// Null while no gameController is set, so callers test the result.
TimerControllerComponent* ActionGUIButton::Timer() const {
  return gameController ? &gameController->Timer() : nullptr;
}

bool ActionGUIButton::IsNet() const {
  return coreController.gameState->gameSettings->indexgametype == GameType::Net;
}

// Returns a reference, so what Pass writes here is the same record that ActionSetTurn sends a
// moment later.
GameHistory& ActionGUIButton::StrikeHistory() {
  return gUIStrike ? gUIStrike->strikeHistory : strikeHistory_;
}

// --- the bar

void ActionGUIButton::ActionSelectStrike() {
  if (gUIPanelSelectStrike) gUIPanelSelectStrike->ActionShowPanel();
}

void ActionGUIButton::ActionResult() {
  if (menuController) menuController->ShowScorePanel();
}

void ActionGUIButton::ActionMenu() {
  if (menuController) menuController->ShowInGameSubmenu();
}

void ActionGUIButton::ShowPanel(bool arg) {
  if (ButtonContainer) ButtonContainer->SetActive(arg);
}

// Only makes the button unresponsive; it stays on screen, and OpenButtonPlayer undoes this.
// ShowResultButton, by contrast, switches the whole node.
void ActionGUIButton::HideInGame() {
  if (button_selectstrike) button_selectstrike->SetInteractable(false);
}

void ActionGUIButton::HideAll() {
  HideInGame();
  ShowResultButton(false);
}

void ActionGUIButton::OpenButtonPlayer() {
  if (button_selectstrike) button_selectstrike->SetInteractable(true);
}

void ActionGUIButton::ShowResultButton(bool show) {
  if (button_result) button_result->node().SetActive(show);
}

void ActionGUIButton::SetActiveTap(bool active) {
  if (actionController) actionController->SetActiveTap(active);
}

void ActionGUIButton::UpdateSelectStrikeButton() {
  if (!gUIPanelSelectStrike) return;
  const auto& kind = gUIPanelSelectStrike->RegionStrike();
  if (selectstrikename) selectstrikename->SetText(kind.nameregion);
  if (selectstrikeicon) selectstrikeicon->SetSprite(BattlePictures::StrikeIcon(kind.index));
}

// With any other indexuseweapon the node is inactive, and BattleKeys then refuses the number keys
// and S as well, because it tests activeInHierarchy.
void ActionGUIButton::ActionSettings(const GameSettings& gameSettings) {
  if (button_selectstrike) button_selectstrike->node().SetActive(gameSettings.indexuseweapon == 0);
}

// --- ending a shot or a pass

void ActionGUIButton::Pass() {
  // Only fills in the record; the turn does not move until ActionSetTurn is called. Starting from
  // a fresh GameHistory keeps the fields of an earlier shot out of the pass.
  platform::Log("passing");
  GameHistory pass;
  pass.playerindex = coreController.gameState->gameTurn->playerturnindex;
  pass.fieldindex = 0;
  StrikeHistory() = pass;
}

// Off the net the first test fails and the pass always goes on to ActionSetTurn. In a net game
// with turn index 1 and local player index 0, the record is overwritten but nothing is sent from
// here.
void ActionGUIButton::NetPass() {
  Pass();
  // Online only the device of the player whose turn it is records and sends the pass.
  if (IsNet() && coreController.gameState->gameTurn->playerturnindex !=
                     coreController.localplayer->dataplayer->playerindex)
    return;
  ActionSetTurn();
}

void ActionGUIButton::ActionSetTurn() {
  auto& core = coreController;
  // Taps go off first, so a second release can never fire twice.
  SetActiveTap(false);
  if (actionController) actionController->PrepareAction();
  if (auto* timer = Timer()) timer->StopTimer();
  HideInGame();
  StopRobotShot();

  // The one shot function resolves the entry, passes the turn after a miss and tests the end;
  // the screen is redrawn before the turn is sent on.
  ServerController::Of(core).ServerSendShot(StrikeHistory(), [this] {
    // Runs as a callback from inside ServerSendShot, so guiController is tested at that time and
    // not when the shot is handed over.
    if (guiController) guiController->UpdateGUIGame();
  });
}

// --- the robot

void ActionGUIButton::RunRobotTurn() {
  auto logic = coreController.logic;
  if (!logic) return;
  // The callback keeps the logic that was asked and checks the token against that one, not against
  // whatever coreController.logic holds when the choice arrives.
  logic->RunLogicTurn([this, logic](const Logic::LogicToken& choice) {
    if (!logic->IsPoolLogic(choice.token)) return;
    StartRobotShot(choice, RobotShotDelay(coreController, coreConfigController.configSystem));
  });
}

// An earlier wait is ended even when this component is inactive and no new one can start.
void ActionGUIButton::StartRobotShot(const Logic::LogicToken& token, double delay) {
  StopRobotShot();
  if (!isActiveAndEnabled()) return;
  robotShot_ = StartRoutine(WatingActionRoseTurn(token, delay));
}

void ActionGUIButton::StopRobotShot() {
  if (!robotShot_) return;
  // The id is copied and robotShot_ cleared before the routine is stopped, so RobotShotPending
  // already reads false and a nested call returns at once.
  const auto id = robotShot_;
  robotShot_ = {};
  StopRoutine(id);
}

// The token is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle after the wait.
engine::Routine ActionGUIButton::WatingActionRoseTurn(Logic::LogicToken token, double delay) {
  co_await engine::WaitSeconds{delay};
  // Cleared before anything fires: ActionSetTurn calls StopRobotShot, which would otherwise stop
  // the very routine it is running in.
  robotShot_ = {};
  // The choice is stale once the turn was cut short, the robot replaced or the match left.
  auto logic = coreController.logic;
  if (!logic || !logic->IsPoolLogic(token.token)) co_return;
  logic->StopLogic();  // a choice fires once
  ShotReport report;
  if (gUIStrike) report = gUIStrike->RobotShoot(token.logichistory);
  if (!report.fired) {
    // A robot that cannot fire passes, so the match never stalls on its turn.
    platform::Log("robot could not fire");
    // Goes to ActionSetTurn directly and not through NetPass, so the comparison with the local
    // player does not apply to the robot.
    Pass();
    ActionSetTurn();
  }
}

// --- the bar's objects

namespace {

// Both anchors are the same point, so `size` is the button's real size and `anchor` a fraction of
// the bar: {0.86, 0.5} centres it at 86% of the width, half way up.
engine::Button& AddButton(engine::Node& parent, const std::string& name, engine::Vec2 anchor,
                          engine::Vec2 size) {
  engine::Node& node = parent.AddChild(name);
  auto& rt = node.rectTransform();
  rt.SetAnchors(anchor, anchor);
  rt.SetPivot({0.5f, 0.5f});
  rt.SetSizeDelta(size);
  auto& image = node.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("menu/action_button"));
  image.SetType(engine::Image::Type::Sliced);
  auto& button = node.AddComponent<engine::Button>();
  button.SetTargetGraphic(engine::Handle<engine::Graphic>(&image));
  return button;
}

// The text may shrink from `size` down to 16 to fit inside the insets. It is no raycast target, so
// it does not take the pointer from the button beneath.
engine::Text& AddLabel(engine::Node& parent, const std::string& name, const std::string& text,
                       int size) {
  engine::Node& node = parent.AddChild(name);
  node.rectTransform().Stretch({16, 10}, {-16, -10});
  auto& label = node.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetFontStyle(engine::FontStyle::Bold);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetBestFit(true, 16, size);
  label.SetColor(engine::Color::White());
  label.SetRaycastTarget(false);
  return label;
}

// An empty `picture` leaves the image without a sprite for the caller to set, as the select-strike
// icon does with StrikeIcon.
engine::Image& AddIcon(engine::Node& parent, const std::string& name, const std::string& picture,
                       float size) {
  engine::Node& node = parent.AddChild(name);
  node.rectTransform().SetSizeDelta({size, size});
  auto& image = node.AddComponent<engine::Image>();
  if (!picture.empty()) image.SetSprite(BattlePictures::Piece(picture));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  return image;
}

}  // namespace

ActionGUIButton& MakeActionGUIButton(engine::Node& parent, std::string name) {
  engine::Node& root = parent.AddChild(std::move(name));
  auto& rt = root.rectTransform();
  // Anchored along the parent's bottom edge over its full width, 200 high and raised by 20.
  rt.SetAnchors({0, 0}, {1, 0});
  rt.SetPivot({0.5f, 0});
  rt.SetSizeDelta({0, 200});
  rt.SetAnchoredPosition({0, 20});

  engine::Node& bar = root.AddChild("ButtonContainer");
  bar.rectTransform().Stretch();

  engine::Button& menu = AddButton(bar, "button_menu", {0.14f, 0.5f}, {200, 170});
  AddIcon(menu.node(), "icon", "menu/icon_menu", 110);

  engine::Button& select = AddButton(bar, "button_selectstrike", {0.5f, 0.5f}, {440, 170});
  engine::Image& iconimage = AddIcon(select.node(), "icon", "", 130);
  iconimage.SetSprite(BattlePictures::StrikeIcon(0));
  iconimage.node().rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  iconimage.node().rectTransform().SetPivot({0, 0.5f});
  iconimage.node().rectTransform().SetAnchoredPosition({24, 0});
  engine::Text& kind = AddLabel(select.node(), "nameregion", "1x1", 56);
  // Replaces the stretch made by AddLabel to clear the icon. The icon covers 24 to 154 of the
  // button's 440 units, and the label starts at 0.36 * 440 = 158.4.
  kind.node().rectTransform().SetAnchors({0.36f, 0}, {1, 1});
  kind.node().rectTransform().SetOffsetMin({0, 14});
  kind.node().rectTransform().SetOffsetMax({-16, -14});

  engine::Button& result = AddButton(bar, "button_result", {0.86f, 0.5f}, {200, 170});
  AddIcon(result.node(), "icon", "menu/icon_scores", 110);
  result.node().SetActive(false);

  // The references are set before the component wakes, so Awake wires the buttons.
  root.SetActive(false);
  auto& self = root.AddComponent<ActionGUIButton>();
  self.ButtonContainer = bar;
  self.button_menu = menu;
  self.button_selectstrike = select;
  self.button_result = result;
  self.selectstrikename = kind;
  self.selectstrikeicon = iconimage;
  root.SetActive(true);
  // The bar starts with strike selection disabled; OpenButtonPlayer has to enable it.
  self.HideAll();
  return self;
}

}  // namespace nf
