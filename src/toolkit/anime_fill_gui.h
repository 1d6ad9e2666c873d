// SPDX-License-Identifier: GPL-3.0-or-later
// AnimeFillGUI: fills its image in from empty to full; the field cells appear with it.
#pragma once

#include "engine/component.h"

namespace nf {

class AnimeFillGUI : public engine::Component {
 public:
  float durationFillIn = 2;
  float waitdelay = 0;
  bool autofill = false;

  void FillIn();
  bool Running() const { return running_; }

 protected:
  void OnEnable() override {
    if (autofill) FillIn();
  }
  void OnDisable() override { running_ = false; }

 private:
  engine::Routine Fill();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
