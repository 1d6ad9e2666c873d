// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/side_screens.h"

#include "battle/gui_env_controller.h"
#include "battle/gui_place_players.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "menus/menu_config_system.h"
#include "menus/menu_controller.h"
#include "menus/menu_name_edit.h"
#include "menus/menu_recent_matches.h"
#include "menus/menu_score.h"
#include "menus/menu_shop.h"
#include "menus/menu_statistics.h"
#include "menus/menu_touch_calibrate.h"
#include "menus/theme_controller.h"

namespace nf {

// Builds the side screens, then joins them in three ways: pointers between the screens, pointers
// in the MenuController, and closures in the controller's hooks through which it reaches the
// settings, score, statistics and shop screens. Creation comes first because each joining step
// needs both ends to exist. The battle screen must already stand under `canvas` for the decoration
// layer to be found, while badge pictures are looked up only when asked for. The returned struct
// holds plain pointers and owns nothing.
SideScreens MakeSideScreens(engine::Node& layer, engine::Node& canvas, MenuController& controller) {
  SideScreens s;
  // The theme applicator first, so the settings screen finds the themes when it starts.
  s.themeController = &MakeThemeController(canvas);
  engine::Node& overlay = canvas.AddChild("MenusOverlay");
  overlay.rectTransform().Stretch();
  s.overlay = &overlay;

  s.menuConfigSystem = &MakeMenuConfigSystem(layer, overlay);
  s.menuNameEdit = &MakeMenuNameEdit(layer);
  // The shop opens from the main menu and over a match, so it lies on the overlay too.
  s.menuShop = &MakeMenuShop(overlay);
  s.menuScore = &MakeMenuScore(overlay);
  s.menuStatistics = &MakeMenuStatistics(overlay);
  // Not part of SideScreens: only the score screen and the controller are given it.
  MenuRecentMatches& recent = MakeMenuRecentMatches(overlay);
  s.menuTouchCalibrate = &MakeMenuTouchCalibrate(overlay);

  MenuConfigSystem& config = *s.menuConfigSystem;
  config.menuController = &controller;
  config.menuNameEdit = s.menuNameEdit;
  config.menuTouchCalibrate = s.menuTouchCalibrate;
  // Hidden nodes are searched too, so an inactive battle screen is still found; without a
  // GUIEnvController the decorationLayer is left as it was.
  if (auto* env = canvas.GetComponentInChildren<GUIEnvController>(true))
    config.decorationLayer = &env->node();
  s.menuNameEdit->menuController = &controller;
  s.menuShop->menuController = &controller;
  s.menuScore->menuController = &controller;
  s.menuScore->menuStatistics = s.menuStatistics;
  s.menuScore->menuConfigSystem = s.menuConfigSystem;
  s.menuScore->menuRecentMatches = recent;
  // The recent matches come back to the best players; a replay leaves to this list again, over
  // the main menu.
  engine::Handle<MenuScore> board(*s.menuScore);
  // A plain pointer, unlike the handles: the replay closures use it unchecked, so the controller
  // must outlive them.
  MenuController* routes = &controller;
  recent.onClose = [board] {
    if (board) board->ActionShowBestScore();
  };
  recent.openReplay = [routes](const GameState& final, std::function<void()> back) {
    // False tells the caller that no replay was opened. The hook is read at call time, so it may
    // be set after this function returns.
    if (!routes->hooks.openReplay) return false;
    return routes->hooks.openReplay(final, [routes, back] {
      // The main menu is shown before `back` runs, so the list comes up over it and not the other
      // way round.
      routes->ShowMenuToMenuMain();
      if (back) back();
    });
  };
  controller.menuRecentMatches = recent;
  // At the end of a match each row shows the picture of that seat's badge on the match screen.
  engine::Handle<engine::Node> scene(canvas);
  s.menuScore->badgePicture = [scene](int playerindex) -> engine::SpriteRef {
    // Looked up anew at each call, so badges made since are found; a lost canvas, a missing
    // GUIPlacePlayers or a seat without a badge icon gives null.
    auto* places = scene ? scene->GetComponentInChildren<GUIPlacePlayers>(true) : nullptr;
    if (!places) return nullptr;
    for (const auto& badge : places->playerslist)
      if (badge && badge->playerindex == playerindex && badge->PlayerIcon)
        return badge->PlayerIcon->ShownSprite();
    return nullptr;
  };

  controller.menuConfigSystem = s.menuConfigSystem;
  controller.menuNameEdit = s.menuNameEdit;
  controller.menuTouchCalibrate = s.menuTouchCalibrate;
  controller.menuShop = s.menuShop;
  controller.menuScore = s.menuScore;
  controller.menuStatistics = s.menuStatistics;

  // The hooks are kept in the controller and may outlast a screen, so each closure holds a handle
  // and does nothing once its screen is gone.
  engine::Handle<MenuConfigSystem> settings(config);
  engine::Handle<MenuScore> score(*s.menuScore);
  engine::Handle<MenuStatistics> stats(*s.menuStatistics);
  engine::Handle<MenuShop> shop(*s.menuShop);
  auto& hooks = controller.hooks;
  hooks.hidePanelSubmenu = [settings] {
    if (settings) settings->SetActiveSubmenu(false);
  };
  hooks.showPlayAgainButton = [settings](bool show) {
    if (settings) settings->ShowPlayAgainButton(show);
  };
  hooks.showInGameSubmenu = [settings] {
    if (settings) settings->SetActiveSubmenu(true);
  };
  hooks.showScoreBoardInGame = [score](const BestPlayers& result, double delay) {
    if (score) score->ShowScoreBoardInGame(result, delay);
  };
  hooks.showScorePanel = [score] {
    if (score) score->ActionShowPanel();
  };
  hooks.updateStatistics = [stats] {
    if (stats) stats->UpdateStatistics();
  };
  hooks.hideStatistics = [stats] {
    if (stats) stats->ActionHidePanel();
  };
  hooks.focusField = [settings](bool on) {
    if (settings) settings->FocusField(on);
  };
  hooks.updateCoin = [shop] {
    if (shop) shop->UpdateCoin();
  };
  hooks.showRobotSpeed = [settings](bool show) {
    if (settings) settings->ShowRobotSpeed(show);
  };
  hooks.showBestScore = [score] {
    if (score) score->ActionShowBestScore();
  };
  return s;
}

}  // namespace nf
