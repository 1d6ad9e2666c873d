// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/selectable.h"

#include "engine/canvas.h"
#include "engine/node.h"

namespace engine {

// Keeps a control's pressed, hovered and interactable flags and tints its target graphic to match.
// Pointer events and setters change the flags, then ApplyTransition picks the colour. Awake falls
// back to a Graphic on the same node when no target is set.
void Selectable::Awake() {
  if (!target_) target_ = GetComponent<Graphic>();
  ApplyTransition();
}

void Selectable::SetInteractable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  // Otherwise a control disabled during a press would look pressed when enabled again.
  if (!v) pressed_ = false;
  ApplyTransition();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::GroupsAllowInteraction(node());
}

void Selectable::SetTargetGraphic(Handle<Graphic> g) {
  target_ = g;
  ApplyTransition();
}

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  ApplyTransition();
}

void Selectable::ApplyTransition() {
  Graphic* g = target_.get();
  if (!g) return;
  // The first match wins: disabled beats pressed, and pressed beats highlighted.
  Color c = !IsInteractable() ? colors_.disabledColor
            : pressed_        ? colors_.pressedColor
            : hovered_        ? colors_.highlightedColor
                              : colors_.normalColor;
  g->SetTint(c);
}

void Selectable::OnDisable() {
  pressed_ = hovered_ = false;
  ApplyTransition();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTransition();
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Not guarded by IsInteractable, so a release clears the press even after the control was
  // disabled.
  pressed_ = false;
  ApplyTransition();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  ApplyTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  ApplyTransition();
}

}  // namespace engine
