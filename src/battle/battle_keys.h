// SPDX-License-Identifier: GPL-3.0-or-later
// Battle play from the keyboard: an aiming cursor over the seas one may fire at, moved with the
// arrows (and W, A, D), Tab and Shift+Tab for the next and previous sea, 1 to 7 for the strike
// kind, S for the strike panel, Enter or Space to fire, Escape for the in-match menu.
//
// The cursor's cell is fired at through the sea's own tap source (TapController::ExactTap), so a
// key shot takes the same path as a finger's or the mouse's: one shot, one history entry, the same
// save. The keys act only while the battle screen is the one in front.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/event_system.h"
#include "engine/node.h"

namespace nf {

class ActionGUIButton;
class GUIField;
class GUIFieldController;
class GUIPanelSelectStrike;
class GUIStrike;

class BattleKeys : public engine::Component {
 public:
  engine::Handle<GUIFieldController> gUIFieldController;
  engine::Handle<GUIStrike> gUIStrike;
  engine::Handle<GUIPanelSelectStrike> gUIPanelSelectStrike;
  engine::Handle<ActionGUIButton> actionGUIButton;

  // The cursor: a sea and a cell of it, or -1 before the first key.
  int fieldindex = -1;
  int cellindex = -1;

  // True when the key was taken.
  bool KeyDown(const engine::KeyEventData& key);
  // The drawn cursor, or none.
  engine::Node* CursorNode() const { return cursor_.get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Whether some sea may be fired at now with nothing over the battle screen.
  bool CanAim() const;
  bool InFront(const engine::Node& node) const;
  // Puts the cursor on the first open sea when it is on none.
  void EnsureCursor();
  void MoveCursor(int dx, int dy);
  void NextSea(int step);
  void Fire();
  void Draw();
  void HideCursor();
  GUIField* Field(int index) const;
  engine::Subscription keys_;
  engine::Handle<engine::Node> cursor_;
  bool shown_ = false;
};

// The keyboard's battle play on its own node under `parent`.
BattleKeys& MakeBattleKeys(engine::Node& parent);

}  // namespace nf
