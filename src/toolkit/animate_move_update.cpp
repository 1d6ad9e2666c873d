// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/animate_move_update.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/time.h"

namespace nf {

// Eases the object towards moveto, reading and writing the position in the one space that anchored
// selects.
engine::Vec3 AnimateMoveUpdate::Current() const {
  return anchored ? engine::Vec3(rectTransform().anchoredPosition()) : rectTransform().position();
}

void AnimateMoveUpdate::Update() {
  const engine::Vec3 c = Current();
  if (c == moveto) return;  // at rest: nothing to redraw
  // A frame of 0.01 s gives 0.5; from 0.02 s on the share is capped at 1, so a slow frame cannot
  // overshoot.
  const float k = std::min(1.f, std::max(0.f, 50 * engine::Time::deltaTime()));
  const engine::Vec3 p = engine::Vec3::Lerp(c, moveto, k);
  if (anchored)
    rectTransform().SetAnchoredPosition(p.xy());
  else
    rectTransform().SetPosition(p);
}

}  // namespace nf
