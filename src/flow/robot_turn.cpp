// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/robot_turn.h"

#include <cmath>

#include "core/config_system.h"
#include "core/core_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"

namespace nf {

double RobotShotDelay(CoreController& core, const ConfigSystem& config) {
  // A missing playersController counts as no human, giving 0.2 s; with a human, a speedrobot of
  // -1.5 gives 1.5 s.
  const bool human = core.playersController && core.playersController->CheckHumanInGame();
  return std::fabs(human ? config.speedrobot : kRobotSpeedSliderMax);
}

void StopLogic(CoreController& core) {
  if (core.logic) core.logic->StopLogic();
  // Raised even when the hub has no robot, so routines still waiting end too.
  RobotEvents::RobotStopped.Raise();
}

void CreateLogic(CoreController& core) {
  core.CreateLogic();
  // Raised after the replacement, so handlers run once the old robot is gone.
  RobotEvents::RobotStopped.Raise();
}

}  // namespace nf
