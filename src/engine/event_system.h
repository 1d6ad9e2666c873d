// The event system: raycasts by screen point and the pointer rules (press, release, click, drag
// with a threshold, enter and exit, wheel), plus keyboard focus for input fields.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/pointer.h"

namespace engine {

class Scene;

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
};

}  // namespace engine
