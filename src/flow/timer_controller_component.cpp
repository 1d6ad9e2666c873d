// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/timer_controller_component.h"

#include "engine/time.h"

namespace nf {

void TimerControllerComponent::Awake() {
  instance_ = this;
}

void TimerControllerComponent::OnEnable() {
  if (Counting() && !held_) StartRoutine(Countdown(++epoch_));
}

void TimerControllerComponent::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void TimerControllerComponent::StarTimer() {
  TimerController::StarTimer();
  // A step handler may have restarted or stopped the timer inside the call above; the newest
  // start wins and older routines end at their next wake.
  const std::uint64_t epoch = ++epoch_;
  if (Counting() && isActiveAndEnabled() && !held_) StartRoutine(Countdown(epoch));
}

void TimerControllerComponent::HoldTimer(bool hold) {
  if (hold == held_) return;
  held_ = hold;
  // Holding ends the stepping routine; the count stays where it is.
  const std::uint64_t epoch = ++epoch_;
  if (!held_ && Counting() && isActiveAndEnabled()) StartRoutine(Countdown(epoch));
}

void TimerControllerComponent::StopTimer() {
  TimerController::StopTimer();
  ++epoch_;
}

void TimerControllerComponent::DeactivateTimer() {
  TimerController::DeactivateTimer();
  ++epoch_;
  StopAllRoutines();
}

engine::Routine TimerControllerComponent::Countdown(std::uint64_t epoch) {
  const std::int64_t start = engine::Time::Microseconds();
  for (std::int64_t k = 1;; ++k) {
    const std::int64_t due = start + k * 1000000;
    co_await engine::WaitSeconds{static_cast<double>(due - engine::Time::Microseconds()) / 1e6};
    if (epoch != epoch_ || !Counting()) co_return;
    StepSecond();
    if (epoch != epoch_ || !Counting()) co_return;
  }
}

}  // namespace nf
