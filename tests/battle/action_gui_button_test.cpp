// SPDX-License-Identifier: GPL-3.0-or-later
// Ending shots and passes, and the robot's waiting shot, on the wired battle screen.
#include "battle/action_gui_button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/flow_screen_fixture.h"
#include "flow/robot_turn.h"
#include "rules/logic.h"
#include "rules/ships_controller.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

// Plays turns on a headless battle screen and checks what ends them: a miss, a player's own pass,
// a timeout or a robot's delayed shot. The tests put a chosen seat on turn, step the virtual clock
// to just before and just after a deadline, and read the outcome from the shot history and the
// turn state. A pass shows up in the history as an entry without cells. Later tests stop a waiting
// robot shot, play a match of robots to its end, and rebuild the application over a saved match.
constexpr int kNoLimit = 0;
// A setting value, not seconds: it selects the 15-second turn that the timings below count on.
constexpr int kFifteen = 1;

class TurnEnd : public FlowScreen {
 protected:
  // Edits the state directly instead of firing, so the history stays empty and a test can still
  // match its entries one to one with real shots.
  void SinkFleet(int seat) {
    for (auto& ship : Sea(seat).shipslist) {
      for (auto& deck : ship.decks) deck.result = ShootType::hit;
      ship.life = 0;
    }
    Core().gameState->players->playerslist[seat]->datagamescore->resultat = ScoreResultat::outgame;
  }
};

TEST_F(TurnEnd, TheBarsButtonsOpenTheirScreensAndTheStrikeButtonFollowsTheTurn) {
  StartOnSeat(GameType::Single, 2, 0);
  ASSERT_TRUE(bar->button_selectstrike->interactable()) << "the human's turn enables it";
  bar->button_selectstrike->Press();
  EXPECT_TRUE(select->Shown());
  bar->button_menu->Press();
  EXPECT_EQ(routes.submenus, 1);
  EXPECT_FALSE(bar->button_result->node().activeSelf()) << "no result before the end";

  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
  ASSERT_TRUE(select->ActionSelected(1));
  EXPECT_EQ(bar->selectstrikename->text(), select->RegionStrike().nameregion);
  // Going back to the default strike does not pass through the selection call above, yet the bar's
  // label has to follow it as well.
  gui->DefaultStrike();
  EXPECT_EQ(bar->selectstrikename->text(), select->RegionStrike().nameregion);
  TapAt(CellPoint(1, CellOf(1, false)));  // a miss: the robot's turn
  ASSERT_EQ(Turn().playerturnindex, 1);
  EXPECT_FALSE(bar->button_selectstrike->interactable()) << "off while the robot plays";

  auto settings = *Core().gameState->gameSettings;
  settings.indexuseweapon = 1;  // the classic set: the single cell only
  bar->ActionSettings(settings);
  EXPECT_FALSE(bar->button_selectstrike->node().activeSelf());
  settings.indexuseweapon = 0;
  bar->ActionSettings(settings);
  EXPECT_TRUE(bar->button_selectstrike->node().activeSelf());
}

TEST_F(TurnEnd, ThePlayersOwnEndOfTurnClearsHisPassesAndRecordsTheEntryHeld) {
  StartOnSeat(GameType::Friend, 2, 0);
  game->ActionOpenChipPlayer();
  // Starts above zero, so that the zero checked after the end of the turn means something.
  Core().gameState->players->playerslist[0]->datagamescore->pass = 2;
  bar->Pass();
  game->ActionPlayerTurn();
  EXPECT_EQ(Core().gameState->players->playerslist[0]->datagamescore->pass, 0);
  ASSERT_EQ(History().size(), 1u);
  EXPECT_TRUE(History()[0].cellslist.empty());
  EXPECT_EQ(Turn().playerturnindex, 1);
}

TEST_F(TurnEnd, ATurnThatRunsOutRecordsAnEmptyEntryAndPassesThreeSecondsAfterZero) {
  for (const int gametype : {GameType::Single, GameType::Friend}) {
    SCOPED_TRACE("game type " + std::to_string(gametype));
    StartOnSeat(gametype, 2, 0, kFifteen);  // the turn opened at 4 s
    // A friend's countdown starts when he takes the device (here at 4.2 s).
    const double late = gametype == GameType::Friend ? 0.2 : 0.0;
    if (gametype == GameType::Friend) game->ActionOpenChipPlayer();
    // The clock stands at 4.2 s here, so a single match steps 14.9 s to 19.1 s, just past zero at
    // 19 s. For a friend every mark moves by 0.2 s: the steps end at 19.3, 22.1 and 22.3 s, around
    // a pass due at 22.2 s.
    app->Step(4 + 15 - 4.2 + late + 0.1);  // zero: frozen
    EXPECT_EQ(TurnLabel(), LocalizationText::index12());
    EXPECT_FALSE(fields->GetGuiFieldByIndex(1)->tapController->tapActive);
    EXPECT_TRUE(History().empty());
    app->Step(2.8);  // 21.9 s
    EXPECT_TRUE(History().empty()) << "still frozen";
    app->Step(0.2);  // 22.1 s
    ASSERT_EQ(History().size(), 1u);
    EXPECT_EQ(History()[0].playerindex, 0);
    EXPECT_EQ(History()[0].fieldindex, 0);
    EXPECT_TRUE(History()[0].cellslist.empty());
    EXPECT_EQ(Turn().playerturnindex, 1) << "the turn moved on";
    EXPECT_EQ(Turn().gameturnindex, 3);
  }
}

