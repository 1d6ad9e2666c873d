// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/animation_curve.h"

#include <algorithm>
#include <utility>

namespace nf {

// Evaluates a curve through time-sorted keys with a cubic blend between the two keys around the
// requested time. The sort in the constructor lets Evaluate treat the end keys as bounds and
// search forward for the segment.
AnimationCurve::AnimationCurve() : keys_{{0, 0, 1, 1}, {1, 1, 1, 1}} {}

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::sort(keys_.begin(), keys_.end(),
            [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut() {
  return AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
  // A curve without keys returns its input unchanged.
  if (keys_.empty()) return t;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  std::size_t i = 1;
  while (keys_[i].time < t) ++i;
  const CurveKey& a = keys_[i - 1];
  const CurveKey& b = keys_[i];
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  const float s = (t - a.time) / span;
  const float s2 = s * s, s3 = s2 * s;
  // Hermite basis: the tangents are slopes per unit of time, so they scale with the span.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // For EaseInOut at t = 0.25 the tangent terms vanish and h01 = -0.03125 + 0.1875, so the result
  // is 0.15625.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace nf
