// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/slider.h"

#include <cmath>

#include "engine/node.h"

namespace engine {

// Holds a value within a range and shows it by moving the anchors of a fill and a handle node.
// Setters and pointer input both end in Set, which clamps, rounds and stores the value, refreshes
// the visuals and notifies if asked. Changing the range or whole-number mode adjusts the value
// silently.
void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = std::max(min, max);
  Set(value_, false);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, false);
}
void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

float Slider::normalizedValue() const {
  // An empty range counts as 0, avoiding a division by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}
void Slider::SetNormalizedValue(float n) {
  SetValue(Lerp(min_, max_, Clamp01(n)));
}

void Slider::SetFillRect(Handle<Node> fill) {
  fill_ = fill;
  UpdateVisuals();
}
void Slider::SetHandleRect(Handle<Node> handle) {
  handle_ = handle;
  UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
  v = std::clamp(v, min_, max_);
  if (whole_) v = std::round(v);
  // An unchanged value raises no event, yet the visuals are refreshed because the range may have
  // changed around it.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  RequestRedraw();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (Node* f = fill_.get()) {
    Vec2 amin = f->rectTransform().anchorMin(), amax = f->rectTransform().anchorMax();
    if (axis == 0) {
      // The fill stretches from the starting side: at n = 0.25 it spans 0..0.25, or 0.75..1 when
      // reversed. The other axis keeps its anchors.
      amin.x = reverse ? 1 - n : 0;
      amax.x = reverse ? 1 : n;
    } else {
      amin.y = reverse ? 1 - n : 0;
      amax.y = reverse ? 1 : n;
    }
    f->rectTransform().SetAnchors(amin, amax);
  }
  if (Node* h = handle_.get()) {
    Vec2 amin = h->rectTransform().anchorMin(), amax = h->rectTransform().anchorMax();
    // Both anchors meet at one point, so the handle moves along the axis without stretching.
    float at = reverse ? 1 - n : n;
    if (axis == 0)
      amin.x = amax.x = at;
    else
      amin.y = amax.y = at;
    h->rectTransform().SetAnchors(amin, amax);
  }
}

void Slider::FromPointer(Vec2 screen) {
  // The handle slides inside its parent (the handle area) when there is one, else the slider.
  const Node* area = handle_ && handle_->parent() ? handle_->parent() : &node();
  const RectTransform& rt = area->rectTransform();
  Vec2 local = rt.InverseTransformPoint(screen);
  Rect r = rt.rect();
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  // For an area from -100 with width 200, a local x of 50 gives 0.75, or 0.25 once reversed. An
  // area without size gives 0.
  float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0)
                     : (r.width > 0 ? (local.x - r.x) / r.width : 0);
  n = Clamp01(n);
  SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base class records the press and tints first; the value then jumps to the pointer, without
  // waiting for a drag.
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  FromPointer(e.position);
}

}  // namespace engine
