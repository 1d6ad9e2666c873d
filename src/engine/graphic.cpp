// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/graphic.h"

#include "engine/node.h"

namespace engine {

void Graphic::SetColor(engine::Color c) {
  // Setting the same colour again asks for no redraw.
  if (c == color_) return;
  color_ = c;
  RequestRedraw();
}

void Graphic::SetAlpha(float a) {
  // Changes only the alpha and goes through SetColor, which does the comparison and the redraw
  // request.
  engine::Color c = color_;
  c.a = a;
  SetColor(c);
}

void Graphic::SetTint(engine::Color c) {
  if (c == tint_) return;
  tint_ = c;
  RequestRedraw();
}

bool Graphic::Hit(Vec2 screenPoint) const {
  return rectTransform().ContainsScreenPoint(screenPoint);
}

}  // namespace engine
