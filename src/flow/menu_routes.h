// SPDX-License-Identifier: GPL-3.0-or-later
// The menus as the match flow and the battle screen see them. The menus' hub (MenuController)
// implements MenuRoutes; until the menus exist the scene assembly provides a plain one.
// The tutorial's page notification lives here too, so the flow can listen to it without knowing
// the guide screen.
#pragma once

#include "engine/event.h"
#include "rules/score_records.h"

namespace nf {

class MenuRoutes {
 public:
  virtual ~MenuRoutes() = default;

  // Leaves the battle for the main menu (leaving a match, the end of a tutorial).
  virtual void ShowMenuToMenuMain() = 0;
  // Closes every menu screen so the battle screen is in front (a match starts).
  virtual void CloseMenuToPlay() = 0;

  // The play-again control of the in-game menu: shown after a match on one device ends, hidden
  // when a match starts.
  virtual void ShowPlayAgainButton(bool show) = 0;
  // The in-game submenu of the settings screen (the action bar's menu button).
  virtual void ShowInGameSubmenu() = 0;

  // The end of a match: the score board of `result` (its title and its sorted players), marked as
  // in game, with the board's field-size buttons hidden, shown after `delay` seconds.
  virtual void ShowScoreBoardInGame(const BestPlayers& result, double delay) = 0;
  // The score panel again (the action bar's result button).
  virtual void ShowScorePanel() = 0;

  // The statistics panel of the match.
  virtual void UpdateStatistics() = 0;
  virtual void HideStatistics() = 0;

  // The touch calibration screen (opened once ever, by the first match setup).
  virtual void ShowCalibration() = 0;
  // Stores the device setting focusfield (the first-match question of the battle screen).
  virtual void FocusField(bool on) = 0;

  // Leaving an online match: the online screen again, with its lobby.
  virtual void ShowOnlineScreen() {}
  // The local player's own statistics for `fieldsize`, outside a match (a player already out
  // who leaves sees what the match counted).
  virtual void ShowLocalStatistics(int /*fieldsize*/) {}
};

// Raised by the guide with the page it reached: page 1 starts the tutorial match, page 6 leaves it.
struct TutorialEvents {
  static inline engine::Event<int> TutorialPage;
};

}  // namespace nf
