// SPDX-License-Identifier: GPL-3.0-or-later
// Where the rules meet the hub: the rule controllers are made here and put into the slots of
// CoreController, which never sees their insides.
#pragma once

#include "core/core_controller.h"

namespace nf {

// Fills every rule slot of the hub with a controller wired back to it, and teaches the hub how
// to make and stop a robot (CoreController::CreateLogic).
void RulesBuild(CoreController& core);

// The hub with its rules: CoreController::CoreBuild(), then RulesBuild the first time the hub is
// seen without its rules. The app and every test above the core start here.
CoreController& CoreBuildAll();

}  // namespace nf
