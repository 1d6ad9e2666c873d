// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

void Image::SetSprite(SpriteRef s) {
  // Setting the sprite already held asks for no redraw.
  if (s == sprite_) return;
  sprite_ = std::move(s);
  RequestRedraw();
}
void Image::SetType(Type t) {
  type_ = t;
  RequestRedraw();
}
void Image::SetFillMethod(FillMethod m) {
  fill_method_ = m;
  RequestRedraw();
}
void Image::SetFillOrigin(int o) {
  fill_origin_ = o;
  RequestRedraw();
}
void Image::SetFillClockwise(bool v) {
  fill_clockwise_ = v;
  RequestRedraw();
}
void Image::SetFillAmount(float f) {
  // Clamped before the comparison, so 1.2 on an already full image counts as no change.
  f = Clamp01(f);
  if (f == fill_amount_) return;
  fill_amount_ = f;
  RequestRedraw();
}
void Image::SetPreserveAspect(bool v) {
  preserve_aspect_ = v;
  RequestRedraw();
}

void Image::SetFillCenter(bool v) {
  fill_center_ = v;
  RequestRedraw();
}

void Image::SetNativeSize() {
  // Without a sprite there is no native size, and the rectangle stays as it is.
  if (!sprite_) return;
  auto& rt = rectTransform();
  rt.SetAnchors(rt.anchorMin(), rt.anchorMin());
  rt.SetSizeDelta(sprite_->NativeSize());
}

namespace {
// The point where a ray from the centre of r leaves it.
Vec2 RayToEdge(const Rect& r, float radians) {
  Vec2 c = r.center();
  float dx = std::cos(radians), dy = std::sin(radians);
  float hx = r.width / 2, hy = r.height / 2;
  // Distance along the ray to the vertical sides; a ray almost parallel to them gets a huge value
  // instead of a division by zero. The nearer side wins: in a 100 by 40 rectangle at angle 0, tx
  // is 50 and ty 1e30, so the point lies 50 right of the centre.
  float tx = std::abs(dx) > 1e-6f ? hx / std::abs(dx) : 1e30f;
  float ty = std::abs(dy) > 1e-6f ? hy / std::abs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {c.x + dx * t, c.y + dy * t};
}

// The filled part of a radial fill: a fan from the centre, exact at the corners.
std::vector<Vec2> RadialPolygon(const Rect& r, float amount, int origin, bool clockwise) {
  const float pi = 3.14159265f;
  // Origins: bottom, right, top, left.
  const float starts[4] = {-pi / 2, 0, pi / 2, pi};
  float start = starts[std::clamp(origin, 0, 3)];
  // Angles grow counter-clockwise, so a clockwise sweep is negative.
  float sweep = amount * 2 * pi * (clockwise ? -1.f : 1.f);
  std::vector<float> angles{start};
  Vec2 c = r.center();
  for (Vec2 corner : {r.min(), Vec2{r.x, r.y + r.height}, r.max(), Vec2{r.x + r.width, r.y}}) {
    // Corners inside the sweep become points of their own; otherwise the outline would cut
    // straight across them. A quarter fill clockwise from the top of a square gives the centre,
    // top middle, top right corner and right middle.
    float a = std::atan2(corner.y - c.y, corner.x - c.x);
    // Bring the corner's angle into the sweep's direction from the start.
    float rel = a - start;
    if (clockwise) {
      while (rel > 0) rel -= 2 * pi;
      while (rel <= -2 * pi) rel += 2 * pi;
      // Both values are negative here, so greater means nearer to the start.
      if (rel > sweep) angles.push_back(start + rel);
    } else {
      while (rel < 0) rel += 2 * pi;
      while (rel >= 2 * pi) rel -= 2 * pi;
      if (rel < sweep) angles.push_back(start + rel);
    }
  }
  angles.push_back(start + sweep);
  // The start angle stays first; the corners and the end follow in the direction of the sweep,
  // which keeps the outline from crossing itself.
  std::sort(angles.begin() + 1, angles.end(),
            [&](float a, float b) { return clockwise ? a > b : a < b; });
  std::vector<Vec2> pts{c};
  for (float a : angles) pts.push_back(RayToEdge(r, a));
  return pts;
}
}  // namespace

