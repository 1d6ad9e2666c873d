// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/smooth_digit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/node.h"

namespace nf {

// Counts a label from one number to another, a frame at a time. SetSmooth stops a running count
// before it starts the next, and Count or OnDisable settles the label on the target.
void SmoothDigit::Awake() {
  if (!label) label = GetComponent<engine::Text>();
}

void SmoothDigit::Show(int value) {
  if (label) label->SetText(std::to_string(value));
}

void SmoothDigit::OnDisable() {
  if (counting_) {
    wasmoney = becomemoney;
    Show(becomemoney);
  }
  counting_ = false;
}

void SmoothDigit::SetSmooth(int value, bool fast) {
  StopRoutine(routine_);
  counting_ = false;
  // Making start and target equal fails the test below, so the value is shown without a count.
  if (fast) wasmoney = becomemoney = value;
  if (isActiveAndEnabled() && value != wasmoney) {
    wasmoney = becomemoney;
    becomemoney = value;
    counting_ = true;
    routine_ = StartRoutine(Count());
  } else {
    Show(value);
  }
}

engine::Routine SmoothDigit::Count() {
  co_await engine::FixedStep{};
  float elapsed = 0;
  // With `seconds` at 0 the loop is skipped, so nothing is divided by zero.
  while (elapsed < seconds) {
    const float k = std::clamp(elapsed / seconds, 0.f, 1.f);
    // From 100 to 200 over 2 s, at 0.5 s this shows 125.
    Show(static_cast<int>(std::floor(k * (becomemoney - wasmoney) + wasmoney)));
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  wasmoney = becomemoney;
  Show(becomemoney);
  counting_ = false;
}

}  // namespace nf
