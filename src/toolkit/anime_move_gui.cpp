// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_move_gui.h"

#include "engine/node.h"

namespace nf {

// Slides the object between two points in the space that anchored selects, going through
// CurrentPosition and Place. RunAnime and RunAnimeTo restart Move, which settles start and target
// first, then waits, then blends by elapsed time and finishes exactly on To.
engine::Vec3 AnimeMoveGUI::CurrentPosition() const {
  if (anchored) return engine::Vec3(rectTransform().anchoredPosition());
  return rectTransform().position();
}

void AnimeMoveGUI::Place(engine::Vec3 p) {
  if (anchored)
    rectTransform().SetAnchoredPosition(p.xy());
  else
    rectTransform().SetPosition(p);
}

void AnimeMoveGUI::OnEnable() {
  // The two modes exclude each other, and starting from the current position takes precedence.
  if (FromCurentPosition) ToCurentPosition = false;
  if (AutoAnime) RunAnime();
}

void AnimeMoveGUI::RunAnime() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Move());
}

void AnimeMoveGUI::RunAnimeTo(engine::Vec3 to) {
  To = to;
  if (node().activeInHierarchy() && enabled())
    RunAnime();
  else
    Place(To);
}

engine::Routine AnimeMoveGUI::Move() {
  const engine::Vec3 c = CurrentPosition();
  engine::Vec3 s = c;
  if (!continuemove) {
    if (ToCurentPosition) To = engine::Vec3(c.x, c.y, 0);
    if (FromCurentPosition) {
      // With the object at x = 100, an offset of 50 makes To.x 150, an absolute target from here
      // on.
      To = To + c;
    } else {
      Place(From);
      s = From;
    }
  }
  co_await engine::FixedStep{};
  co_await engine::WaitSeconds{WaitBefore};
  float elapsed = 0;
  while (elapsed < Timer) {
    Place(engine::Vec3::Lerp(s, To, animationCurve.Evaluate(elapsed / Timer)));
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  Place(To);
  running_ = false;
  if (HideAfter) node().SetActive(false);
  if (DestroyAfter) node().Destroy();
}

}  // namespace nf
