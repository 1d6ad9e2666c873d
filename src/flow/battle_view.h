// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen and its action bar as the match flow sees them. The flow sits below the
// screens, so it reaches them only through these two interfaces:
//   BattleView     is implemented by the battle screen's hub (GuiController) and forwards to its
//                  seas, badges, strike panel, status line and next-player panel;
//   BattleActions  is implemented by the action bar (ActionGUIButton with ActionController): taps
//                  on and off, the select-strike button, the result button, ending a shot or pass.
// GameController holds one of each; the scene assembly hands them over when it wires the match.
#pragma once

#include <string>

#include "engine/math.h"

namespace nf {

class BattleView {
 public:
  virtual ~BattleView() = default;

  // --- the screen as a whole (GuiController)
  // Builds the seas and badges for the match in gameState and sets the screen up for its game
  // type. Called once per match, when its first turn data arrives.
  virtual void ActionSetGUIBeginGame() = 0;
  // Refreshes everything after a shot, a pass or a received turn: grids from the history,
  // badges, the aimed sea, the effects of the last entry, the statistics panel.
  virtual void UpdateGUIGame() = 0;
  // Disables the select-strike button and hides the next-player and strike panels.
  virtual void HideAllPanels() = 0;

  // --- badges (GUIPlacePlayers)
  // Opens the turn of GameTurn.playerturnindex: starts the timer, the robot, the hand-over panel
  // or the human's taps, by the player's type and the game type.
  virtual void SetOpenPlayer() = 0;
  // Names, ranks, avatars and marks of every badge.
  virtual void UpdateIconsPlayers() = 0;
  // Scores and fleet summaries of every badge.
  virtual void UpdateScorePlayers() = 0;
  // Removes every "whose turn" mark (the end of a match).
  virtual void ClearMarkTurns() = 0;

  // --- the hand-over panel (GUIPanelNextPlayer)
  virtual void HidePanelNextPlayer() = 0;

  // --- strike choice (GUIPanelSelectStrike) and aim (GUIStrike)
  // Back to the single-cell strike; every turn opens with it.
  virtual void DefaultStrike() = 0;
  // Removes the strike image, the preview and the coordinate marks; empties the preview list.
  virtual void ClearTarget() = 0;

  // --- seas (GUIFieldController)
  // Shows the seas the current player may attack.
  virtual void ShowAttackField() = 0;
  // Redraws every sea from the history.
  virtual void UpdateFields() = 0;
  // Reveals every fleet (the end of a match).
  virtual void ShowAllShips() = 0;

  // --- the status line (GUIPointTimer)
  // The countdown text in a colour; the text "0" reads "--:--" (no time limit).
  virtual void SetTimerText(const std::string& timer, const engine::Color& color) = 0;
  // Only the colour of the countdown digits.
  virtual void SetTimerColor(const engine::Color& color) = 0;
  // The countdown's own colour, (0.5, 0.5, 0.5, 1) unless the theme says otherwise.
  virtual engine::Color TimerDefaultColor() const = 0;
  // The turn message ("Your turn", the countdown, "Time is over", the result label); an empty
  // text hides the label.
  virtual void SetTextLevel(const std::string& text) = 0;
  // A chat line, a friend notice or a like shown for a few seconds at the badge of seat `seat`.
  virtual void ShowChat(const std::string& text, int seat) = 0;
};

class BattleActions {
 public:
  virtual ~BattleActions() = default;

  // Taps on every battle sea reach the targeting (true) or only hide the bar and zoom (false).
  virtual void SetActiveTap(bool active) = 0;
  // The select-strike button becomes interactive (a human's turn opens).
  virtual void OpenButtonPlayer() = 0;
  // The select-strike button becomes non-interactive.
  virtual void HideInGame() = 0;
  // Shows or hides the result button of the action bar.
  virtual void ShowResultButton(bool show) = 0;
  // Makes an empty history entry for the player whose turn it is as the shot to record.
  virtual void Pass() = 0;
  // Pass, then ActionSetTurn, unless an online turn belongs to another device.
  virtual void NetPass() = 0;
  // Ends a shot or a pass: taps off, timer stopped, entry recorded, screen refreshed, turn moved
  // on when nothing was hit, turn sent.
  virtual void ActionSetTurn() = 0;
};

}  // namespace nf
