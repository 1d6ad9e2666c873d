// SPDX-License-Identifier: GPL-3.0-or-later
// Image: a sprite (or a plain colour when it has none), drawn simple, sliced (nine-slice by the
// sprite's borders), filled (horizontal, vertical or radial, for progress and timers), tiled, or
// with the aspect ratio preserved.
#pragma once

#include "engine/graphic.h"
#include "engine/sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled, Tiled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top,
  // 3 left.
  const SpriteRef& sprite() const { return sprite_; }
  void SetSprite(SpriteRef s);
  Type type() const { return type_; }
  void SetType(Type t);
  FillMethod fillMethod() const { return fill_method_; }
  void SetFillMethod(FillMethod m);
  int fillOrigin() const { return fill_origin_; }
  void SetFillOrigin(int o);
  bool fillClockwise() const { return fill_clockwise_; }
  void SetFillClockwise(bool v);
  float fillAmount() const { return fill_amount_; }
  void SetFillAmount(float f);
  bool preserveAspect() const { return preserve_aspect_; }
  void SetPreserveAspect(bool v);
  bool fillCenter() const { return fill_center_; }
  void SetFillCenter(bool v);
  // Sizes the node to the sprite's own size.
  void SetNativeSize();

  void Draw(Renderer& renderer, const Affine& toScreen, const Rect& local, float alpha) override;
  // Drawn whole (plain, or sliced or filled so that all of it shows), it may hide the output.
  bool HidesOutput(Renderer& renderer, const Affine& toScreen, const Rect& local,
                   float alpha) override;

 private:
  SpriteRef sprite_;
  Type type_ = Type::Simple;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;
  bool fill_clockwise_ = true;
  float fill_amount_ = 1;
  bool preserve_aspect_ = false;
  bool fill_center_ = true;
  void DrawSliced(Renderer& renderer, const Affine& m, const Rect& r, Color c);
};

}  // namespace engine
