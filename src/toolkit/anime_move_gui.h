// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeMoveGUI: moves its object from a start to a target over `Timer` seconds, shaped by a curve.
// Positions are the rectangle's anchored position (anchored, the default) or the world position.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "toolkit/animation_curve.h"

namespace nf {

class AnimeMoveGUI : public engine::Component {
 public:
  bool continuemove = false;  // start wherever the object is and head for To as it stands
  bool AutoAnime = false;     // start by itself each time the object is enabled
  float WaitBefore = 0;
  float Timer = 1;
  bool FromCurentPosition = false;  // start at the current position, To is an offset from it
  engine::Vec3 From;
  bool ToCurentPosition = false;  // the current position is the target
  engine::Vec3 To;
  bool HideAfter = false;
  bool AutoDisable = false;  // carried with the scene's values; nothing reads it
  bool DestroyAfter = false;
  bool anchored = true;
  AnimationCurve animationCurve;

  // Restarts the move (nothing while the object is inactive).
  void RunAnime();
  // Sets the target and restarts; an inactive object is put at the target at once.
  void RunAnimeTo(engine::Vec3 to);
  bool Running() const { return running_; }

  engine::Vec3 CurrentPosition() const;
  void Place(engine::Vec3 p);

 protected:
  void OnEnable() override;
  void OnDisable() override { running_ = false; }

 private:
  engine::Routine Move();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
