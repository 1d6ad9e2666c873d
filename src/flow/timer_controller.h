// SPDX-License-Identifier: GPL-3.0-or-later
// The counting side of the turn timer: a countdown of whole seconds, n, n - 1, ..., 0 and then
// three seconds of grace down to -3, each step reported to the listeners of
// TimerControllerLocalData. A turn time of 0 means no limit: nothing is counted.
//
// The class owns no clock. Its caller (the screen component, or a test) feeds it time with
// Advance or steps it once per second with StepSecond, so a whole turn can be replayed without
// waiting.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/data_timer.h"

namespace nf {

class TimerController {
 public:
  using DataTimer = nf::DataTimer;
  using StepHandler = std::function<void(int)>;

  // The count at which the countdown ends: three seconds after zero.
  static constexpr int kGraceLimit = -3;

  // Keeps one handler registered for as long as it lives.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&&) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();
    void Reset();

   private:
    friend class TimerController;
    struct Entry;
    struct List;
    Subscription(std::weak_ptr<List> list, std::shared_ptr<Entry> entry);
    std::weak_ptr<List> list_;
    std::shared_ptr<Entry> entry_;
  };

  // The step event, class-wide: handlers take the current count. A handler may start, stop or
  // restart the timer, or add and drop handlers, while it runs.
  class StepEvent {
   public:
    StepEvent();
    [[nodiscard]] Subscription Add(StepHandler handler);
    void Raise(int count) const;
    std::size_t Count() const;

   private:
    std::shared_ptr<Subscription::List> list_;
  };
  static StepEvent TimerControllerLocalData;

  DataTimer dataTimer;

  virtual ~TimerController() = default;

  // setingtimer = n, timestream = 0, end flags cleared.
  void SetSecondsTimer(int n);
  // Makes the timer live and, for a positive setingtimer, (re)starts the countdown, whose first
  // step (the full length) is reported at once. Does nothing while deactivated.
  // Start, stop and deactivate are virtual, so a screen component that steps the countdown on
  // the engine clock keeps its routine in step whoever calls them through this class.
  virtual void StarTimer();
  // Live without a countdown: the steps come from elsewhere (the server's clock online).
  void ResetTimer();
  // Stops the countdown; the timer is no longer live.
  virtual void StopTimer();
  // Makes the timer usable again after DeactivateTimer.
  void PrepareTimer();
  // Stops everything and refuses StarTimer until PrepareTimer.
  virtual void DeactivateTimer();

  // Sets the flags and timestream for the value t and answers the record.
  const DataTimer& SetFlagsAtTimer(int t);

  // Seconds as "mm:ss", each part at least two digits: 65 gives 01:05, 600 gives 10:00.
  static std::string GetTimeFormat(int second);

  // Feeds the countdown `seconds` of time; every whole second since the last step is one step.
  void Advance(double seconds);
  // One second has passed: the next step of the running countdown, if any.
  void StepSecond();

  bool Counting() const { return counting_; }
  bool Deactivated() const { return deactivated_; }
  int CurrentCount() const { return count_; }

 private:
  void ClearEndFlags();
  void StopCountdown();
  void ReportStep();

  int count_ = 0;
  bool deactivated_ = false;
  bool counting_ = false;
  double elapsed_ = 0;
  // Raised by every start and stop, so a step whose handler restarted the countdown does not end
  // the new one.
  unsigned generation_ = 0;
};

}  // namespace nf