void Image::Draw(Renderer& renderer, const Affine& m, const Rect& local, float alpha) {
  engine::Color c = color() * tint();
  c.a *= alpha;
  if (c.a <= 0) return;
  Rect r = local;
  if (sprite_ && preserve_aspect_ && sprite_->rect.width > 0 && sprite_->rect.height > 0) {
    float aspect = sprite_->rect.width / sprite_->rect.height;
    // The rectangle is wider than the sprite, so it is narrowed and centred: a square sprite in
    // 200 by 100 is drawn 100 wide, 50 from the left.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  const Sprite* sp = sprite_.get();
  if (type_ == Type::Filled) {
    if (fill_amount_ <= 0) return;
    if (fill_method_ == FillMethod::Radial360) {
      // A full circle is the whole rectangle, so no polygon is needed.
      if (fill_amount_ >= 1) {
        sp ? renderer.DrawSprite(*sp, m, r, c) : renderer.FillRect(m, r, c);
        return;
      }
      renderer.DrawSpritePolygon(sp, m, r,
                                 RadialPolygon(r, fill_amount_, fill_origin_, fill_clockwise_), c);
      return;
    }
    // The rectangle and the part of the sprite shrink together, so the picture is uncovered, not
    // squeezed. At 0.25 from the right of a 200 wide rectangle, the part starts at 150, is 50 wide
    // and shows the sprite from 0.75 on.
    Rect part = r, uv{0, 0, 1, 1};
    bool horizontal = fill_method_ == FillMethod::Horizontal;
    bool from_far = fill_origin_ == 1;  // right or top
    if (horizontal) {
      part.width = r.width * fill_amount_;
      uv.width = fill_amount_;
      if (from_far) {
        part.x = r.x + r.width - part.width;
        uv.x = 1 - fill_amount_;
      }
    } else {
      part.height = r.height * fill_amount_;
      uv.height = fill_amount_;
      if (from_far) {
        part.y = r.y + r.height - part.height;
        uv.y = 1 - fill_amount_;
      }
    }
    sp ? renderer.DrawSprite(*sp, m, part, c, uv) : renderer.FillRect(m, part, c);
    return;
  }
  if (type_ == Type::Sliced && sp && !sp->border.empty()) {
    DrawSliced(renderer, m, r, c);
    return;
  }
  if (type_ == Type::Tiled && sp) {
    Vec2 tile = sp->NativeSize();
    // A tile without size would keep the loops below from advancing.
    if (tile.x <= 0 || tile.y <= 0) return;
    for (float y = r.y; y < r.y + r.height; y += tile.y)
      for (float x = r.x; x < r.x + r.width; x += tile.x) {
        // The last tile of a row or column is cropped: 250 wide with 100 wide tiles leaves 50,
        // drawn with half of the sprite.
        float w = std::min(tile.x, r.x + r.width - x), h = std::min(tile.y, r.y + r.height - y);
        renderer.DrawSprite(*sp, m, {x, y, w, h}, c, {0, 0, w / tile.x, h / tile.y});
      }
    return;
  }
  // Also reached by sliced images without borders and by sliced or tiled ones without a sprite,
  // which gives a plain rectangle.
  sp ? renderer.DrawSprite(*sp, m, r, c) : renderer.FillRect(m, r, c);
}

bool Image::HidesOutput(Renderer& renderer, const Affine& m, const Rect& local, float alpha) {
  // Only where every pixel of the rectangle gets the picture at the size asked for: not
  // letterboxed, not part-filled, not tiled, not sliced (its parts are drawn at another scale).
  if (sprite_ && preserve_aspect_) return false;
  if (type_ == Type::Filled && fill_amount_ < 1) return false;
  if (type_ == Type::Tiled && sprite_) return false;
  if (type_ == Type::Sliced && sprite_ && !sprite_->border.empty()) return false;
  // The same colour as in Draw, so the renderer judges what would really be drawn.
  Color c = color() * tint();
  c.a *= alpha;
  return renderer.HidesOutput(sprite_.get(), m, local, c);
}

void Image::DrawSliced(Renderer& renderer, const Affine& m, const Rect& r, Color c) {
  const Sprite& sp = *sprite_;
  // Borders in canvas units; when the rectangle is smaller than both borders they shrink evenly.
  const float k = 100.f / sp.pixelsPerUnit;
  float bl = sp.border.left * k, br = sp.border.right * k;
  float bb = sp.border.bottom * k, bt = sp.border.top * k;
  // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, so they meet without
  // overlapping. The second test keeps the division from a zero sum.
  if (bl + br > r.width && bl + br > 0) {
    float f = r.width / (bl + br);
    bl *= f;
    br *= f;
  }
  if (bb + bt > r.height && bb + bt > 0) {
    float f = r.height / (bb + bt);
    bb *= f;
    bt *= f;
  }
  const float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
  const float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
  const float w = sp.rect.width, h = sp.rect.height;
  // Texture cuts use the sprite's own border sizes, not the shrunk ones, so a squeezed corner
  // still shows its whole picture.
  const float us[4] = {0, sp.border.left / w, 1 - sp.border.right / w, 1};
  const float vs[4] = {0, sp.border.bottom / h, 1 - sp.border.top / h, 1};
  // One raster size for all nine parts: the corners' scale.
  float raster = std::sqrt(m.a * m.a + m.b * m.b) * k;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Index 1 in both directions is the middle part; leaving it out draws only the frame.
      if (i == 1 && j == 1 && !fill_center_) continue;
      Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // A border of 0, or borders that use up the whole size, leave empty parts.
      if (part.width <= 0 || part.height <= 0) continue;
      renderer.DrawSprite(sp, m, part, c, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]},
                          raster);
    }
}

}  // namespace engine
