// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/timer_controller.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace nf {
namespace {

// Records every step with the virtual time at which it arrived and the record as it stood.
struct StepLog {
  struct Step {
    double time;
    int count;
    // Held by value, so each entry keeps the flags of its own step after the timer has moved on.
    DataTimer data;
  };
  std::vector<Step> steps;
  double now = 0;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TimerControllerLocalData is reached through the class, not through one timer. The handler
    // lasts as long as the returned subscription, which is why the fixture keeps it as a member.
    subscription = TimerController::TimerControllerLocalData.Add([this](int count) {
      log.steps.push_back({log.now, count, timer.dataTimer});
    });
  }

  // Advances the virtual clock in frames of `frame` seconds.
  void Run(double seconds, double frame = 0.25) {
    // The small margin keeps rounding in t from adding a frame: 1 second in frames of 0.25 is
    // exactly four calls of Advance.
    for (double t = 0; t < seconds - 1e-9; t += frame) {
      // The clock moves before the timer does, so a step is stamped with the end of the frame that
      // brought it.
      log.now += frame;
      timer.Advance(frame);
    }
  }

  std::vector<int> Counts() const {
    std::vector<int> out;
    for (const auto& s : log.steps) out.push_back(s.count);
    return out;
  }

  TimerController timer;
  StepLog log;
  TimerController::Subscription subscription;
};

TEST_F(TimerTest, CountsDownOneStepASecondThroughTheGracePeriod) {
  for (const int n : {30, 3, 1}) {
    // Also sets the log's clock back to 0, so step i is due at second i in each round. The timer
    // itself is reused, so a finished countdown must leave it ready for the next start.
    log = {};
    timer.SetSecondsTimer(n);
    timer.StarTimer();
    Run(n + 10);
    // n down to 0 is n + 1 steps and the grace period adds -1, -2 and -3: a countdown of 1 gives
    // five.
    ASSERT_EQ(log.steps.size(), static_cast<size_t>(n + 4)) << "countdown of " << n;
    for (size_t i = 0; i < log.steps.size(); ++i) {
      EXPECT_EQ(log.steps[i].count, n - static_cast<int>(i)) << "countdown of " << n;
      EXPECT_DOUBLE_EQ(log.steps[i].time, static_cast<double>(i)) << "countdown of " << n;
    }
    EXPECT_FALSE(timer.Counting()) << "countdown of " << n;
    // The grace steps leave the shown time at zero.
    EXPECT_EQ(timer.dataTimer.timestream, 0) << "countdown of " << n;
    EXPECT_TRUE(timer.dataTimer.flagEndDelayTimer) << "countdown of " << n;
  }
}

TEST_F(TimerTest, FramesOfOneSixtiethStepOnTheSecond) {
  timer.SetSecondsTimer(2);
  timer.StarTimer();
  // 1/60 has no exact binary form, so sixty frames may add up to slightly less than 1. The step
  // must still come on the 60th frame and not on the 59th or the 61st.
  for (int frame = 0; frame < 59; ++frame) timer.Advance(1.0 / 60.0);
  EXPECT_EQ(Counts(), (std::vector<int>{2}));
  timer.Advance(1.0 / 60.0);
  EXPECT_EQ(Counts(), (std::vector<int>{2, 1}));
  for (int frame = 0; frame < 60 * 10; ++frame) timer.Advance(1.0 / 60.0);
  EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 0, -1, -2, -3}));
}

