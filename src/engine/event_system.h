// SPDX-License-Identifier: GPL-3.0-or-later
// The event system: raycasts by screen point and the pointer rules (press, release, click, drag
// with a threshold, enter and exit, wheel), plus keyboard focus for input fields.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/pointer.h"

namespace engine {

class Scene;

// A key pressed, by its SDL key name ("Left", "Return", "Escape", "Tab", "R", "1", "F11").
struct KeyEventData {
  std::string key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The shape the mouse cursor takes over what it hovers.
enum class CursorShape { Arrow, Hand, Crosshair };

class EventSystem {
 public:
  explicit EventSystem(Scene& scene) : scene_(scene) {}

  // Every drawn graphic under the point that takes hits, topmost first. A graphic counts when it
  // is enabled, active, a raycast target, not under a group that blocks raycasts off, inside every
  // clip of its ancestors, and the point lies in its (possibly rotated) rectangle.
  std::vector<Node*> RaycastAll(Vec2 screenPoint) const;
  Node* Raycast(Vec2 screenPoint) const;

  // Pointer input in screen pixels (origin bottom-left). id -1 is the mouse.
  void PointerDown(Vec2 p, int id = -1);
  void PointerMove(Vec2 p, int id = -1);
  void PointerUp(Vec2 p, int id = -1);
  void PointerUp(int id = -1);  // at the last position of that pointer
  void Scroll(Vec2 p, Vec2 delta);
  bool AnyPointerDown() const;
  std::size_t PressedCount() const;

  // True when a press at the centre of `node` would reach it (or something inside it): it is
  // active, has a size and nothing drawn over it takes the hit.
  bool Reachable(const Node& node) const;

  // Keys. A focused text field takes Backspace and Return; then the key handlers are asked,
  // newest first, and the first that returns true takes the key; a key nobody takes goes to
  // onUnhandledKey (the menus' focus). True when someone took it.
  bool KeyDown(const KeyEventData& key);
  Subscription AddKeyHandler(std::function<bool(const KeyEventData&)> handler);
  std::function<bool(const KeyEventData&)> onUnhandledKey;
  // Told of every pointer press (a click ends keyboard focus drawing).
  std::function<void(int pointerId)> onPointerPressed;

  // The mouse cursor's shape; the window applies it.
  void SetCursorShape(CursorShape shape);
  CursorShape cursorShape() const { return cursor_; }
  std::function<void(CursorShape)> onCursorShape;
  // A right-button click of the mouse at a screen point.
  void SecondaryClick(Vec2 p);

  // Keyboard focus.
  Node* selected() const { return selected_.get(); }
  void SetSelected(Node* node);
  void TextInput(const std::string& utf8);
  void Backspace();
  void Enter();
  // Told when a text field gains (true) or loses (false) focus, to start the on-screen keyboard.
  std::function<void(bool)> onTextInputWanted;

  // Pixels a pointer must travel before a drag begins.
  float dragThreshold = 10;

 private:
  struct Pointer {
    PointerEventData data;
    bool down = false;
  };
  void UpdateEnter(Pointer& p, Node* hit);
  Scene& scene_;
  std::map<int, Pointer> pointers_;
  Handle<Node> selected_;
  struct KeyHandler {
    std::uint64_t id;
    std::function<bool(const KeyEventData&)> fn;
  };
  std::shared_ptr<std::vector<KeyHandler>> key_handlers_ =
      std::make_shared<std::vector<KeyHandler>>();
  std::uint64_t next_key_handler_ = 1;
  CursorShape cursor_ = CursorShape::Arrow;
};

}  // namespace engine
