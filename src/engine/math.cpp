// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/math.h"

namespace engine {

// Holds the longer colour conversions and transform maths of the value types, as functions without
// shared state. Colours come from hue, saturation and value or from hex digits, and transforms are
// built from their parts or inverted.
Color HsvToRgb(float h, float s, float v) {
  // The hue wraps in both directions: -0.25 becomes 0.75.
  h = h - std::floor(h);
  s = Clamp01(s);
  v = Clamp01(v);
  float sector = h * 6.f;
  // A tiny negative hue can round up to exactly 1, making the sector 6; the remainder brings it
  // back to 0.
  int i = static_cast<int>(std::floor(sector)) % 6;
  float f = sector - std::floor(sector);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

std::optional<Color> ParseHexColor(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  auto digit = [](char ch) {
    return ch >= '0' && ch <= '9'   ? ch - '0'
           : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
           : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                    : -1;
  };
  // Six digits leave the alpha at 255.
  int bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    const int hi = digit(hex[i * 2]), lo = digit(hex[i * 2 + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = hi * 16 + lo;
  }
  return Color::Bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

Affine Affine::Inverse() const {
  float det = a * d - b * c;
  // A zero scale can't be undone, so every point maps to the origin instead of dividing by zero.
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::Trs(Vec2 t, float degrees, Vec2 scale) {
  float cs = 1, sn = 0;
  // Skipping the trigonometry keeps b and c at zero for unrotated nodes, which IsAxisAligned tests
  // exactly.
  if (degrees != 0) {
    float rad = degrees * 0.017453292f;
    cs = std::cos(rad);
    sn = std::sin(rad);
  }
  return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, t.x, t.y};
}

}  // namespace engine