TEST_F(TurnEnd, TheRobotFiresAfterItsDelayThroughTheSameShot) {
  // A negative speed is the delay in seconds with its sign turned: -2 makes the shot due at 4 + 2
  // = 6 s, between the steps that end at 5.9 and 6.1 s.
  Config().configSystem.speedrobot = -2;
  StartOnSeat(GameType::Single, 2, 1, kFifteen);  // the robot's turn opened at 4 s
  EXPECT_TRUE(bar->RobotShotPending());
  app->Step(1.7);  // 5.9 s
  EXPECT_TRUE(History().empty());
  app->Step(0.2);  // 6.1 s
  ASSERT_GE(History().size(), 1u);
  EXPECT_EQ(History()[0].playerindex, 1);
  EXPECT_EQ(History()[0].fieldindex, 0) << "the robot fires at the human's sea";
  EXPECT_EQ(History()[0].cellslist.size(), 1u);
}

TEST_F(TurnEnd, ARobotsLateShotAfterATimeoutFiresNothing) {
  Config().configSystem.speedrobot = -20;  // slower than the 15-second turn
  StartOnSeat(GameType::Single, 2, 1, kFifteen);
  ASSERT_TRUE(bar->RobotShotPending());
  app->Step(4 + 15 - 4.2 + 0.1);  // zero seconds left
  EXPECT_FALSE(bar->RobotShotPending()) << "the timeout stops the waiting shot";
  // Zero stands for no current choice; drawn tokens are above zero, so none of them can match it.
  EXPECT_EQ(Core().logic->LogicTokenMaster, 0);
  // Runs from 19.1 s to 32.1 s, past the pass at 22 s and the robot's original 24 s. It stops
  // before the human's own 15 seconds could run out at about 37 s and add a second entry.
  app->Step(3 + 10);  // past the pass and past the robot's original delay
  ASSERT_EQ(History().size(), 1u);
  EXPECT_TRUE(History()[0].cellslist.empty()) << "only the pass was recorded";
  EXPECT_EQ(History()[0].playerindex, 1);
  EXPECT_EQ(Turn().playerturnindex, 0);
}

TEST_F(TurnEnd, AStoppedWaitingShotStaysDeadEvenWhenItsTokenComesBack) {
  // The robot's token is drawn from a small range, so a later choice may draw the token of an
  // older one; stopping the robot must end the older waiting shot itself.
  const struct {
    const char* name;
    bool newMatch;
  } cases[] = {{"StopLogic", false}, {"CreateLogic with a new match", true}};
  for (const auto& c : cases) {
    StartOnSeat(GameType::Single, 2, 0, kNoLimit);  // the human's turn: no robot waits
    Logic::LogicToken stale;
    // The callback only copies the choice and fires nothing, so the test can arm the shot itself
    // with a known delay of 5 seconds.
    Core().logic->RunLogicTurn([&](const Logic::LogicToken& t) { stale = t; });
    ASSERT_FALSE(stale.logichistory.cellslist.empty());
    bar->StartRobotShot(stale, 5);
    ASSERT_TRUE(bar->RobotShotPending()) << c.name;
    if (c.newMatch) {
      Start(GameType::Single, 2, kNoLimit);
      // With the human on turn and no time limit, neither a robot's own shot nor a timeout can add
      // to the history counted below.
      Turn().playerturnindex = 0;
    } else {
      StopLogic(Core());
    }
    EXPECT_FALSE(bar->RobotShotPending()) << c.name;
    // With the token matching again, a comparison of tokens alone would let the shot through; only
    // a shot that was really cancelled leaves the history unchanged during the 6 seconds.
    Core().logic->LogicTokenMaster = stale.token;  // the same token drawn again
    const auto before = History().size();
    app->Step(6);
    EXPECT_EQ(History().size(), before) << c.name << ": the stale shot never fires";
  }
}

TEST_F(TurnEnd, ANewChoiceNeverReusesTheLastToken) {
  StartOnSeat(GameType::Single, 2, 0, kNoLimit);
  int last = 0;
  for (int i = 0; i < 2000; ++i) {
    // The logic is rebuilt every 100 draws while `last` is kept, so the first draw of a new logic,
    // as at i = 100, must also differ from the last draw of the old one.
    if (i % 100 == 0) Core().CreateLogic();
    int token = 0;
    Core().logic->RunLogicTurn([&](const Logic::LogicToken& t) { token = t.token; });
    ASSERT_NE(token, last) << "draw " << i;
    ASSERT_GT(token, 0);
    last = token;
  }
}

