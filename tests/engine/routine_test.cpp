// SPDX-License-Identifier: GPL-3.0-or-later
// Routines on the virtual clock: waking on exact microsecond counts, frames, physics steps, nested
// routines, results that arrive later, and ending with their owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace {

using namespace engine;

// Drives coroutines started on a component of a headless app and checks when each wait resumes.
// Frame and Step move the virtual clock, so no result depends on real time. The routines report
// through captured locals or out pointers, which must outlive their last resume. The component
// adds nothing of its own: it is the owner whose deactivation or destruction ends its routines.
class Host : public Component {};

class Routines : public ::testing::Test {
 protected:
  // Declaration order matters: node is created from app and host from node.
  App app{AppOptions::Headless()};
  Node& node = app.canvas().AddChild("host");
  Host& host = node.AddComponent<Host>();
};

Routine WaitThenMark(double seconds, std::int64_t* wokeAt) {
  co_await WaitSeconds{seconds};
  *wokeAt = Time::frameCount();
}

TEST_F(Routines, TenStepsOfATenthWakeAOneSecondWaitOnTheTenth) {
  // Both as single frames of 0.1 s and as Step(0.1) made of 1/60 s frames.
  for (bool single_frames : {true, false}) {
    std::int64_t woke = -1, start = Time::frameCount();
    std::int64_t start_us = Time::Microseconds();
    host.StartRoutine(WaitThenMark(1.0, &woke));
    int steps = 0;
    // Ten double additions of 0.1 give 0.9999999999999999, which would leave a one-second wait to
    // an eleventh step; counted in whole microseconds, 10 x 100000 is exactly 1000000. The limit
    // of 20 keeps a wait that never ends from hanging the test.
    while (woke < 0 && steps < 20) {
      single_frames ? app.Frame(0.1) : app.Step(0.1);
      ++steps;
    }
    EXPECT_EQ(steps, 10) << (single_frames ? "frames" : "steps");
    EXPECT_EQ(Time::Microseconds() - start_us, 1000000);
    EXPECT_GT(woke, start);
  }
}

TEST_F(Routines, WaitsForFramesPhysicsStepsAndTheEndOfTheFrame) {
  std::vector<std::string> seen;
  // The coroutine reaches its captures through the closure, so the lambda is kept in a local; a
  // temporary one would leave them dangling at the first resume.
  auto body = [&]() -> Routine {
    seen.push_back("start");
    co_await NextFrame{};
    seen.push_back("frame " + std::to_string(Time::frameCount()));
    co_await EndOfFrame{};
    seen.push_back("end " + std::to_string(Time::frameCount()));
    std::int64_t fixed = Time::fixedStepCount();
    co_await FixedStep{};
    seen.push_back(Time::fixedStepCount() == fixed + 1 ? "fixed" : "fixed late");
  };
  host.StartRoutine(body());
  EXPECT_EQ(seen, (std::vector<std::string>{"start"}));  // ran at once up to its first wait
  app.Frame(0.01);  // frame 1: no physics step yet (0.02 s not reached)
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "frame 1", "end 1"}));
  app.Frame(0.01);  // the clock reaches 0.02 s: one physics step
  EXPECT_EQ(seen.back(), "fixed");
}

Routine Child(std::vector<int>* out) {
  out->push_back(1);
  co_await WaitSeconds{0.5};
  out->push_back(2);
}

Routine Parent(std::vector<int>* out) {
  out->push_back(0);
  co_await Child(out);
  out->push_back(3);
}

TEST_F(Routines, AwaitsAnotherRoutine) {
  std::vector<int> out;
  host.StartRoutine(Parent(&out));
  EXPECT_EQ(out, (std::vector<int>{0, 1}));
  app.Step(0.4);
  EXPECT_EQ(out, (std::vector<int>{0, 1}));
  app.Step(0.1);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Routines, ResumesWhenATransferCompletes) {
  Transfer<std::string> reply;
  std::string got;
  // t is a parameter, so the coroutine frame holds its own Transfer; completing reply still
  // resumes the routine, so the two share one result.
  auto body = [&](Transfer<std::string> t) -> Routine { got = co_await t; };
  host.StartRoutine(body(reply));
  app.Step(1);
  EXPECT_EQ(got, "");
  reply.Complete("ok");
  app.Frame(0.016);
  EXPECT_EQ(got, "ok");
}

TEST_F(Routines, EndWithTheirOwnerAndOnDeactivation) {
  int ticks = 0;
  auto ticker = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  host.StartRoutine(ticker());
  app.Step(0.05);
  int before = ticks;
  EXPECT_GT(before, 1);
  node.SetActive(false);
  app.Step(0.05);
  EXPECT_EQ(ticks, before);
  EXPECT_EQ(app.scene().RoutineCount(), 0u);
  // Not allowed to start on an inactive object.
  EXPECT_FALSE(host.StartRoutine(ticker()));
  node.SetActive(true);
  RoutineId id = host.StartRoutine(ticker());
  EXPECT_TRUE(id);
  node.Destroy();
  app.Frame(0.016);
  EXPECT_EQ(app.scene().RoutineCount(), 0u);
}

TEST_F(Routines, StopRoutineFromInsideItself) {
  int runs = 0;
  RoutineId id;
  auto body = [&]() -> Routine {
    for (;;) {
      ++runs;
      // The first pass runs inside StartRoutine, before id is assigned, so the stop waits for the
      // second. The body still goes on to its next co_await and is not resumed from there, leaving
      // runs at 2.
      if (runs == 2) host.StopRoutine(id);
      co_await NextFrame{};
    }
  };
  id = host.StartRoutine(body());
  app.Step(0.2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(app.scene().RoutineCount(), 0u);
}

}  // namespace
