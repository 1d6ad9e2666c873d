// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer events. A component receives them by deriving from the handler interfaces below; the
// event system sends each event to the nearest node, from the one hit upwards, that has a handler
// for it (so a label inside a button lets the button take the press).
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Node;

struct PointerEventData {
  int pointerId = -1;  // -1 the mouse, 0 and up the touches
  Vec2 position;       // screen pixels, origin bottom-left
  Vec2 pressPosition;
  Vec2 delta;
  Vec2 scrollDelta;
  int clickCount = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  bool used = false;
  Handle<Node> pointerCurrentRaycast;  // the topmost node under the pointer
  Handle<Node> pointerEnter;
  Handle<Node> pointerPress;     // the node that took the press (down or click handler)
  Handle<Node> rawPointerPress;  // the node that was hit at press time
  Handle<Node> pointerDrag;      // the node that takes the drag
  void Use() { used = true; }
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
// Every move of a pointer, with no drag threshold: while it is down, to the node that took the
// press; while a mouse hovers with no button down, to the nearest handler under it. A mouse aims
// with these, so a pressed sea follows the cursor from its first pixel.
struct IPointerMoveHandler {
  virtual ~IPointerMoveHandler() = default;
  virtual void OnPointerMove(PointerEventData& e) = 0;
};
// A click of the mouse's right button (it turns a ship on the arrangement sea).
struct ISecondaryClickHandler {
  virtual ~ISecondaryClickHandler() = default;
  virtual void OnSecondaryClick(PointerEventData& e) = 0;
};
// Keyboard focus (input fields).
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
