// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/rules_build.h"

#include "core/core_fixture.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"

namespace nf::testing {
namespace {

// Checks that one build call fills the hub with controllers and that a match can be set up through
// them. CoreBuildAll returns the same hub until Reset, after which it builds a new one. The match
// test prepares players, seas and fleets in that order, all working on the hub's one game state.
class RulesBuildTest : public CoreFixture {};

TEST_F(RulesBuildTest, EverySlotIsFilledOnceAndWiredBack) {
  CoreController& core = CoreBuildAll();
  ASSERT_TRUE(core.playersController && core.historyController && core.shipsController &&
              core.fieldsController && core.logic);
  // Comparing addresses shows that the controller refers to this very hub and not to a copy.
  EXPECT_EQ(&core.shipsController->coreController, &core);
  EXPECT_EQ(&core.logic->coreController, &core);

  // Asking again keeps the same controllers.
  const auto ships = core.shipsController;
  EXPECT_EQ(&CoreBuildAll(), &core);
  EXPECT_EQ(core.shipsController, ships);

  // A fresh hub gets fresh rules.
  CoreController::Reset();
  // After Reset the checks go through fresh alone, as core names the earlier hub.
  CoreController& fresh = CoreBuildAll();
  ASSERT_TRUE(fresh.shipsController);
  EXPECT_EQ(&fresh.shipsController->coreController, &fresh);
}

TEST_F(RulesBuildTest, AWholeMatchSetUpThroughTheHub) {
  CoreController& core = CoreBuildAll();
  // Index 3 means five players, hence the five seas below, numbered 0 to 4.
  core.gameState->gameSettings->indexcountplayers = 3;
  core.historyController->Prepare();
  core.playersController->Prepare();
  core.fieldsController->Prepare();
  core.shipsController->Prepare();
  StrikeSelect::PrepareForPlayers(core.gameState->dataField);
  ASSERT_EQ(core.fieldsController->GetCountFields(), 5);
  EXPECT_EQ(core.fieldsController->GetFieldByIndex(5), nullptr);
  for (int i = 0; i < 5; ++i) {
    auto sea = core.fieldsController->GetFieldByIndex(i);
    ASSERT_TRUE(sea);
    EXPECT_TRUE(core.shipsController->IsFleetValid(sea->shipslist)) << "sea " << i;
  }
  // The state is one a save or the server would accept.
  core.playersController->SetRandomTurn();
  // An empty text means no problem; comparing the text makes a failure print its reason.
  EXPECT_EQ(GameStateProblem(*core.gameState), "");
}

}  // namespace
}  // namespace nf::testing
