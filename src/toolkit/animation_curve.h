// SPDX-License-Identifier: GPL-3.0-or-later
// The shaping curve of the animation components: keys of (time, value) with in and out
// tangents, evaluated piecewise as cubic Hermite segments. The creation value is the straight
// line through (0, 0) and (1, 1), both keys with tangent 1, so an unshaped animation is linear.
#pragma once

#include <vector>

namespace nf {

struct CurveKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve();
  explicit AnimationCurve(std::vector<CurveKey> keys);
  static AnimationCurve Linear() { return AnimationCurve(); }
  // Slow at both ends: tangents 0 at (0, 0) and (1, 1).
  static AnimationCurve EaseInOut();

  // The value at time t; before the first key the first value, after the last the last value.
  float Evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace nf
