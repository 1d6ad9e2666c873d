// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeFaderGUI: fades its object in and out through the opacity of its canvas group (added when
// missing). Every popup of the game appears and leaves with it.
#pragma once

#include "engine/canvas.h"
#include "engine/component.h"

namespace nf {

class AnimeFaderGUI : public engine::Component {
 public:
  bool begining = true;                // a fade starts from its own start opacity
  bool withinteractiblebefor = false;  // not interactive while fading in
  bool autofadeinout = false;
  bool autofadein = false;
  float waitdelayfadein = 0;
  float durationFadeIn = 2;
  bool autofadeout = false;
  float waitdelayfadeout = 0;
  float durationFadeOut = 2;
  bool DestroyAfterOut = false;

  // Each start stops the fade already running; nothing happens while the object is inactive.
  void FadeIn();
  void FadeOut();
  void FadeInOut();
  void Stop();
  bool Fading() const { return fading_; }

  engine::CanvasGroup& group();
  float alpha() { return group().alpha(); }

 protected:
  void OnEnable() override;
  void OnDisable() override { fading_ = false; }

 private:
  void Restart(engine::Routine routine);
  engine::Routine RunIn();
  engine::Routine RunOut();
  engine::Routine RunInOut();
  engine::Routine Rise();
  engine::Routine Fall();
  engine::RoutineId routine_;
  bool fading_ = false;
};

}  // namespace nf
