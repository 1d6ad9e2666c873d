// SPDX-License-Identifier: GPL-3.0-or-later
// The base of everything drawn: a colour and whether it takes pointer hits.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Renderer;

class Graphic : public Component {
 public:
  engine::Color color() const { return color_; }
  void SetColor(engine::Color c);
  // Shortcut for the alpha of the colour.
  void SetAlpha(float a);
  bool raycastTarget() const { return raycast_target_; }
  void SetRaycastTarget(bool v) { raycast_target_ = v; }
  // Shown or hidden without touching the node (the component's enabled flag).
  bool Visible() const { return enabled(); }
  void SetVisible(bool v) { SetEnabled(v); }
  // A multiplier set by a button's colour transition; drawn as color() * tint().
  engine::Color tint() const { return tint_; }
  void SetTint(engine::Color c);

  // Draws into the renderer with the node's transform; the renderer calls it in draw order.
  virtual void Draw(Renderer& renderer, const Affine& toScreen, const Rect& local, float alpha) = 0;
  // Whether this graphic, drawn now, hides every pixel of the output (asked by the renderer,
  // see Renderer::HidesOutput); none does unless it says so.
  virtual bool HidesOutput(Renderer&, const Affine&, const Rect&, float) { return false; }
  // Whether a screen point hits this graphic (the rectangle by default).
  virtual bool Hit(Vec2 screenPoint) const;

 protected:
  void OnEnable() override { RequestRedraw(); }
  void OnDisable() override { RequestRedraw(); }

 private:
  engine::Color color_ = engine::Color::White();
  engine::Color tint_ = engine::Color::White();
  bool raycast_target_ = true;
};

}  // namespace engine
