// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/rules_build.h"

#include <memory>

#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"

// The scoring rules are written beside these; they join the hub once their header is there.
#if __has_include("rules/score_controller.h")
#include "core/core_config_controller.h"
#include "rules/score_controller.h"
// Defined together with the two includes above, so RulesBuild names ScoreController just where its
// header was found.
#define NF_HAVE_SCORE_CONTROLLER 1
#endif

namespace nf {

// Controllers keep a reference to the hub, so the hub must outlive them. The robot logic is made
// last, when the slots above it are already filled.
void RulesBuild(CoreController& core) {
  core.playersController = std::make_shared<PlayersController>(core);
  core.historyController = std::make_shared<HistoryController>(core);
  core.shipsController = std::make_shared<ShipsController>(core);
  core.fieldsController = std::make_shared<FieldsController>(core);
#ifdef NF_HAVE_SCORE_CONTROLLER
  core.scoreController = std::make_shared<ScoreController>(core, CoreConfigController::CoreBuild());
#endif
  core.logicFactory = [](CoreController& hub) { return std::make_shared<Logic>(hub); };
  core.logicStop = [](Logic& logic) { logic.StopLogic(); };
  core.logic = std::make_shared<Logic>(core);
}

CoreController& CoreBuildAll() {
  CoreController& core = CoreController::CoreBuild();
  // An empty ships slot stands for a hub without rules, so a later call hands back the same hub
  // and leaves its controllers in place.
  if (!core.shipsController) RulesBuild(core);
  return core;
}

}  // namespace nf
