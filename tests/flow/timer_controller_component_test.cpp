// SPDX-License-Identifier: GPL-3.0-or-later
// The turn timer as a component on the engine clock: one step a second counted from the start,
// restarts from a step handler, deactivation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app.h"
#include "engine/time.h"
#include "flow/timer_controller_component.h"

namespace nf {
namespace {

// Drives the timer through a headless app's clock and checks which counts it reports and when. The
// fixture hangs the component on a canvas child and subscribes one handler that logs each count
// with the seconds since Start. That handler then calls onStep, if a test has set it, so a test
// can act on the timer from inside a step. App::Step moves the clock forward, and the tests
// compare the logged counts with the expected row.
class TimerComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(app.Init(&error), engine::App::InitResult::Ok) << error;
    timer = &app.canvas().AddChild("GameController").AddComponent<TimerControllerComponent>();
    step = TimerController::TimerControllerLocalData.Add([this](int count) {
      steps.push_back(count);
      times.push_back(engine::Time::time() - started);
      if (onStep) onStep(count);
    });
  }
  void Start(int seconds) {
    // Taken before StarTimer, because the first step is reported inside that call and has to read
    // as time 0.
    started = engine::Time::time();
    timer->SetSecondsTimer(seconds);
    timer->StarTimer();
  }

  engine::App app{engine::AppOptions::Headless()};
  TimerControllerComponent* timer = nullptr;
  TimerController::Subscription step;
  std::vector<int> steps;
  std::vector<double> times;
  std::function<void(int)> onStep;
  double started = 0;
};

TEST_F(TimerComponent, CountsDownOnceASecondThroughTheGracePeriod) {
  EXPECT_EQ(TimerControllerComponent::Instance(), timer);
  Start(30);
  ASSERT_EQ(steps, std::vector<int>{30}) << "the full length is reported at once";
  // The steps 30 to -3 make 34 and end at second 33; the other seven seconds show that nothing
  // follows.
  app.Step(40);
  ASSERT_EQ(steps.size(), 34u);
  EXPECT_EQ(steps.back(), -3);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i], 30 - static_cast<int>(i));
    // Frames of 1/60 s: each step lands on the frame that reaches its second, without drift.
    EXPECT_NEAR(times[i], static_cast<double>(i), 1.0 / 60 + 1e-6) << "step " << i;
  }
  EXPECT_EQ(timer->dataTimer.timestream, 0) << "the grace steps keep showing zero";
  EXPECT_TRUE(timer->dataTimer.flagEndDelayTimer);
  EXPECT_FALSE(timer->Counting());
}

TEST_F(TimerComponent, AStepHandlerMayRestartTheCountdown) {
  bool restarted = false;
  onStep = [&](int count) {
    if (count == 8 && !restarted) {
      restarted = true;
      timer->SetSecondsTimer(3);
      timer->StarTimer();
    }
  };
  Start(10);
  // 10, 9 and 8 arrive at seconds 0 to 2. The restart reports 3 from inside the step of 8, and its
  // -3 falls at second 8, so no 7 of the old countdown may appear.
  app.Step(10);
  EXPECT_EQ(steps, (std::vector<int>{10, 9, 8, 3, 2, 1, 0, -1, -2, -3}));
}

TEST_F(TimerComponent, StopAndDeactivateEndTheCountdown) {
  Start(5);
  app.Step(2.5);
  timer->StopTimer();
  app.Step(5);
  EXPECT_EQ(steps, (std::vector<int>{5, 4, 3}));
  EXPECT_FALSE(timer->dataTimer.isTimer);

  timer->DeactivateTimer();
  // Start still sets the length here, but StarTimer must report nothing until PrepareTimer has
  // been called.
  Start(5);
  app.Step(2);
  EXPECT_EQ(steps.size(), 3u) << "no start while deactivated";
  timer->PrepareTimer();
  Start(2);
  app.Step(6);
  EXPECT_EQ(steps, (std::vector<int>{5, 4, 3, 2, 1, 0, -1, -2, -3}));
}

TEST_F(TimerComponent, ACountdownStartedWhileHiddenRunsOnceShown) {
  timer->node().SetActive(false);
  Start(3);
  app.Step(2);
  EXPECT_EQ(steps, std::vector<int>{3});
  // The two hidden seconds are not caught up: after showing, 2 and 1 take one second each.
  timer->node().SetActive(true);
  app.Step(2);
  EXPECT_EQ(steps, (std::vector<int>{3, 2, 1}));
}

TEST_F(TimerComponent, AHeldClockStandsStillAndGoesOnFromItsCountWhenReleased) {
  Start(10);
  app.Step(2.5);
  EXPECT_EQ(steps.back(), 8);
  timer->HoldTimer(true);
  app.Step(20);
  EXPECT_EQ(steps.back(), 8);
  // A turn opened while held waits too.
  Start(10);
  app.Step(3);
  EXPECT_EQ(steps.back(), 10);
  timer->HoldTimer(false);
  // The new turn waits its full second from the release: 0.9 s is short of it, and 0.2 s more
  // passes it.
  app.Step(0.9);
  EXPECT_EQ(steps.back(), 10);
  app.Step(0.2);
  EXPECT_EQ(steps.back(), 9);
  EXPECT_TRUE(timer->Counting());
}

TEST_F(TimerComponent, NoTimeLimitCountsNothing) {
  // A length of 0 means no limit: the timer counts as running, yet not even a step of 0 is
  // reported.
  Start(0);
  app.Step(5);
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(timer->dataTimer.isTimer);
}

}  // namespace
}  // namespace nf
