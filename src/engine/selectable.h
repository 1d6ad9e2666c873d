// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the controls: interactable, a colour transition on a target graphic, and the
// pressed/highlighted state from the pointer.
#pragma once

#include "engine/component.h"
#include "engine/graphic.h"
#include "engine/pointer.h"

namespace engine {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor = Color::Bytes(245, 245, 245);
  Color pressedColor = Color::Bytes(200, 200, 200);
  Color disabledColor = Color::Bytes(200, 200, 200, 128);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Interactable and not switched off by a canvas group above.
  bool IsInteractable() const;
  Handle<Graphic> targetGraphic() const { return target_; }
  void SetTargetGraphic(Handle<Graphic> g);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  bool pressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnEnable() override { ApplyTransition(); }
  void OnDisable() override;
  void ApplyTransition();

 private:
  Handle<Graphic> target_;
  ColorBlock colors_;
  bool interactable_ = true, pressed_ = false, hovered_ = false;
};

}  // namespace engine