TEST_F(TurnEnd, RobotsAlonePlayASingleMatchToTheEndAndTheSurvivorWins) {
  Start(GameType::Single, 3, kNoLimit);
  Turn().playerturnindex = 1;
  SinkFleet(0);  // the human is out before the first turn opens
  std::vector<double> shots;
  // The cap is 20000 steps of 0.1 s, or 2000 virtual seconds, so a match that never finishes fails
  // the assertion below instead of hanging the test.
  for (int i = 0; i < 20000 && !Core().flagslocal.stopgame; ++i) {
    const auto n = History().size();
    app->Step(0.1, 0.1);
    // Notes at most one time per step. That is enough because shots are 0.2 s apart and a step is
    // 0.1 s; the comparison of history size with `shots` at the end confirms that none was lost.
    if (History().size() != n) shots.push_back(engine::Time::time());
  }
  ASSERT_TRUE(Core().flagslocal.stopgame) << "the match ended";
  // With no human left the robots fire with the delay of the slider's maximum, a fifth of a
  // second before every shot.
  ASSERT_FALSE(shots.empty());
  // The first turn opens at 4 s. The tolerance covers the 0.1 s step, since a shot is only noticed
  // at the end of the step in which it was fired.
  EXPECT_NEAR(shots.front(), 4 + 0.2, 0.15);
  for (std::size_t i = 1; i < shots.size(); ++i)
    EXPECT_NEAR(shots[i] - shots[i - 1], 0.2, 0.15) << "shot " << i;

  auto& state = *Core().gameState;
  EXPECT_EQ(state.gameTurn->gameFinishStatus.finishgame, 1);
  int winners = 0, survivor = -1;
  for (const auto& p : state.players->playerslist) {
    if (p->datagamescore->resultat == ScoreResultat::win) {
      ++winners;
      survivor = p->dataplayer->playerindex;
    }
  }
  ASSERT_EQ(winners, 1);
  EXPECT_NE(survivor, 0);
  EXPECT_EQ(Core().shipsController->WhoWinner(), survivor) << "the winner's fleet is afloat";
  EXPECT_EQ(TurnLabel(), "You lost\nErasery_" + std::to_string(survivor) + " won")
      << "the human lost: a robot leads the sorted list";
  EXPECT_EQ(routes.scoreboards, 1);
  ASSERT_FALSE(routes.board.players.empty());
  EXPECT_EQ(routes.board.players.front()->dataplayer->playerindex, survivor);
  // A finished match gives up its saved slot, whereas one left midway keeps it.
  EXPECT_FALSE(Store().HasKey("savestates_Single_0"));
  EXPECT_EQ(state.historylist.size(), shots.size());
  for (const auto& entry : state.historylist) EXPECT_NE(entry.playerindex, 0);
}

TEST_F(TurnEnd, LeavingMidMatchKeepsTheSlotAndARestartResumesTheTurnInProgress) {
  StartOnSeat(GameType::Single, 3, 0, kFifteen);
  const int water = CellOf(1, false);
  TapAt(CellPoint(1, water));  // a miss: the turn moves to seat 1
  ASSERT_EQ(Turn().playerturnindex, 1);
  const int turn = Turn().gameturnindex;
  game->ActionForEnd();
  EXPECT_EQ(routes.mainmenu, 1);
  EXPECT_FALSE(bar->RobotShotPending()) << "leaving stops the robot";
  // Longer than the 15-second turn, so this rules out a timeout pass as well as a robot shot.
  app->Step(20);
  EXPECT_EQ(History().size(), 1u) << "nothing plays on after leaving";
  ASSERT_TRUE(Store().HasKey("savestates_Single_0"));

  // The application is closed and opened again.
  app.reset();
  // The setup holds plain pointers to the old screen's objects, so it is dropped with the app and
  // wired anew after the build. The core and config singletons are reset too, but the store is
  // not: it holds the saved match that the resume reads.
  setup.reset();
  CoreController::Reset();
  CoreConfigController::Reset();
  RulesBuild(Core());
  app = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
  Build(app->canvas());
  setup = std::make_unique<MatchSetup>();
  setup->gameController = game;
  setup->menuController = &routes;

  ASSERT_TRUE(setup->ResumeSavedGame(GameType::Single));
  // Resuming must not count as a new turn: the counter and the seat are those from before leaving,
  // with the one recorded miss still in the history.
  EXPECT_EQ(Turn().gameturnindex, turn);
  EXPECT_EQ(Turn().playerturnindex, 1);
  EXPECT_EQ(History().size(), 1u);
  EXPECT_EQ(fields->fieldslist.size(), 3u) << "the battle screen is built again";
  EXPECT_TRUE(bar->RobotShotPending()) << "the robot's turn is opened afresh";
  app->Step(1.2);
  EXPECT_EQ(History().size(), 2u) << "and the robot fires";
}

}  // namespace
}  // namespace nf::testing
