// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeFadeGroup: fades the active children of its object in one after another, the k-th child
// `waitinginterval` x k seconds after the first, each over `duration` seconds.
#pragma once

#include <vector>

#include "engine/canvas.h"
#include "engine/component.h"

namespace nf {

class AnimeFadeGroup : public engine::Component {
 public:
  float waitinginterval = 0.1f;
  float duration = 2;
  std::vector<engine::Handle<engine::CanvasGroup>> group;  // the children of the last start

  // Starts at the end of the current frame, so children added in this frame take part.
  void StartFade();

 private:
  engine::Routine Begin();
  engine::Routine FadeChild(engine::Handle<engine::CanvasGroup> child, double delay);
  engine::RoutineId begin_;
  std::vector<engine::RoutineId> fades_;
};

}  // namespace nf
