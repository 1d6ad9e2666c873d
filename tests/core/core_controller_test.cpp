// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/core_fixture.h"

namespace nf {
namespace {

// Checks the hub singletons through the accessors of the core fixture, which starts each test with
// an in-memory store and no singletons. The first call to an accessor makes the object, later
// calls return that same object, and Reset drops it so that the next call builds another.
class HubTest : public testing::CoreFixture {};

TEST_F(HubTest, EachSingletonIsMadeOnceAndResetMakesAFreshOne) {
  CoreController& core = Core();
  EXPECT_EQ(&Core(), &core);
  EXPECT_EQ(CoreController::Instant(), &core);
  core.gameState->gameTurn->gameturnindex = 5;
  core.flagslocal.stopgame = true;

  CoreController::Reset();
  EXPECT_EQ(CoreController::Instant(), nullptr);
  CoreController& fresh = Core();
  EXPECT_EQ(fresh.gameState->gameTurn->gameturnindex, 0);
  EXPECT_FALSE(fresh.flagslocal.stopgame);
  // The save controller points back at its hub, so a new hub needs that link set to itself and not
  // to the one before.
  EXPECT_EQ(&fresh.saveController.coreController, &fresh);

  Shop().gameShop.coin = 3;
  EXPECT_EQ(CoreStoreController::CoreBuild().gameShop.coin, 3);
  CoreStoreController::Reset();
  EXPECT_EQ(Shop().gameShop.coin, 0);
}

TEST_F(HubTest, TheHubStartsWithAFreshLocalPlayerAndAnEmptyMatch) {
  CoreController& core = Core();
  ASSERT_TRUE(core.localplayer);
  EXPECT_TRUE(core.localplayer->dataplayer && core.localplayer->datagamescore &&
              core.localplayer->datatopscore && core.localplayer->netdatalogin &&
              core.localplayer->netparameters);
  EXPECT_TRUE(core.gameState->players->playerslist.empty());
  EXPECT_TRUE(core.gameState->dataField.empty());
  EXPECT_TRUE(core.saveController.gameStateSaves.gameStatesSaveList.empty());
  // Saves gives -1 when the store is not the in-memory one, so 0 also shows which store is in use.
  EXPECT_EQ(Saves(), 0) << "making the hub stores nothing";
}

TEST_F(HubTest, TheLocalPlayerIsTheSameObjectAsItsSeat) {
  CoreController& core = Core();
  // An online match seats the local player itself at position 0.
  core.gameState->players->playerslist.push_back(core.localplayer);
  core.gameState->players->playerslist[0]->datagamescore->score = 12;
  EXPECT_EQ(core.localplayer->datagamescore->score, 12);
  // Prepare swaps the records inside the player and keeps the player itself, so the seat sees the
  // new score of 0.
  core.localplayer->Prepare();
  EXPECT_EQ(core.gameState->players->playerslist[0]->datagamescore->score, 0);
}

TEST_F(HubTest, CreateLogicWithoutRulesWiredLeavesNoRobot) {
  CoreController& core = Core();
  // The fixture makes no call to RulesBuild, so logic stays null here.
  core.CreateLogic();
  EXPECT_EQ(core.logic, nullptr);
}

}  // namespace
}  // namespace nf
