// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/timer_controller.h"

#include <algorithm>
#include <utility>

#include "text/time_text.h"

namespace nf {

struct TimerController::Subscription::Entry {
  StepHandler handler;
};

struct TimerController::Subscription::List {
  std::vector<std::shared_ptr<Entry>> entries;
};

TimerController::Subscription::Subscription(std::weak_ptr<List> list, std::shared_ptr<Entry> entry)
    : list_(std::move(list)), entry_(std::move(entry)) {}

TimerController::Subscription& TimerController::Subscription::operator=(
    Subscription&& other) noexcept {
  if (this != &other) {
    Reset();
    list_ = std::move(other.list_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

TimerController::Subscription::~Subscription() {
  Reset();
}

void TimerController::Subscription::Reset() {
  if (auto list = list_.lock(); list && entry_) {
    auto& entries = list->entries;
    std::erase(entries, entry_);
  }
  list_.reset();
  entry_.reset();
}

TimerController::StepEvent::StepEvent() : list_(std::make_shared<Subscription::List>()) {}

TimerController::Subscription TimerController::StepEvent::Add(StepHandler handler) {
  auto entry = std::make_shared<Subscription::Entry>(Subscription::Entry{std::move(handler)});
  list_->entries.push_back(entry);
  return Subscription(list_, entry);
}

void TimerController::StepEvent::Raise(int count) const {
  // A copy, so handlers may subscribe or unsubscribe while the step is delivered; a handler
  // dropped by an earlier one in the same step is not called.
  const auto snapshot = list_->entries;
  for (const auto& entry : snapshot) {
    const auto& live = list_->entries;
    if (std::find(live.begin(), live.end(), entry) == live.end()) continue;
    if (entry->handler) entry->handler(count);
  }
}

std::size_t TimerController::StepEvent::Count() const {
  return list_->entries.size();
}

TimerController::StepEvent TimerController::TimerControllerLocalData;

void TimerController::ClearEndFlags() {
  dataTimer.flagEndTimer = false;
  dataTimer.flagEndTenSecond = false;
  dataTimer.flagEndDelayTimer = false;
}

void TimerController::StopCountdown() {
  ++generation_;
  counting_ = false;
  elapsed_ = 0;
}

void TimerController::SetSecondsTimer(int n) {
  dataTimer.setingtimer = n;
  dataTimer.timestream = 0;
  ClearEndFlags();
}

void TimerController::StarTimer() {
  if (deactivated_) return;
  dataTimer.isTimer = true;
  count_ = dataTimer.setingtimer;
  // A new turn never inherits the countdown of the one before, also when it has no time limit.
  StopCountdown();
  ClearEndFlags();
  dataTimer.timestream = 0;
  if (dataTimer.setingtimer > 0) {
    counting_ = true;
    ReportStep();
  }
}

void TimerController::ResetTimer() {
  dataTimer.timestream = 0;
  dataTimer.isTimer = true;
  ClearEndFlags();
}

void TimerController::StopTimer() {
  StopCountdown();
  dataTimer.isTimer = false;
}

void TimerController::PrepareTimer() {
  deactivated_ = false;
}

void TimerController::DeactivateTimer() {
  deactivated_ = true;
  dataTimer.isTimer = false;
  StopCountdown();
}

const TimerController::DataTimer& TimerController::SetFlagsAtTimer(int t) {
  ClearEndFlags();
  if (t == 0) {
    dataTimer.flagEndTimer = true;
  } else if (t <= kGraceLimit) {
    dataTimer.flagEndDelayTimer = true;
  } else if (t >= 1 && t <= 9) {
    dataTimer.flagEndTenSecond = true;
  }
  // The grace steps keep showing the zero the turn ended on.
  if (t >= 0) dataTimer.timestream = t;
  return dataTimer;
}

std::string TimerController::GetTimeFormat(int second) {
  return MinutesSecondsText(second);
}

void TimerController::Advance(double seconds) {
  if (!counting_ || seconds <= 0) return;
  elapsed_ += seconds;
  // A step whose handler restarts or stops the countdown resets elapsed_, which ends this loop.
  // Frame times rarely add up to a second exactly; a hair short of it counts as the second.
  constexpr double kSlack = 1e-6;
  while (counting_ && elapsed_ >= 1.0 - kSlack) {
    elapsed_ -= 1.0;
    StepSecond();
  }
}

void TimerController::StepSecond() {
  if (!counting_) return;
  --count_;
  ReportStep();
}

void TimerController::ReportStep() {
  const unsigned generation = generation_;
  SetFlagsAtTimer(count_);
  TimerControllerLocalData.Raise(count_);
  if (generation != generation_) return;  // a handler started or stopped the timer
  if (count_ <= kGraceLimit) {
    counting_ = false;
    elapsed_ = 0;
  }
}

}  // namespace nf
