// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/time.h"

#include <cmath>

namespace engine {

// Keeps the clock in static whole-number counters: BeginFrame moves time and the frame count on
// together, and Reset, Save and Restore handle all the counters as one.
std::int64_t Time::ToMicroseconds(double seconds) {
  if (!(seconds > 0)) return 0;  // also catches NaN
  return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

void Time::Reset() {
  now_us_ = 0;
  delta_us_ = 0;
  frames_ = 0;
  fixed_steps_ = 0;
}

Time::Clock Time::Save() {
  return {now_us_, delta_us_, frames_, fixed_steps_};
}

void Time::Restore(const Clock& clock) {
  now_us_ = clock.now_us;
  delta_us_ = clock.delta_us;
  frames_ = clock.frames;
  fixed_steps_ = clock.fixed_steps;
}

void Time::BeginFrame(std::int64_t delta_us) {
  // A negative step leaves the time standing still, but the frame still counts.
  if (delta_us < 0) delta_us = 0;
  delta_us_ = delta_us;
  now_us_ += delta_us;
  ++frames_;
}

}  // namespace engine
