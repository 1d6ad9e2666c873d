// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_fade_group.h"

#include "engine/node.h"

namespace nf {

// Fades the active children in with staggered delays. StartFade restarts Begin, which stops the
// fades of the previous start, rebuilds group and launches one FadeChild for each child that takes
// part.
void AnimeFadeGroup::StartFade() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(begin_);
  begin_ = StartRoutine(Begin());
}

engine::Routine AnimeFadeGroup::Begin() {
  co_await engine::EndOfFrame{};
  group.clear();
  for (auto id : fades_) StopRoutine(id);
  fades_.clear();
  int k = 0;
  for (auto& child : node().children()) {
    if (!child->activeSelf() || child->IsDestroying()) continue;
    auto& g = child->GetOrAddComponent<engine::CanvasGroup>();
    group.emplace_back(&g);
    fades_.push_back(StartRoutine(FadeChild(&g, k * waitinginterval)));
    // Skipped children do not advance k, so they leave no gap in the stagger.
    ++k;
  }
}

engine::Routine AnimeFadeGroup::FadeChild(engine::Handle<engine::CanvasGroup> child, double delay) {
  // Set before the delay, so the child stays invisible until its turn.
  child->SetAlpha(0);
  co_await engine::WaitSeconds{delay};
  co_await engine::NextFrame{};
  float a = 0;
  // A child destroyed meanwhile simply ends its fade.
  while (child && a < 1) {
    a += engine::Time::deltaTime() / duration;
    child->SetAlpha(std::min(a, 1.f));
    co_await engine::NextFrame{};
  }
  if (child) child->SetAlpha(1);
}

}  // namespace nf
