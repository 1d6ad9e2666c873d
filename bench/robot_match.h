// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh hub for the rules benchmarks: robots in every seat, random fleets, an empty history and
// the first seat on turn.
#pragma once

#include <cstdint>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/random.h"
#include "platform/services.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"

namespace bench {

inline nf::CoreController& RobotMatch(int seats, int level, std::uint64_t seed) {
  using namespace nf;
  platform::Services::UseMemory();
  CoreController::Reset();
  platform::Random::Seed(seed);
  CoreController& core = CoreBuildAll();
  core.gameState->gameSettings->indexcountplayers = seats - 2;
  core.gameState->gameSettings->indexlevelbot = level;
  core.historyController->Prepare();
  core.playersController->Prepare();
  core.fieldsController->Prepare();
  core.shipsController->Prepare();
  for (auto& p : core.gameState->players->playerslist) {
    p->dataplayer->playertype = PlayerType::CPU;
    p->datagamescore->resultat = ScoreResultat::ingame;
  }
  core.gameState->gameTurn->playerturnindex = 0;
  return core;
}

}  // namespace bench
