// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/animate_move_direction.h"

#include "engine/node.h"

namespace nf {

// Moves the object along negative x from a routine that RunAnime restarts. Each frame adds a whole
// step; elapsed time only picks the curve point and the end.
void AnimateMoveDirection::RunAnime() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Fly());
}

engine::Routine AnimateMoveDirection::Fly() {
  auto& rt = rectTransform();
  co_await engine::FixedStep{};
  co_await engine::WaitSeconds{WaitBefore};
  float elapsed = 0;
  // Testing Timer first avoids a division by zero; such a flight ends without moving.
  while (Timer > 0 && elapsed / Timer < 1) {
    const float step = speed * animationCurve.Evaluate(elapsed / Timer);
    if (anchored)
      rt.SetAnchoredPosition(rt.anchoredPosition() - engine::Vec2(step, 0));
    else
      rt.SetPosition(rt.position() - engine::Vec3(step, 0, 0));
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  running_ = false;
  if (DestroyAfter) node().Destroy();
}

}  // namespace nf
