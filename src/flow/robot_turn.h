// SPDX-License-Identifier: GPL-3.0-or-later
// The robot's side of the match flow: how long a robot waits before its shot, and how a robot is
// stopped. A robot's choice is fired by a waiting routine of the action bar. Stopping the robot
// invalidates its token and also ends every waiting routine at once, so a routine can never live
// on into a later turn and meet a token that happens to be current again.
#pragma once

#include "engine/event.h"

namespace nf {

class CoreController;
struct ConfigSystem;

// The ends of the robot-speed slider of the settings screen. Its values are negative delays in
// seconds, so that the slider's right end is the fastest robot: -3 is a robot that waits three
// seconds, -0.2 one that fires after a fifth of a second. With no human left in the match the
// robots fire with the maximum's delay, so a match of robots alone ends quickly.
inline constexpr float kRobotSpeedSliderMin = -3.0f;
inline constexpr float kRobotSpeedSliderMax = -0.2f;

// |speedrobot| while a human is still in the match, else |slider maximum| (0.2 s).
double RobotShotDelay(CoreController& core, const ConfigSystem& config);

struct RobotEvents {
  // Raised whenever the robot is stopped or replaced: waiting routines end themselves.
  static inline engine::Event<> RobotStopped;
};

// Logic::StopLogic on the hub's robot, then RobotStopped.
void StopLogic(CoreController& core);
// CoreController::CreateLogic (the old robot's token dies with it), then RobotStopped.
void CreateLogic(CoreController& core);

}  // namespace nf
