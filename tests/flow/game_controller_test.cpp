// SPDX-License-Identifier: GPL-3.0-or-later
// The turn loop and the timer steps of the match screen, on the virtual clock.
#include "flow/game_controller.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/finished_matches.h"
#include "engine/button.h"
#include "flow/flow_fixture.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"

namespace nf::testing {
namespace {

// Plays matches through GameController on the virtual clock and checks, from the shared call log,
// what the flow asked of the battle screen, the menus and the action bar, and when. Start sets a
// match going; app->Step then moves it through the countdown, which opens the first turn at 4 s,
// and through the turn timer, with 15 s for a turn and 3 s of grace before the pass. Other tests
// reach the end of a match, the way out and the tutorial through raised events or direct calls.
constexpr int kNoLimit = 0;      // timerlist[0]: no turn time limit
constexpr int kFifteen = 1;      // timerlist[1]: 15 seconds
constexpr double kFrame = 0.03;  // a frame's slack on the virtual clock

class GameFlow : public FlowFixture {};

TEST_F(GameFlow, CountdownShowsThreeTwoOneToBattleAndOpensTheFirstTurnFourSecondsAfterStart) {
  Start(GameType::Single, 3, kFifteen);
  ASSERT_EQ(log.Count("begin"), 1) << "the battle screen is built once, with the start";
  EXPECT_EQ(Turn().gameturnindex, 1);
  app->Step(5);

  const std::vector<std::pair<std::string, double>> expected = {
      {"3", 0}, {"2", 1}, {"1", 2}, {LocalizationText::index49(), 3}};
  // Find gives the first entry with that text. The labels come one a second from the start of the
  // match, and the turn opens one second after the last of them.
  for (const auto& [text, at] : expected) {
    const Call* label = log.Find("label", text);
    ASSERT_NE(label, nullptr) << "label " << text;
    EXPECT_NEAR(label->time, at, kFrame) << "label " << text;
  }
  const auto opens = log.Of("open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_NEAR(opens[0].time, 4, kFrame);
  EXPECT_EQ(Turn().gameturnindex, 2) << "the end of the countdown sends the first turn";
  EXPECT_EQ(opens[0].text, std::to_string(Turn().playerturnindex));
  EXPECT_EQ(log.Count("begin"), 1);
}

TEST_F(GameFlow, AFifteenSecondTurnWarnsFromNineFreezesAtZeroAndPassesThreeSecondsLater) {
  Start(GameType::Single, 2, kFifteen);
  app->Step(4.5);  // the first turn is open since 4 s
  ASSERT_EQ(log.Count("open"), 1);
  // The recording action bar only stores the flag, so it is switched on here to make the freeze at
  // zero visible as a change to off.
  actions.SetActiveTap(true);
  app->Step(14);  // 18.5 s: one second left

  const auto reds = log.Of("timercolor");
  // One call a second from 9 left to 1 left: with the turn open at 4 s and 15 s long, these fall
  // at 10, 11 and so on to 18 s, and zero is still to come at 19 s.
  ASSERT_EQ(reds.size(), 9u) << "9 ... 1 seconds left so far";
  EXPECT_NEAR(reds.front().time, 4 + 15 - 9, kFrame) << "the digits turn red at 9 seconds left";
  for (const auto& r : reds) EXPECT_EQ(r.text, "red");
  EXPECT_EQ(log.Find("label", LocalizationText::index12()), nullptr);
  EXPECT_TRUE(actions.tapsOn);

  app->Step(1);  // 19.5 s: zero
  const Call* over = log.Find("label", LocalizationText::index12());
  ASSERT_NE(over, nullptr) << "\"Time is over\" at zero";
  EXPECT_NEAR(over->time, 19, kFrame);
  EXPECT_FALSE(actions.tapsOn) << "the turn is frozen: nobody can fire";
  EXPECT_EQ(log.Count("cleartarget"), 1);
  EXPECT_EQ(log.Find("timer", "00:00")->time, over->time);
  EXPECT_EQ(log.Count("netpass"), 0);

  app->Step(2.8);  // 22.3 s
  const auto passes = log.Of("netpass");
  ASSERT_EQ(passes.size(), 1u) << "the pass comes three seconds after zero";
  EXPECT_NEAR(passes[0].time, 22, kFrame);
  EXPECT_FALSE(game->Timer().dataTimer.isTimer);
  app->Step(10);
  EXPECT_EQ(log.Count("netpass"), 1) << "one pass per expired turn";
}

TEST_F(GameFlow, TheGraceStepsKeepShowingZeroUntilThePass) {
  Start(GameType::Friend, 2, kFifteen);
  // 22.5 s in all: zero falls at 19 s, the grace steps at 20 and 21 s, and the pass at 22 s takes
  // the place of a further 00:00.
  app->Step(4 + 15 + 3.5);
  std::vector<std::string> tail;
  for (const auto& t : log.Of("timer"))
    if (t.time > 4 + 15 - kFrame) tail.push_back(t.text);
  EXPECT_EQ(tail, (std::vector<std::string>{"00:00", "00:00", "00:00"}))
      << "zero and the two grace steps after it; the third grace step passes";
}

TEST_F(GameFlow, ATurnWithoutATimeLimitNeverExpires) {
  Start(GameType::Single, 2, kNoLimit);
  app->Step(300);
  EXPECT_EQ(log.Count("open"), 1);
  EXPECT_EQ(log.Count("netpass"), 0);
  EXPECT_EQ(log.Find("label", LocalizationText::index12()), nullptr);
}

TEST_F(GameFlow, AFriendWhoTakesTheDeviceStartsTheTimerOnlyThen) {
  view.startTurnTimer = false;  // the hand-over panel waits for its button
  Start(GameType::Friend, 2, kFifteen);
  app->Step(30);
  EXPECT_EQ(log.Count("netpass"), 0) << "no countdown runs behind the hand-over panel";

  game->ActionOpenChipPlayer();
  EXPECT_EQ(log.Count("hidenext"), 1);
  EXPECT_TRUE(actions.tapsOn);
  EXPECT_EQ(log.Count("buttonon"), 1);
  EXPECT_TRUE(game->Timer().dataTimer.isTimer);
  // The turn was taken over at 30 s, so its 15 s and the 3 s of grace end at 48 s, half a second
  // before this step does.
  app->Step(18.5);
  EXPECT_EQ(log.Count("netpass"), 1);
}

// Sinks every fleet but the one of `survivor`.
void SinkAllBut(CoreController& core, int survivor) {
  auto& seas = core.gameState->dataField;
  for (std::size_t i = 0; i < seas.size(); ++i) {
    if (static_cast<int>(i) == survivor) continue;
    for (auto& ship : seas[i]->shipslist) {
      // Decks, life and the player's result are set together, so the fleet reads as sunk whichever
      // of them the rules look at. One index serves for both the sea and its player.
      for (auto& deck : ship.decks) deck.result = ShootType::hit;
      ship.life = 0;
    }
    core.gameState->players->playerslist[i]->datagamescore->resultat = ScoreResultat::outgame;
  }
}

TEST_F(GameFlow, TheLastFleetAfloatEndsTheMatchWithResultsAndTheLabelOfItsStanding) {
  // The status line and the score board's headline say who won and whether "you" did.
  const struct {
    int gametype;
    int survivor;
    std::string label, headline;
  } cases[] = {
      {GameType::Single, 0, LocalizationText::index50(), "You won!"},
      {GameType::Single, 1, "You lost\nErasery_1 won", "You lost: Erasery_1 won"},
      {GameType::Friend, 2, LocalizationText::index50() + "\n" + "№3", "№3 won!"},
  };
  // Seat 0 is the device's player in the Single matches, so survivor 0 reads as your win and
  // survivor 1 as your loss. In the Friend match the winner is named by seat number, index 2
  // giving №3.
  for (const auto& c : cases) {
    SCOPED_TRACE("game type " + std::to_string(c.gametype) + ", survivor " +
                 std::to_string(c.survivor));
    // The cases share one app and one log; without this the exact counts below would include calls
    // from the match before.
    log.calls.clear();
    Start(c.gametype, 3, kFifteen);
    app->Step(4.5);
    auto& core = Core();
    core.gameState->players->playerslist[c.survivor]->datagamescore->score = 5;
    SinkAllBut(core, c.survivor);
    // The end of the match is worked out inside this call: no frame runs between it and the
    // checks.
    ServerController::Of(core).ServerSendTurn();

    EXPECT_EQ(Turn().gameFinishStatus.finishgame, 1);
    EXPECT_TRUE(core.flagslocal.stopgame);
    EXPECT_EQ(core.gameState->players->playerslist[c.survivor]->datagamescore->resultat,
              ScoreResultat::win);
    // back() is used because the countdown has already logged labels of its own in this match.
    EXPECT_EQ(log.Of("label").back().text, c.label);
    EXPECT_EQ(log.Of("timer").back().text, "***");
    EXPECT_EQ(log.Count("allships"), 1);
    EXPECT_EQ(log.Count("clearmarks"), 1);
    ASSERT_EQ(log.Count("scoreboard"), 1);
    EXPECT_EQ(routes.board.title, c.headline);
    EXPECT_DOUBLE_EQ(routes.boardDelay, 1.5);
    ASSERT_FALSE(routes.board.players.empty());
    EXPECT_EQ(routes.board.players.front()->dataplayer->playerindex, c.survivor);
    EXPECT_NE(log.Find("playagain", "on"), nullptr);
    EXPECT_NE(log.Find("resultbutton", "on"), nullptr);
    EXPECT_FALSE(actions.tapsOn);
    EXPECT_FALSE(Store().HasKey(SaveController::SlotKey(c.gametype)))
        << "a finished match leaves no save slot";
    EXPECT_FALSE(Store().GetString("localscore_0").empty()) << "the best players are stored";

    // Reports that arrive after the end change nothing.
    const auto before = log.calls.size();
    ServerController::ServerDataOnceTurn.Raise();
    // 40 s is longer than a 15 s turn with its 3 s of grace, so a timer left running would add
    // calls.
    app->Step(40);
    EXPECT_EQ(log.calls.size(), before);
  }
  // Each ended match is kept once for its replay, with the device's player in the first seat.
  const auto kept = FinishedMatches::List();
  // The newest match comes first: the Friend match, played last, is at 0.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].gamestate->gameSettings->indexgametype, GameType::Friend);
  EXPECT_EQ(kept[0].localseat, 0);
  EXPECT_EQ(kept[0].gamestate->players->playerslist[2]->datagamescore->resultat,
            ScoreResultat::win);
  EXPECT_EQ(kept[2].gamestate->gameSettings->indexgametype, GameType::Single);
}

TEST_F(GameFlow, LeavingReturnsToTheMenuKeepsTheSaveAndStopsTheTimer) {
  Start(GameType::Single, 3, kFifteen);
  app->Step(6);
  ASSERT_TRUE(Store().HasKey("savestates_Single_0"));
  game->ActionForEnd();
  EXPECT_EQ(log.Count("menumain"), 1);
  EXPECT_TRUE(Store().HasKey("savestates_Single_0")) << "the match can be resumed";
  EXPECT_TRUE(game->Timer().Deactivated());
  const auto before = log.calls.size();
  app->Step(60);
  EXPECT_EQ(log.calls.size(), before) << "no step of the left match's timer arrives";
}

// Returns the first button of that name under root that is active together with its parents, else
// null, so null means that the panel does not offer it now.
engine::Button* ButtonNamed(engine::Node& root, const std::string& name) {
  for (auto* b : root.GetComponentsInChildren<engine::Button>())
    if (b->node().name() == name && b->node().activeInHierarchy()) return b;
  return nullptr;
}

TEST_F(GameFlow, TheExitControlAsksBeforeLeaving) {
  auto& ask = MakeAskPanel(app->canvas());
  Start(GameType::Single, 2, kFifteen);
  app->Step(5);
  // Puts the panel away first, so that Shown() below can be credited to ActionEndGame.
  ask.Hide();

  game->ActionEndGame();
  ASSERT_TRUE(ask.Shown());
  EXPECT_EQ(ask.title->text(), LocalizationText::index24());
  ASSERT_NE(ButtonNamed(ask.node(), "button_cancel"), nullptr);
  ButtonNamed(ask.node(), "button_cancel")->Press();
  EXPECT_EQ(log.Count("menumain"), 0) << "cancel stays in the match";
  EXPECT_FALSE(game->Timer().Deactivated());

  game->ActionEndGame();
  ASSERT_NE(ButtonNamed(ask.node(), "button_answer_0"), nullptr);
  ButtonNamed(ask.node(), "button_answer_0")->Press();
  EXPECT_EQ(log.Count("menumain"), 1) << "\"Yes\" leaves";
  EXPECT_TRUE(game->Timer().Deactivated());
}

TEST_F(GameFlow, TheLocalFleetReportedSunkIsShownWithASingleOk) {
  auto& ask = MakeAskPanel(app->canvas());
  // No match has been started: the handler is called straight after the fixture's set-up.
  game->serverStateOutPlayer();
  ASSERT_TRUE(ask.Shown());
  EXPECT_EQ(ask.title->text(),
            LocalizationText::index26_2() + "\n" + LocalizationText::index24_1());
  EXPECT_NE(ButtonNamed(ask.node(), "button_cancel"), nullptr);
  EXPECT_EQ(ButtonNamed(ask.node(), "button_answer_0"), nullptr);
}

TEST_F(GameFlow, FewerThanTwoPlayersInGameEndTheMatchWithFinishTwo) {
  Start(GameType::Friend, 2, kFifteen);
  app->Step(4.5);
  // Both fleets are still afloat; only the player's result changes, leaving one of two in game.
  // That is why the status is 2 here and not the 1 of a last fleet afloat.
  Core().gameState->players->playerslist[1]->datagamescore->resultat = ScoreResultat::outgame;
  ServerController::ServerDataOnceTurn.Raise();
  EXPECT_EQ(Turn().gameFinishStatus.finishgame, 2);
  EXPECT_TRUE(Core().flagslocal.stopgame);
  EXPECT_EQ(log.Count("scoreboard"), 1);
}

TEST_F(GameFlow, TutorialPagesStartAndLeaveTheMatch) {
  // The steps of Start without ActionStartSettingGame, so the match is prepared but not begun; the
  // save slot appearing after page 1 is the sign that the rest was done.
  Settings(GameType::Tutorial, 2, kNoLimit);
  setup->DropCountsGame();
  setup->PrepareGame();
  TutorialEvents::TutorialPage.Raise(3);
  EXPECT_FALSE(Store().HasKey("savestates_Tutorial_0"));
  TutorialEvents::TutorialPage.Raise(1);
  EXPECT_TRUE(Store().HasKey("savestates_Tutorial_0")) << "page 1 begins the match";
  TutorialEvents::TutorialPage.Raise(6);
  EXPECT_EQ(log.Count("menumain"), 1) << "page 6 leaves it";
}

}  // namespace
}  // namespace nf::testing
