// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeRotateGUI: turns its object towards a target rotation. Each frame covers curve(elapsed /
// Timer) of the turn still remaining, and the turn ends exactly at the target.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "toolkit/animation_curve.h"

namespace nf {

class AnimeRotateGUI : public engine::Component {
 public:
  bool AutoAnime = false;
  float WaitBefore = 0;
  float Timer = 1;
  engine::Vec3 From;  // Euler angles in degrees; a screen object turns about z only
  engine::Vec3 To;
  AnimationCurve animationCurve;

  void RunAnime();
  void RunAnimeTo(engine::Vec3 to);
  bool Running() const { return running_; }

 protected:
  void OnEnable() override;
  void OnDisable() override { running_ = false; }

 private:
  engine::Routine Rotate();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
