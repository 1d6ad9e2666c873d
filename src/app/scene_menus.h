// The menus of the game scene until the menu screens are built: the main menu with its match
// buttons (a robot match of 2 to 9 seats, a match among friends, the saved match to continue),
// the in-game menu, and a plain list of the results at the end of a match. Implements the routes
// the match flow takes through the menus.
//
// Nodes (under the canvas):
//   MenuMain                      the main menu (title, buttons, version)
//     button_continue             resumes the saved match (shown only when one is stored)
//     button_single, button_friends, ...
//     seats/button_less, seats/text_seats, seats/button_more   the number of seats, 2 to 9
//   PanelSubmenu                  the in-game menu: button_exit, button_PlayAgain, button_close
//   MenuScore                     the result list: text_title, list/row_<i>, button_menu,
//                                 button_PlayAgain
#pragma once

#include <string>

#include "engine/app.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"
#include "flow/menu_routes.h"

namespace nf {

class GameController;
class MatchSetup;

class SceneMenus : public engine::Component, public MenuRoutes {
 public:
  engine::Handle<engine::Node> MenuMain, PanelSubmenu, MenuScore;
  engine::Handle<engine::Node> button_continue, button_PlayAgain, score_PlayAgain;
  engine::Handle<engine::Text> text_seats, score_title;
  engine::Handle<engine::Node> score_list;
  engine::Handle<GameController> gameController;
  MatchSetup* matchSetup = nullptr;

  // Seats of the next match (2 ... 9); starts from the remembered setting of a robot match.
  int seats = 3;

  // The main menu's controls.
  void ActionStartSingle();
  void ActionStartFriends();
  void ActionContinue();
  void ChangeSeats(int delta);
  // The game type of the saved match that may be continued (Single first), or -1.
  int ResumableGameType() const;

  // MenuRoutes.
  void ShowMenuToMenuMain() override;
  void CloseMenuToPlay() override;
  void ShowPlayAgainButton(bool show) override;
  void ShowInGameSubmenu() override;
  void ShowScoreBoardInGame(const BestPlayers& result, double delay) override;
  void ShowScorePanel() override;
  void UpdateStatistics() override;
  void HideStatistics() override;
  void ShowCalibration() override;
  void FocusField(bool on) override;

  // Fills the result list from a record (title and players in order).
  void FillScoreList(const BestPlayers& result);

 private:
  void StartMatch(int gametype, int players);
  engine::Routine ShowScoreLater(double delay);
  engine::RoutineId scoreDelay_;
};

// Builds the menus under the canvas in the text language (0 Russian, 1 English): the main menu of
// main_scene.h with the match controls added, the in-game menu and the result list.
SceneMenus& MakeSceneMenus(engine::App& app, int language);

}  // namespace nf
