// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_fill_gui.h"

#include <algorithm>

#include "engine/image.h"
#include "engine/node.h"

namespace nf {

// Fills the object's image from 0 to 1 over durationFillIn seconds. FillIn starts the routine only
// on an active object that has an image, and Fill relies on that check when it uses the pointer.
void AnimeFillGUI::FillIn() {
  if (!isActiveAndEnabled() || !GetComponent<engine::Image>()) return;
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Fill());
}

engine::Routine AnimeFillGUI::Fill() {
  auto* image = GetComponent<engine::Image>();
  image->SetFillAmount(0);
  co_await engine::WaitSeconds{waitdelay};
  float fill = 0;
  while (fill < 1) {
    fill += engine::Time::deltaTime() / durationFillIn;
    image->SetFillAmount(std::min(fill, 1.f));
    co_await engine::NextFrame{};
  }
  image->SetFillAmount(1);
  running_ = false;
}

}  // namespace nf
