// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_fader_gui.h"

#include "engine/node.h"
#include "engine/time.h"

namespace nf {

// Drives the opacity of the object's canvas group from one routine at a time. FadeIn, FadeOut and
// FadeInOut each hand a sequence to Restart, which stops the running one; the sequences await Rise
// and Fall for the ramps and clear fading_ afterwards. A completed fade out deactivates the
// object, and also destroys it when DestroyAfterOut is set.
engine::CanvasGroup& AnimeFaderGUI::group() {
  return node().GetOrAddComponent<engine::CanvasGroup>();
}

// With several flags set the last start wins, because each one stops the routine before it.
void AnimeFaderGUI::OnEnable() {
  if (autofadein) FadeIn();
  if (autofadeout) FadeOut();
  if (autofadeinout) FadeInOut();
}

void AnimeFaderGUI::Restart(engine::Routine routine) {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  fading_ = true;
  routine_ = StartRoutine(std::move(routine));
}

void AnimeFaderGUI::Stop() {
  StopRoutine(routine_);
  fading_ = false;
}

void AnimeFaderGUI::FadeIn() {
  Restart(RunIn());
}
void AnimeFaderGUI::FadeOut() {
  Restart(RunOut());
}
void AnimeFaderGUI::FadeInOut() {
  Restart(RunInOut());
}

engine::Routine AnimeFaderGUI::Rise() {
  auto& g = group();
  // The ramp continues from the current opacity: from 0.5 with a duration of 2 it takes about 1
  // second.
  float a = g.alpha();
  while (a < 1) {
    a += engine::Time::deltaTime() / durationFadeIn;
    g.SetAlpha(std::min(a, 1.f));
    co_await engine::NextFrame{};
  }
  g.SetAlpha(1);
}

engine::Routine AnimeFaderGUI::Fall() {
  auto& g = group();
  float a = g.alpha();
  while (a > 0) {
    a -= engine::Time::deltaTime() / durationFadeOut;
    g.SetAlpha(std::max(a, 0.f));
    co_await engine::NextFrame{};
  }
  g.SetAlpha(0);
}

engine::Routine AnimeFaderGUI::RunIn() {
  if (begining) group().SetAlpha(0);
  if (withinteractiblebefor) group().SetInteractable(false);
  co_await engine::WaitSeconds{waitdelayfadein};
  co_await Rise();
  if (withinteractiblebefor) group().SetInteractable(true);
  fading_ = false;
}

engine::Routine AnimeFaderGUI::RunOut() {
  if (begining) group().SetAlpha(1);
  co_await engine::WaitSeconds{waitdelayfadeout};
  co_await Fall();
  fading_ = false;
  // Deactivating ends this routine once it returns; the destruction is queued first.
  if (DestroyAfterOut) node().Destroy();
  node().SetActive(false);
}

engine::Routine AnimeFaderGUI::RunInOut() {
  // Unlike RunIn, this sequence starts from zero opacity whatever begining says.
  group().SetAlpha(0);
  co_await engine::WaitSeconds{waitdelayfadein};
  if (withinteractiblebefor) group().SetInteractable(false);
  co_await Rise();
  if (withinteractiblebefor) group().SetInteractable(true);
  // The message stays at full opacity for both delays together before it leaves.
  co_await engine::WaitSeconds{waitdelayfadein + waitdelayfadeout};
  co_await Fall();
  fading_ = false;
  if (DestroyAfterOut) node().Destroy();
  node().SetActive(false);
}

}  // namespace nf
