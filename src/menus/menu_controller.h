// SPDX-License-Identifier: GPL-3.0-or-later
// MenuController: the menu layer above the battle screen. It knows every menu screen and switches
// between the menu world and the battle: ShowMenuToMenuMain uncovers the main menu (a match ended
// or was left), CloseMenuToPlay hides every menu so the battle screen is in front (a match
// begins). It is the match flow's MenuRoutes.
//
// The screens of the settings, the shop, the score tables and the online play are joined through
// the hooks below, which their factories set; a route whose screen is not on the scene does
// nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/game_state.h"
#include "core/player.h"
#include "core/ref.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "flow/menu_routes.h"
#include "toolkit/mono_panel.h"

namespace nf {

class BattleView;
class NetBridge;
class MenuMain;
class MenuGameSettings;
class MenuStateShips;
class MenuGuide;

class MenuController : public MonoPanel, public MenuRoutes {
 public:
  BattleView* guiController = nullptr;
  NetBridge* netController = nullptr;
  engine::Handle<MenuMain> menuMain;
  engine::Handle<MenuGameSettings> menuGameSettings;
  engine::Handle<MenuStateShips> menuStateShips;
  engine::Handle<MenuGuide> menuGuide;
  // Screens of the other menus, shown and hidden as a whole by the routing.
  engine::Handle<MonoPanel> menuOnline, menuOnlineLogin, menuShop, menuScore, menuStatistics,
      menuConfigSystem, menuNameEdit, menuTouchCalibrate, menuRecentMatches;

  // What the settings, score and shop screens do for the routes they own.
  struct Hooks {
    std::function<void()> hidePanelSubmenu;         // the in-match menu panel
    std::function<void(bool)> showPlayAgainButton;  // its play-again control
    std::function<void()> showInGameSubmenu;        // opens the in-match menu
    std::function<void(const BestPlayers&, double)> showScoreBoardInGame;
    std::function<void()> showScorePanel;
    std::function<void()> updateStatistics, hideStatistics;
    std::function<void(bool)> focusField;      // stores the focusfield setting
    std::function<void()> updateCoin;          // the shop's coin display
    std::function<void(bool)> showRobotSpeed;  // the robot speed slider
    std::function<void()> showBestScore;       // the local best players
    // The replay of a finished match on the battle screen; `back` runs when it is left. False
    // when the match could not be shown.
    std::function<bool(const GameState& final, std::function<void()> back)> openReplay;
  } hooks;

  // Opens every screen hidden and shows the menu layer: the game opens on the main menu.
  void PanelStart() override;

  // MenuRoutes
  void ShowMenuToMenuMain() override;
  void CloseMenuToPlay() override;
  void ShowPlayAgainButton(bool show) override;
  void ShowInGameSubmenu() override;
  void ShowScoreBoardInGame(const BestPlayers& result, double delay) override;
  void ShowScorePanel() override;
  void UpdateStatistics() override;
  void HideStatistics() override;
  void ShowOnlineScreen() override;
  void ShowLocalStatistics(int fieldsize) override;
  void ShowCalibration() override;
  void FocusField(bool on) override;

  // Shows one of the other screens (settings, shop, best players, online), if it is there.
  static void Show(const engine::Handle<MonoPanel>& panel);

  // The routes the online screens take into the menus; each does nothing when its screen is not
  // on the scene.
  void ShowGameSetup();          // the match setup, to make a game
  void ShowFleetSetup();         // the fleet arrangement the setup opens
  void SetOnlyFriends(bool on);  // the setup's "friends only" switch
  void ShowBestScoreOnline();
  void ShowGuidePage(int index);
  void ShowPlayerStatistics(const Ref<Player>& player, int fieldsize, bool ingame);
  // The score row of `player` (avatar, name, rank, score) as the last child of `parent`, for
  // screens outside the menus: made on the first call, filled again on later ones. A tap on the
  // avatar opens his statistics for `fieldsize`, not in a match; no `avatar` shows the default
  // picture.
  void ShowScoreRow(engine::Node& parent, const Ref<Player>& player, int fieldsize,
                    std::shared_ptr<engine::Picture> avatar);
  // Where the best-players screen asks for the server's table of a field size.
  using OnlineScoreSource =
      std::function<void(int fieldsize, std::function<void(std::optional<BestPlayers>)> reply)>;
  void SetOnlineScoreSource(OnlineScoreSource source);
  // Puts `screen` right above the main menu, so the screens the main menu opens draw over it.
  void PlaceAboveMainMenu(engine::Node& screen) const;

 private:
  void HideMenuScreens();
  bool started_ = false;
};

}  // namespace nf
