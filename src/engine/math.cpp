#include "engine/math.h"

namespace engine {

Color HsvToRgb(float h, float s, float v) {
  h = h - std::floor(h);
  s = Clamp01(s);
  v = Clamp01(v);
  float sector = h * 6.f;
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

Affine Affine::Inverse() const {
  float det = a * d - b * c;
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::Trs(Vec2 t, float degrees, Vec2 scale) {
  float cs = 1, sn = 0;
  if (degrees != 0) {
    float rad = degrees * 0.017453292f;
    cs = std::cos(rad);
    sn = std::sin(rad);
  }
  return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, t.x, t.y};
}

}  // namespace engine
