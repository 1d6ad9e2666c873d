// SPDX-License-Identifier: GPL-3.0-or-later
// SmoothDigit: a number label that counts from the number on display to a new one over
// `seconds` (the coin counter and the players' scores).
#pragma once

#include "engine/component.h"
#include "engine/text.h"

namespace nf {

class SmoothDigit : public engine::Component {
 public:
  int becomemoney = 0;  // the target
  int wasmoney = 0;     // the start
  float seconds = 2;
  engine::Handle<engine::Text> label;  // the text of its own object when unset

  // Counts to `value`; with `fast` the label shows it at once.
  void SetSmooth(int value, bool fast);
  bool Counting() const { return counting_; }

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  engine::Routine Count();
  void Show(int value);
  engine::RoutineId routine_;
  bool counting_ = false;
};

}  // namespace nf
