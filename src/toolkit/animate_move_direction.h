// SPDX-License-Identifier: GPL-3.0-or-later
// AnimateMoveDirection: flies its object leftwards by `speed` x curve units a frame for `Timer`
// seconds (a ship's rocket). The distance depends on the frame rate, as a rocket's flight may.
#pragma once

#include "engine/component.h"
#include "toolkit/animation_curve.h"

namespace nf {

class AnimateMoveDirection : public engine::Component {
 public:
  bool AutoAnime = false;
  float WaitBefore = 0;
  float Timer = 1;
  bool DestroyAfter = false;
  bool anchored = true;
  float speed = 5;
  AnimationCurve animationCurve;

  void RunAnime();
  bool Running() const { return running_; }

 protected:
  void OnEnable() override {
    if (AutoAnime) RunAnime();
  }
  void OnDisable() override { running_ = false; }

 private:
  engine::Routine Fly();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
