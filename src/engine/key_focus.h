// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's focus over the controls in front: Tab, Shift+Tab and the arrows move a visible
// frame from control to control in reading order (top to bottom, left to right), Enter or Space
// presses the framed control as a click would, Escape presses the screen's way back (the first
// control in front whose name is one of backNames). A framed slider takes Left and Right.
//
// Only controls a click would reach count, so a dialog over a menu keeps the focus to itself. A
// pointer press hides the frame; the next key brings it back.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/node.h"

namespace engine {

class KeyFocus : public Component {
 public:
  // The names of the controls that go back or cancel, in the order they are tried.
  std::vector<std::string> backNames;

  // True when the key was taken.
  bool KeyDown(const KeyEventData& key);
  // The framed control, or none.
  Node* focused() const { return focused_.get(); }
  // The controls the focus may move over now, in reading order.
  std::vector<Node*> Candidates() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Focus(Node* node);
  void Press(Node& node);
  void Place();
  Handle<Node> focused_;
  Handle<Node> frame_;
  bool pressing_ = false;
};

// The focus and its frame on a node of their own, drawn over everything else under `canvas`.
KeyFocus& MakeKeyFocus(Node& canvas);

}  // namespace engine
