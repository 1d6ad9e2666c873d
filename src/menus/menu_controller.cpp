// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_controller.h"

#include "battle/player_icon_gui.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "flow/net_bridge.h"
#include "menus/menu_game_settings.h"
#include "menus/menu_guide.h"
#include "menus/menu_main.h"
#include "menus/menu_score.h"
#include "menus/menu_state_ships.h"
#include "menus/menu_statistics.h"
#include "menus/player_gui_table.h"

namespace nf {

// Passes requests from the match flow and from other screens on to the menu screen that answers
// them. Screens are reached through handles, some by a dynamic_cast from the base panel type, and
// others through the hooks; each is tested first, so a missing one turns the call into nothing.
// ShowMenuToMenuMain and CloseMenuToPlay share HideMenuScreens and differ in whether the menu
// layer itself ends up shown or hidden. PanelStart shows the layer once, and started_ turns later
// calls into no-ops.
void MenuController::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  ActionShowPanel();
}

void MenuController::Show(const engine::Handle<MonoPanel>& panel) {
  if (panel) panel->ActionShowPanel();
}

void MenuController::ShowGameSetup() {
  if (menuGameSettings) menuGameSettings->ActionShowPanel();
}

void MenuController::ShowFleetSetup() {
  if (menuGameSettings) menuGameSettings->ActionStateShips();
}

void MenuController::SetOnlyFriends(bool on) {
  if (menuGameSettings) menuGameSettings->ActionToggleOnlyFiends(on);
}

void MenuController::ShowBestScoreOnline() {
  // The handle has the base panel type. The cast gives null both for an empty handle and for a
  // panel of another type, so one test covers both.
  if (auto* score = dynamic_cast<MenuScore*>(menuScore.get())) score->ActionShowBestScoreOnline();
}

void MenuController::ShowGuidePage(int index) {
  if (menuGuide) menuGuide->ActionShowTutorialByIndex(index);
}

void MenuController::ShowPlayerStatistics(const Ref<Player>& player, int fieldsize, bool ingame) {
  if (auto* stats = dynamic_cast<MenuStatistics*>(menuStatistics.get()))
    stats->PlayerLogoClickShowStatistics(player, fieldsize, ingame);
}

void MenuController::ShowScoreRow(engine::Node& parent, const Ref<Player>& player, int fieldsize,
                                  std::shared_ptr<engine::Picture> avatar) {
  // Returns before the lookup, so a null player neither makes a row nor clears one that already
  // shows somebody.
  if (!player) return;
  PlayerGUITable* row = parent.GetComponentInChildren<PlayerGUITable>(true);
  if (!row) {
    row = &MakePlayerGUITable(parent);
    row->node().rectTransform().Stretch();
  }
  row->UpdateScore(*player, fieldsize, false);
  row->SetPlace("");
  if (!row->playerIconGUI) return;
  row->playerIconGUI->SetIconTexture(std::move(avatar), false);
  // The action runs after this method has returned, so it holds a handle and tests it at the tap
  // instead of capturing `this`.
  engine::Handle<MenuController> self(*this);
  row->playerIconGUI->SetAction([self, player, fieldsize] {
    if (self) self->ShowPlayerStatistics(player, fieldsize, false);
  });
}

void MenuController::SetOnlineScoreSource(OnlineScoreSource source) {
  // Without a score screen the source is dropped, not kept for later, so menuScore must be set
  // before this is called.
  if (auto* score = dynamic_cast<MenuScore*>(menuScore.get()))
    score->getOnlineScore = std::move(source);
}

void MenuController::PlaceAboveMainMenu(engine::Node& screen) const {
  // With the main menu at index 2 the screen is given index 3. The index is read at the call, so a
  // later reordering is not followed.
  if (menuMain) screen.SetSiblingIndex(menuMain->node().GetSiblingIndex() + 1);
}

void MenuController::HideMenuScreens() {
  if (hooks.hidePanelSubmenu) hooks.hidePanelSubmenu();
  // The calibration opened with the first match set up closes when the match begins.
  for (auto* panel :
       {menuOnline.get(), menuShop.get(), menuTouchCalibrate.get(), menuRecentMatches.get()})
    if (panel) panel->ActionHidePanel();
  if (menuGameSettings) menuGameSettings->ActionHidePanel();
  if (menuStateShips) menuStateShips->ActionHidePanel();
}

void MenuController::ShowMenuToMenuMain() {
  // Polling stops before any screen changes, so no late table reopens what is being closed.
  if (netController) netController->StopTiks();
  HideMenuScreens();
  // A tutorial left through the in-match menu takes its guide along.
  if (menuGuide) menuGuide->ActionHidePanel();
  // The layer comes first because CloseMenuToPlay hides it, and the main menu is a child of it.
  ActionShowPanel();
  if (menuMain) menuMain->ActionShowPanel();
}

void MenuController::CloseMenuToPlay() {
  HideMenuScreens();
  // Hiding the layer covers the main menu too, which HideMenuScreens leaves alone. The guide hangs
  // from the canvas, not from this layer, so it can stay up during a match.
  ActionHidePanel();
}

void MenuController::ShowPlayAgainButton(bool show) {
  if (hooks.showPlayAgainButton) hooks.showPlayAgainButton(show);
}

void MenuController::ShowInGameSubmenu() {
  if (hooks.showInGameSubmenu) hooks.showInGameSubmenu();
}

void MenuController::ShowScoreBoardInGame(const BestPlayers& result, double delay) {
  if (hooks.showScoreBoardInGame) hooks.showScoreBoardInGame(result, delay);
}

void MenuController::ShowScorePanel() {
  if (hooks.showScorePanel) hooks.showScorePanel();
}

void MenuController::UpdateStatistics() {
  if (hooks.updateStatistics) hooks.updateStatistics();
}

void MenuController::ShowOnlineScreen() {
  if (menuMain) menuMain->ActionPreparePanelStartSetting(GameType::Net);
}

void MenuController::ShowLocalStatistics(int fieldsize) {
  if (auto* stats = dynamic_cast<MenuStatistics*>(menuStatistics.get()))
    stats->PlayerLogoClickShowStatistics(CoreController::CoreBuild().localplayer, fieldsize, false);
}

void MenuController::HideStatistics() {
  if (hooks.hideStatistics) hooks.hideStatistics();
}

void MenuController::ShowCalibration() {
  Show(menuTouchCalibrate);
}

void MenuController::FocusField(bool on) {
  if (hooks.focusField) hooks.focusField(on);
}

}  // namespace nf