TEST_F(TimerTest, EachStepCarriesTheFlagsOfItsStretch) {
  // Starting at 11 shows both sides of the ten-second flag: it is still off at 10, on from 9 to 1,
  // and off again at 0.
  timer.SetSecondsTimer(11);
  timer.StarTimer();
  Run(20, 1.0);
  const struct {
    int count, timestream;
    bool end, ten, delay;
  } expected[] = {
      {11, 11, false, false, false}, {10, 10, false, false, false}, {9, 9, false, true, false},
      {1, 1, false, true, false},    {0, 0, true, false, false},    {-1, 0, false, false, false},
      {-2, 0, false, false, false},  {-3, 0, false, false, true},
  };
  for (const auto& e : expected) {
    // Looks the step up by its count, since the table lists only the counts around a change of
    // flags.
    const auto it = std::find_if(log.steps.begin(), log.steps.end(),
                                 [&](const StepLog::Step& s) { return s.count == e.count; });
    ASSERT_NE(it, log.steps.end()) << "step " << e.count;
    EXPECT_EQ(it->data.timestream, e.timestream) << "step " << e.count;
    EXPECT_EQ(it->data.flagEndTimer, e.end) << "step " << e.count;
    EXPECT_EQ(it->data.flagEndTenSecond, e.ten) << "step " << e.count;
    EXPECT_EQ(it->data.flagEndDelayTimer, e.delay) << "step " << e.count;
    // The record was copied inside the handler, so even the last step, -3, must still show the
    // timer as running.
    EXPECT_TRUE(it->data.isTimer) << "step " << e.count;
  }
}

TEST(TimerFlags, SetFlagsAtTimerKeepsTheLastTimeLeft) {
  const struct {
    int before, t, timestream;
    bool end, ten, delay;
  } cases[] = {
      {30, 10, 10, false, false, false}, {10, 9, 9, false, true, false},
      {2, 1, 1, false, true, false},     {1, 0, 0, true, false, false},
      {5, -1, 5, false, false, false},   {0, -3, 0, false, false, true},
      {0, -7, 0, false, false, true},    {0, 300, 300, false, false, false},
  };
  for (const auto& c : cases) {
    TimerController timer;
    timer.dataTimer.timestream = c.before;
    // Both flags start out set, so a case that expects false proves that the call clears them. The
    // time left changes only for t of 0 or more: 5 stays 5 at t = -1, while 10 becomes 9 at t = 9.
    timer.dataTimer.flagEndTimer = timer.dataTimer.flagEndTenSecond = true;
    const auto& data = timer.SetFlagsAtTimer(c.t);
    EXPECT_EQ(data.timestream, c.timestream) << "t " << c.t;
    EXPECT_EQ(data.flagEndTimer, c.end) << "t " << c.t;
    EXPECT_EQ(data.flagEndTenSecond, c.ten) << "t " << c.t;
    EXPECT_EQ(data.flagEndDelayTimer, c.delay) << "t " << c.t;
  }
}

TEST_F(TimerTest, NoTimeLimitCountsNothing) {
  timer.SetSecondsTimer(0);
  timer.StarTimer();
  Run(60);
  EXPECT_TRUE(log.steps.empty());
  EXPECT_TRUE(timer.dataTimer.isTimer);
  EXPECT_FALSE(timer.dataTimer.flagEndTimer || timer.dataTimer.flagEndTenSecond ||
               timer.dataTimer.flagEndDelayTimer);
}

TEST_F(TimerTest, TurnWithoutLimitEndsTheCountdownBeforeIt) {
  timer.SetSecondsTimer(5);
  timer.StarTimer();
  Run(2);
  timer.SetSecondsTimer(0);
  // Starting a turn without a limit drops the running countdown: 5, 4 and 3 came in the first two
  // seconds, and 2 must never arrive.
  timer.StarTimer();
  Run(30);
  EXPECT_EQ(Counts(), (std::vector<int>{5, 4, 3}));
}

TEST_F(TimerTest, DeactivatedTimerIgnoresStartsUntilPrepared) {
  timer.SetSecondsTimer(3);
  timer.StarTimer();
  Run(1);
  timer.DeactivateTimer();
  EXPECT_FALSE(timer.dataTimer.isTimer);
  Run(5);
  timer.StarTimer();
  Run(5);
  EXPECT_EQ(Counts(), (std::vector<int>{3, 2}));
  EXPECT_FALSE(timer.dataTimer.isTimer);

  timer.PrepareTimer();
  // The length set before the deactivation is still in force, so this start counts from 3 without
  // a new SetSecondsTimer.
  timer.StarTimer();
  Run(10);
  EXPECT_EQ(Counts(), (std::vector<int>{3, 2, 3, 2, 1, 0, -1, -2, -3}));
}

