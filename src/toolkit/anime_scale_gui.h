// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeScaleGUI: the mover's scheme on the local scale; the speech bubble pops up with it and an
// expanded long name grows with it.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "toolkit/animation_curve.h"

namespace nf {

class AnimeScaleGUI : public engine::Component {
 public:
  bool AutoAnime = false;
  float WaitBeforeScale = 0;
  float ScaleTimer = 0.2f;
  bool FromCurentScale = false;  // start from the current scale; To is added to it
  engine::Vec3 From{0, 0, 1};
  bool ToCurentScale = false;  // the current scale is the target
  engine::Vec3 To{1, 1, 1};
  bool HideAfterAnime = false;
  bool AutoDisable = false;  // carried with the scene's values; nothing reads it
  bool DestroyAfter = false;
  AnimationCurve animationCurveScale;

  // Restarts only this routine; nothing while the object is inactive.
  void RunAnime();
  bool Running() const { return running_; }

 protected:
  void OnEnable() override;
  void OnDisable() override { running_ = false; }

 private:
  engine::Routine Scale();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
