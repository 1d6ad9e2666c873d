// SPDX-License-Identifier: GPL-3.0-or-later
// The turn timer as a screen component: the counting of TimerController, stepped once a second
// by a routine on the engine clock. The match screen attaches it to its own object; everybody
// reaches it through Instance() once it has woken.
//
// The countdown's seconds are counted from the moment it started, not from the frame that
// happened to run the previous step, so a long countdown does not drift with the frame rate.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "flow/timer_controller.h"

namespace nf {

class TimerControllerComponent : public engine::Component, public TimerController {
 public:
  static TimerControllerComponent* Instance() { return instance_.get(); }

  // As TimerController's, with the routine that steps the countdown. (Call them through this
  // type: the counting class's own versions do not start or stop the routine.)
  void StarTimer() override;
  void StopTimer() override;
  void DeactivateTimer() override;

  // Holds the clock still (a local match behind a dialog or a menu) or lets it run on. A held
  // countdown keeps its count; released, it goes on counting whole seconds from that moment.
  void HoldTimer(bool hold);
  bool Held() const { return held_; }

 protected:
  void Awake() override;
  // A countdown started while the object was switched off runs from the moment it is shown.
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine Countdown(std::uint64_t epoch);
  static inline engine::Handle<TimerControllerComponent> instance_;
  std::uint64_t epoch_ = 0;
  bool held_ = false;
};

}  // namespace nf
