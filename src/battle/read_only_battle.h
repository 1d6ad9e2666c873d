// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen opened for a given match and driven from outside: a replay of a finished
// match, a watched online table. Whoever drives it (a "player" of the view) hands it the state to
// show, as often as a new one arrives, and may have the newest shot played with its beams,
// arrows, sounds and explosions.
//
// While it is open the hub holds a copy of the shown state with FlagsLocal.viewonly set, so
// nothing the flow could be asked for is fired, sent, saved or charged; the seas take no shots,
// the action bar, the strike panel, the hand-over panel and the battle keys are off and the badges
// open nothing. Every fleet the state holds is in view (a watched table holds only the sunk ones).
// Closing puts the hub's own match, its flags and its screen back as they were.
//
// Node tree made by MakeReadOnlyBattle (under the battle panel, where the action bar is):
//   ReadOnlyBattle        this component; shown only while open
//     controls            the bar for the players' controls, as high as the action bar until a
//                         player sets its height; each player keeps its controls in a child of
//                         its own there, shown only while it drives the view
//
// A live feed:
//   view.Open(firstTable);              // false: not a match that can be shown, nothing changed
//   view.Show(nextTable, true);         // each new table; the newest shot is played
//   view.Close();
#pragma once

#include <functional>
#include <string>

#include "core/flags_local.h"
#include "core/game_state.h"
#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class ActionGUIButton;
class BattleKeys;
class GuiController;

class ReadOnlyBattle : public engine::Component {
 public:
  engine::Handle<GuiController> guiController;
  engine::Handle<ActionGUIButton> actionGUIButton;
  engine::Handle<BattleKeys> battleKeys;
  // Where the player of the view lays its controls; active while the view is open.
  engine::Handle<engine::Node> controls;

  // Opens the battle screen over a copy of `state` (or shows it when already open) with every
  // menu closed. False, with nothing changed, when `state` is not a match that can be shown: it is
  // checked as a table answered to a seat is, since it may come from the store or the network.
  bool Open(const GameState& state);
  // Shows `state` of the match on view. With `animate` the seas follow the shots it adds to the
  // one shown, and its newest shot plays its effects; otherwise (a step back, a jump, another
  // match) the screen is made afresh without effects. False (nothing changed) when the view is
  // closed or `state` cannot be shown.
  bool Show(const GameState& state, bool animate);
  // The status line's message (the shot on view, the match's end).
  void SetCaption(const std::string& text);
  // Puts the hub's own match and the screen back. Nothing when not open.
  void Close();

  bool IsOpen() const { return open_; }
  // The state on view (the hub's, while open).
  const GameState* Shown() const;

 private:
  void Refresh(bool rebuild, bool animate);
  void RestoreScreen();
  bool open_ = false;
  Ref<GameState> saved_;
  FlagsLocal savedFlags_;
  std::function<void(int)> savedIconClick_;
  bool keysWereOn_ = false;
  bool tapsWereOn_ = false;
  engine::Handle<engine::Node> savedContainer_;
  // The status line as the hub's match left it.
  std::string savedTimer_, savedCaption_;
};

ReadOnlyBattle& MakeReadOnlyBattle(engine::Node& parent);

}  // namespace nf
