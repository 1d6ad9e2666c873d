// SPDX-License-Identifier: GPL-3.0-or-later
// A slider: drag or press along its rectangle to set a value between min and max.
#pragma once

#include "engine/event.h"
#include "engine/selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Listeners<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetRange(float min, float max);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool v);
  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  // The fill (its anchors follow the value) and the handle (placed at the value).
  void SetFillRect(Handle<Node> fill);
  void SetHandleRect(Handle<Node> handle);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.Use(); }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(Vec2 screen);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Direction direction_ = Direction::LeftToRight;
  Handle<Node> fill_, handle_;
};

}  // namespace engine
