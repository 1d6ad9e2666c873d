// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the battle screen's own tests: fresh singletons and stores, a seeded random
// source, the rule controllers, a headless app on a virtual clock, and a match laid out from the
// seats' types (fleets at random, nobody has fired yet).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "flow/battle_view.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "text/localization.h"

namespace nf::testing {

// Records what a turn's opening and the screen ask of the action bar.
class RecordingActions : public BattleActions {
 public:
  bool tapsOn = false;
  int buttonOpened = 0, buttonHidden = 0, turnsEnded = 0, passes = 0;
  bool resultShown = false;
  void SetActiveTap(bool active) override { tapsOn = active; }
  void OpenButtonPlayer() override { ++buttonOpened; }
  void HideInGame() override { ++buttonHidden; }
  void ShowResultButton(bool show) override { resultShown = show; }
  void Pass() override { ++passes; }
  void NetPass() override { ++passes; }
  void ActionSetTurn() override { ++turnsEnded; }
};

class ScreenFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RulesBuild(Core());
    Localization::selectlang = Localization::kEnglish;
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
  }

  // A match of the given seat types (PlayerType values) of game type `gametype`; seat i is named
  // "P<i>". The turn is on seat `turn`.
  void MakeMatch(int gametype, const std::vector<int>& types, int turn = 0) {
    auto& core = Core();
    auto settings = Config().TransferGameSettingsByTypeGame(gametype);
    settings->indexcountplayers = static_cast<int>(types.size()) - 2;
    core.gameState->gameSettings = settings;
    core.historyController->Prepare();
    core.playersController->Prepare();
    core.fieldsController->Prepare();
    core.shipsController->Prepare();
    auto& list = core.gameState->players->playerslist;
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i]->dataplayer->playertype = types[i];
      list[i]->dataplayer->playername = "P" + std::to_string(i);
      list[i]->datagamescore->resultat = ScoreResultat::ingame;
    }
    core.gameState->gameTurn->playerturnindex = turn;
    core.gameState->gameTurn->gameturnindex = 2;
  }

  engine::App app{engine::AppOptions::Headless(1080, 1920)};
};

}  // namespace nf::testing