TEST_F(TimerTest, StartWhileRunningRestartsFromTheFullLength) {
  timer.SetSecondsTimer(30);
  timer.StarTimer();
  // The step to 25 came at second 5. The restart at 5.5 reports 30 at once, and 29 is due at 6.5,
  // not at 6.
  Run(5.5);
  timer.StarTimer();  // half a second into a step: the new one waits a full second
  const double restart = log.now;
  Run(1.0);
  ASSERT_EQ(Counts(), (std::vector<int>{30, 29, 28, 27, 26, 25, 30, 29}));
  EXPECT_DOUBLE_EQ(log.steps[6].time, restart);
  EXPECT_DOUBLE_EQ(log.steps[7].time, restart + 1.0);
}

TEST_F(TimerTest, StopAndResetTimerCountNothing) {
  timer.SetSecondsTimer(10);
  timer.StarTimer();
  Run(2);
  timer.StopTimer();
  EXPECT_FALSE(timer.dataTimer.isTimer);
  Run(20);
  // Unlike StopTimer, ResetTimer leaves isTimer set and the shown time at 0, but it starts no
  // countdown either.
  timer.ResetTimer();
  Run(20);
  EXPECT_EQ(Counts(), (std::vector<int>{10, 9, 8}));
  EXPECT_TRUE(timer.dataTimer.isTimer);
  EXPECT_EQ(timer.dataTimer.timestream, 0);
}

// The match passes the turn at -3 and starts the next player's countdown from inside that very
// step; the old countdown ending must not end the new one.
TEST_F(TimerTest, HandlerMayStartTheNextTurnInsideTheLastStep) {
  auto next = TimerController::TimerControllerLocalData.Add([this](int count) {
    // The check for a length of 2 lets this happen once: the second countdown has length 4, so its
    // own -3 starts nothing. The expected row also needs the fixture's handler, added earlier, to
    // log -3 before this one brings on the 4.
    if (count <= TimerController::kGraceLimit && timer.dataTimer.setingtimer == 2) {
      timer.SetSecondsTimer(4);
      timer.StarTimer();
    }
  });
  timer.SetSecondsTimer(2);
  timer.StarTimer();
  Run(20, 1.0);
  EXPECT_EQ(Counts(), (std::vector<int>{2, 1, 0, -1, -2, -3, 4, 3, 2, 1, 0, -1, -2, -3}));
}

// The starting countdown stops the timer at -1 and opens the first turn.
TEST_F(TimerTest, HandlerMayStopTheCountdown) {
  auto stop = TimerController::TimerControllerLocalData.Add([this](int count) {
    // After the stop in the step of -1, the steps -2 and -3 must not come, although the run goes
    // on long past them.
    if (count < 0) timer.StopTimer();
  });
  timer.SetSecondsTimer(3);
  timer.StarTimer();
  Run(10);
  EXPECT_EQ(Counts(), (std::vector<int>{3, 2, 1, 0, -1}));
}

TEST_F(TimerTest, DroppedHandlerHearsNothing) {
  int heard = 0;
  {
    // The subscription ends with this block. It hears the 2, which is reported inside StarTimer,
    // and nothing after that.
    auto sub = TimerController::TimerControllerLocalData.Add([&](int) { ++heard; });
    timer.SetSecondsTimer(2);
    timer.StarTimer();
    EXPECT_EQ(heard, 1);
  }
  Run(10);
  EXPECT_EQ(heard, 1);
  // The fixture's handler is still subscribed and hears all six steps, 2 to -3, so dropping one
  // handler leaves the other in place.
  EXPECT_EQ(Counts().size(), 6u);
}

// Minutes are neither capped at two digits nor turned into hours, so 6000 seconds read 100:00.
// Negative input, such as a grace step, reads 00:00.
TEST(TimerFormat, MinutesAndSecondsWithLeadingZeros) {
  const struct {
    int second;
    const char* text;
  } cases[] = {{0, "00:00"},  {9, "00:09"},   {30, "00:30"},  {59, "00:59"},    {60, "01:00"},
               {65, "01:05"}, {300, "05:00"}, {600, "10:00"}, {6000, "100:00"}, {-2, "00:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(TimerController::GetTimeFormat(c.second), c.text) << "second " << c.second;
}

}  // namespace
}  // namespace nf
