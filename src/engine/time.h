// SPDX-License-Identifier: GPL-3.0-or-later
// The engine clock. It counts whole microseconds so that repeated steps add up exactly: ten frames
// of 0.1 s are one second, not 0.9999999. The App advances it once per frame; everything else
// reads.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Seconds since the app started, as of the start of this frame.
  static double time() { return static_cast<double>(now_us_) / 1e6; }
  // Seconds the current frame advanced the clock by.
  static float deltaTime() { return static_cast<float>(delta_us_) / 1e6f; }
  // Frames started since the app started; the first frame is 1.
  static std::int64_t frameCount() { return frames_; }
  static std::int64_t Microseconds() { return now_us_; }
  static std::int64_t DeltaMicroseconds() { return delta_us_; }
  // The fixed step of the physics clock, 0.02 s.
  static constexpr std::int64_t kFixedStepUs = 20000;
  static float fixedDeltaTime() { return kFixedStepUs / 1e6f; }

  static std::int64_t ToMicroseconds(double seconds);

  // For the App (and for tests that drive a clock without one).
  static void Reset();
  // The whole clock, for tests that run several apps in one process: a new app resets it, and
  // the routines of the apps already running would wait their old times and frames out again.
  struct Clock {
    std::int64_t now_us = 0, delta_us = 0, frames = 0, fixed_steps = 0;
  };
  static Clock Save();
  static void Restore(const Clock& clock);
  static void BeginFrame(std::int64_t delta_us);
  // Physics steps taken so far; the App takes one per 0.02 s of clock.
  static std::int64_t fixedStepCount() { return fixed_steps_; }
  static std::int64_t fixedMicroseconds() { return fixed_steps_ * kFixedStepUs; }
  static void CountFixedStep() { ++fixed_steps_; }

 private:
  static inline std::int64_t now_us_ = 0;
  static inline std::int64_t delta_us_ = 0;
  static inline std::int64_t frames_ = 0;
  static inline std::int64_t fixed_steps_ = 0;
};

}  // namespace engine
