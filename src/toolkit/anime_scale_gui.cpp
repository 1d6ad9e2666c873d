// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_scale_gui.h"

#include "engine/node.h"

namespace nf {

// Animates the local scale from a start to a target. RunAnime restarts Scale, which works out both
// ends before its waits, applies From at once when that is the start, then blends along the curve
// and finishes exactly on the target.
void AnimeScaleGUI::OnEnable() {
  if (AutoAnime) RunAnime();
}

void AnimeScaleGUI::RunAnime() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Scale());
}

engine::Routine AnimeScaleGUI::Scale() {
  auto& rt = rectTransform();
  const engine::Vec3 c = rt.localScale();
  // The target is a local copy, so To keeps its value and every run adds it to the scale afresh.
  engine::Vec3 s = c, to = To;
  if (ToCurentScale) to = c;
  if (FromCurentScale) {
    to = to + c;
  } else {
    rt.SetLocalScale(From);
    s = From;
  }
  co_await engine::FixedStep{};
  co_await engine::WaitSeconds{WaitBeforeScale};
  float elapsed = 0;
  while (elapsed < ScaleTimer) {
    rt.SetLocalScale(engine::Vec3::Lerp(s, to, animationCurveScale.Evaluate(elapsed / ScaleTimer)));
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  rt.SetLocalScale(to);
  running_ = false;
  if (HideAfterAnime) node().SetActive(false);
  if (DestroyAfter) node().Destroy();
}

}  // namespace nf
