// SPDX-License-Identifier: GPL-3.0-or-later
// Whole matches on the battle screen, started from the main menu and played by pressing, dragging
// and releasing on the seas, headless on the virtual clock.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "battle/battle_pictures.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "battle/tap_controller.h"
#include "commerce/count_access.h"
#include "core/save_controller.h"
#include "engine/canvas.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "flow/game_controller.h"
#include "menus/menu_controller.h"
#include "menus/menu_shop.h"
#include "platform/device.h"
#include "platform/services.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/strike_charge.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/long_name.h"
#include "toolkit/popup_message.h"
#include "toolkit/prefsettext.h"

namespace nf::testing {
namespace {

class MatchScene : public SceneFixture {
 protected:
  // How many ship pictures of a sea are shown.
  int ShownShips(int sea) {
    int shown = 0;
    for (const auto& ship : Sea(sea)->gUIShipsController->shipslist)
      if (ship && ship->node().activeInHierarchy()) ++shown;
    return shown;
  }
  // The player whose shot made the newest history entry, and how many entries there are.
  std::size_t Shots() { return State().historylist.size(); }
  PlayerGUI* Badge(int seat) { return scene->guiController->gUIPlacePlayers->GetPlayerGui(seat); }
};

// Of the ship sets only the one a player sees is read from its file: none for the main menu, the
// chosen one once a match shows the fleet.
TEST_F(MatchScene, OnlyTheShipSetShownIsRead) {
  engine::Resources::SetRoot(engine::Resources::Root());  // no set read by an earlier test
  BattlePictures::Reset();
  Start();
  app->Draw();
  const auto sets = engine::Resources::LoadAllPictures("Ships");
  ASSERT_GE(sets.size(), 2u);
  const auto read = [&] {
    std::vector<bool> r;
    for (const auto& set : sets) r.push_back(set->read());
    return r;
  };
  EXPECT_EQ(read(), std::vector<bool>(sets.size(), false)) << "the main menu shows no ship";
  // Another set than the one shown by default is chosen: it is read for the first frame that
  // shows it, and drawn in that frame.
  const int n = static_cast<int>(sets.size());
  const int other = (Config().ShipsTheme(n) + 1) % n;
  Config().configSystem.shipstheme = other;
  StartFromMenu("button_single", 3);
  EXPECT_FALSE(sets[static_cast<std::size_t>(other)]->read()) << "not before it is drawn";
  const std::size_t rasters = app->renderer()->rasterCount();
  app->Draw();
  std::vector<bool> chosen(sets.size(), false);
  chosen[static_cast<std::size_t>(other)] = true;
  EXPECT_EQ(read(), chosen);
  EXPECT_EQ(ShownShips(0), 10);
  EXPECT_GT(app->renderer()->rasterCount(), rasters);
}

TEST_F(MatchScene, SingleMatchCountsDownAndOpensTheFirstTurnFourSecondsAfterTheStart) {
  StartFromMenu("button_single", 3);
  EXPECT_FALSE(Visible("MenuMain/button_single"));
  ASSERT_EQ(State().players->playerslist.size(), 3u);
  EXPECT_EQ(Badge(1)->longName->text(), "Erasery_1");
  EXPECT_EQ(Badge(2)->longName->text(), "Erasery_2");
  EXPECT_EQ(Badge(0)->longRank->text(), "Seaman 2nd");
  EXPECT_EQ(TimerLabel(), "00:30");  // the default turn time
  // The human sees the own fleet only.
  EXPECT_EQ(ShownShips(0), 10);
  EXPECT_EQ(ShownShips(1), 0);
  EXPECT_EQ(ShownShips(2), 0);

  // 3, 2, 1 and "To battle" one second apart, the first turn one second later.
  const char* countdown[] = {"3", "2", "1", "To battle"};
  for (const char* label : countdown) {
    if (label != countdown[0]) app->Step(0.5);
    app->Step(0.5);
    EXPECT_EQ(TurnLabel(), label);
    EXPECT_EQ(Phase(), 1) << label;
  }
  app->Step(0.4);  // 3.9 seconds after the start
  EXPECT_EQ(Phase(), 1);
  app->Step(0.15);
  EXPECT_EQ(Phase(), 2);
  const int first = Turn();
  EXPECT_EQ(TurnLabel(),
            first == 0 ? "Your turn" : "Player turn\nErasery_" + std::to_string(first));
  // The badge of the player whose turn it is carries the mark.
  for (int seat = 0; seat < 3; ++seat)
    EXPECT_EQ(Badge(seat)->PlayerIcon->turn->activeSelf(), seat == first) << "seat " << seat;
}

TEST_F(MatchScene, HumanFiresByPressDragReleaseAndAHitKeepsTheTurnAMissPassesIt) {
  StartFromMenu("button_single", 3);
  ASSERT_TRUE(WaitForHumanTurn());
  EXPECT_EQ(TurnLabel(), "Your turn");

  // Releases that fire nothing: on one's own sea, and outside every sea.
  const std::size_t before = Shots();
  Drag(CellPoint(0, 55), CellPoint(0, 44));
  Drag(CellPoint(1, 0), {540, 1900});
  EXPECT_EQ(Shots(), before);
  EXPECT_EQ(Turn(), 0);

  // A hit: the aim follows the finger from another cell to a deck of Erasery_1's fleet.
  const int deck = DeckCell(1);
  ASSERT_GE(deck, 0);
  Drag(CellPoint(1, deck == 0 ? 99 : 0), CellPoint(1, deck));
  ASSERT_EQ(Shots(), before + 1);
  const GameHistory hit = State().historylist.back();
  EXPECT_EQ(hit.playerindex, 0);
  EXPECT_EQ(hit.fieldindex, 1);
  ASSERT_EQ(hit.cellslist.size(), 1u);
  EXPECT_EQ(hit.cellslist[0].index, deck);
  EXPECT_EQ(hit.cellslist[0].result, ShootType::hit);
  app->Step(0.2);
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(TurnLabel(), "Your turn");
  EXPECT_TRUE(Sea(1)->tapController->tapActive);

  // A miss passes the turn to the next seat.
  const int water = WaterCell(2);
  ASSERT_GE(water, 0);
  Drag(CellPoint(2, water), CellPoint(2, water));
  ASSERT_EQ(Shots(), before + 2);
  EXPECT_EQ(State().historylist.back().cellslist.at(0).result, ShootType::miss);
  app->Step(0.1);
  EXPECT_EQ(Turn(), 1);
  EXPECT_EQ(TurnLabel(), "Player turn\nErasery_1");
  EXPECT_FALSE(Sea(2)->tapController->tapActive);
}

TEST_F(MatchScene, RobotThinksAndFiresAfterItsDelay) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(StepUntil([this] { return Phase() >= 2; }, 6, 1.0 / 60));
  if (Turn() == 0) {
    ASSERT_TRUE(WaitForHumanTurn());
    Drag(CellPoint(1, WaterCell(1)), CellPoint(1, WaterCell(1)));
  }
  ASSERT_TRUE(StepUntil([this] { return Turn() == 1; }, 2, 1.0 / 60));
  // Measured from the opening of the robot's turn, within a frame.
  const double opened = engine::Time::time();
  const auto since = [&] { return engine::Time::time() - opened; };
  const std::size_t before = Shots();
  EXPECT_EQ(TurnLabel(), "Player turn\nErasery_1");
  // Presses on a sea during the robot's turn never fire.
  Drag(CellPoint(0, 0), CellPoint(0, 0));
  StepUntil([&] { return since() >= 0.9; }, 1, 1.0 / 60);
  EXPECT_EQ(Shots(), before);
  StepUntil([&] { return since() >= 1.1; }, 1, 1.0 / 60);
  ASSERT_GT(Shots(), before);
  EXPECT_EQ(State().historylist[before].playerindex, 1);
  EXPECT_EQ(State().historylist[before].fieldindex, 0);
}

TEST_F(MatchScene, FriendsSeeTheHandOverPanelOnlyAfterAMissAndEachSeesOnlyTheOwnFleet) {
  Config().configSystem.playernames = {"Anna", "Boris"};
  StartFromMenu("button_friends", 2);
  ASSERT_TRUE(StepUntil([this] { return Phase() >= 2; }, 6));
  const int first = Turn();
  const int enemy = 1 - first;
  // Friends sharing the device see no fleet at all until one takes it.
  EXPECT_EQ(ShownShips(0) + ShownShips(1), 0);
  const std::string names[] = {"Anna", "Boris"};
  ASSERT_TRUE(Visible("GUIPanelNextPlayer"));
  EXPECT_EQ(TextOf("GUIPanelNextPlayer/PanelNextPlayerLabel"), "Player turn\n" + names[first]);
  // Behind the panel the turn's timer waits.
  const int seconds = scene->gameController->Timer().dataTimer.timestream;
  app->Step(3);
  EXPECT_EQ(scene->gameController->Timer().dataTimer.timestream, seconds);
  Tap("GUIPanelNextPlayer/button_closepanel");
  EXPECT_FALSE(Visible("GUIPanelNextPlayer"));
  // "I'm ready": the friend on turn sees the own fleet, the other sea keeps hiding its ships.
  EXPECT_EQ(ShownShips(first), 10);
  EXPECT_EQ(ShownShips(enemy), 0);

  // A hit keeps the device with the same friend, without the panel.
  Drag(CellPoint(enemy, DeckCell(enemy)), CellPoint(enemy, DeckCell(enemy)));
  app->Step(0.2);
  EXPECT_EQ(Turn(), first);
  EXPECT_FALSE(Visible("GUIPanelNextPlayer"));
  EXPECT_TRUE(Sea(enemy)->tapController->tapActive);
  EXPECT_EQ(ShownShips(first), 10);
  EXPECT_EQ(ShownShips(enemy), 0);

  // A miss hands the device over to the next friend: its result stays in view for a second
  // (nobody can fire meanwhile), then the panel covers the seas.
  Drag(CellPoint(enemy, WaterCell(enemy)), CellPoint(enemy, WaterCell(enemy)));
  app->Step(0.5);
  EXPECT_EQ(Turn(), enemy);
  EXPECT_FALSE(Visible("GUIPanelNextPlayer"));
  EXPECT_FALSE(Sea(first)->tapController->tapActive);
  app->Step(0.6);
  ASSERT_TRUE(Visible("GUIPanelNextPlayer"));
  EXPECT_EQ(TextOf("GUIPanelNextPlayer/PanelNextPlayerLabel"), "Player turn\n" + names[enemy]);
  EXPECT_FALSE(Sea(first)->tapController->tapActive);
  Tap("GUIPanelNextPlayer/button_closepanel");
  EXPECT_EQ(ShownShips(enemy), 10);
  EXPECT_EQ(ShownShips(first), 0);
  // The first friend's hit shows on the incoming friend's own sea.
  EXPECT_EQ(State().historylist.front().fieldindex, enemy);

  // A match left and resumed starts with the hand-over panel, even though the newest shot is
  // the turn holder's own (the device may be in anyone's hands).
  Drag(CellPoint(first, DeckCell(first)), CellPoint(first, DeckCell(first)));
  app->Step(0.2);
  ASSERT_EQ(Turn(), enemy);
  Tap("ButtonContainer/button_menu");
  Tap("PanelSubmenu/body/button_ExitToMenu");
  Tap("content/button_answer_0");
  Start();
  Tap("MenuMain/button_friends");
  ASSERT_TRUE(Visible("content/button_answer_0"));
  Tap("content/button_answer_0");
  ASSERT_TRUE(StepUntil([this] { return Visible("GUIPanelNextPlayer"); }, 2));
  EXPECT_EQ(TextOf("GUIPanelNextPlayer/PanelNextPlayerLabel"), "Player turn\n" + names[enemy]);
  EXPECT_EQ(ShownShips(0) + ShownShips(1), 0);
  Tap("GUIPanelNextPlayer/button_closepanel");
  EXPECT_EQ(ShownShips(enemy), 10);
  EXPECT_EQ(ShownShips(first), 0);
}

TEST_F(MatchScene, FifteenSecondTurnRunsOutAndPassesWithAnEmptyEntry) {
  Config().TransferGameSettingsByTypeGame(GameType::Single)->indextimerstarted = 1;
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  // Measured from the opening of the human's turn.
  EXPECT_EQ(TimerLabel(), "00:15");
  const std::size_t before = Shots();
  app->Step(5.5);
  EXPECT_EQ(TimerLabel(), "00:10");
  EXPECT_EQ(scene->guiController->gUIPointTimer->timer->color(), kTimerDefaultColor);
  app->Step(1);
  EXPECT_EQ(TimerLabel(), "00:09");
  EXPECT_EQ(scene->guiController->gUIPointTimer->timer->color(), (engine::Color{1, 0, 0, 1}));
  app->Step(9);
  EXPECT_EQ(TurnLabel(), "Time is over");
  EXPECT_FALSE(Sea(1)->tapController->tapActive);
  EXPECT_EQ(Turn(), 0);
  app->Step(2);
  EXPECT_EQ(Shots(), before);
  app->Step(1.2);
  ASSERT_EQ(Shots(), before + 1);
  EXPECT_EQ(State().historylist.back().playerindex, 0);
  EXPECT_TRUE(State().historylist.back().cellslist.empty());
  EXPECT_EQ(Turn(), 1);
}

TEST_F(MatchScene, LeavingMidMatchKeepsTheSaveAndARestartResumesTheTurnInProgress) {
  StartFromMenu("button_single", 3);
  ASSERT_TRUE(WaitForHumanTurn());
  const int deck = DeckCell(2);
  Drag(CellPoint(2, deck), CellPoint(2, deck));
  app->Step(0.2);
  ASSERT_EQ(Turn(), 0);
  const int phase = Phase();
  const std::size_t shots = Shots();

  Tap("ButtonContainer/button_menu");
  Tap("PanelSubmenu/body/button_ExitToMenu");
  ASSERT_TRUE(Visible("content/button_answer_0")) << "the leave question";
  Tap("content/button_answer_0");
  EXPECT_TRUE(Visible("MenuMain/button_single"));
  EXPECT_TRUE(platform::Services::Store().HasKey(SaveController::SlotKey(GameType::Single)));
  // Nothing moves on behind the menu.
  app->Step(5);
  EXPECT_EQ(Shots(), shots);

  Start();
  // The robot match button offers to continue the saved match.
  Tap("MenuMain/button_single");
  ASSERT_TRUE(Visible("content/button_answer_0"));
  Tap("content/button_answer_0");
  ASSERT_TRUE(StepUntil([this] { return Visible("GUIPointTimer/text_turn"); }, 1));
  EXPECT_FALSE(Visible("MenuMain/button_single"));
  EXPECT_EQ(Phase(), phase);
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(Shots(), shots);
  EXPECT_EQ(State().historylist.back().cellslist.at(0).index, deck);
  EXPECT_EQ(TurnLabel(), "Your turn");
  EXPECT_TRUE(Sea(1)->tapController->tapActive);
  // The resumed sea shows the earlier hit.
  EXPECT_EQ(Sea(2)->cellslist.at(static_cast<std::size_t>(deck))->cell.result, ShootType::hit);
}

TEST_F(MatchScene, NineSeatsLayOutThreeByThreeWithABadgeEach) {
  StartFromMenu("button_single", 9);
  app->Step(1);
  auto* fields = scene->guiController->gUIFieldController.get();
  ASSERT_EQ(fields->fieldslist.size(), 9u);
  const engine::Rect place = fields->PlaceFields->rectTransform().ScreenRect();
  std::set<int> hues;
  for (int seat = 0; seat < 9; ++seat) {
    GUIField* sea = Sea(seat);
    const engine::Rect r = sea->rectTransform().ScreenRect();
    EXPECT_GE(r.x, place.x - 1) << seat;
    EXPECT_LE(r.x + r.width, place.x + place.width + 1) << seat;
    EXPECT_GE(r.y, place.y - 1) << seat;
    EXPECT_LE(r.y + r.height, place.y + place.height + 1) << seat;
    // Left to right, then top to bottom.
    if (seat % 3) {
      EXPECT_GT(r.x, Sea(seat - 1)->rectTransform().ScreenRect().x) << seat;
    }
    if (seat >= 3) {
      EXPECT_LT(r.y, Sea(seat - 3)->rectTransform().ScreenRect().y) << seat;
    }
    PlayerGUI* badge = Badge(seat);
    ASSERT_NE(badge, nullptr) << seat;
    EXPECT_EQ(badge->longName->text(), seat == 0
                                           ? State().players->playerslist[0]->dataplayer->playername
                                           : "Erasery_" + std::to_string(seat));
    EXPECT_TRUE(badge->rectTransform().ScreenRect().Contains(
        badge->PlayerIcon->rectTransform().position().xy()));
    const engine::Color c = badge->signcolor->color();
    hues.insert(static_cast<int>(c.r * 255) * 65536 + static_cast<int>(c.g * 255) * 256 +
                static_cast<int>(c.b * 255));
  }
  EXPECT_EQ(hues.size(), 9u);
  // The status line and the action bar stay clear of the seas.
  const engine::Rect status = scene->guiController->gUIPointTimer->rectTransform().ScreenRect();
  EXPECT_GE(status.y, place.y + place.height - 1);
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, RobotsAlonePlayASingleMatchToTheEndOnceTheHumanFleetIsSunk) {
  // The human never fires: every turn of the human runs out after 15 seconds.
  Config().TransferGameSettingsByTypeGame(GameType::Single)->indextimerstarted = 1;
  StartFromMenu("button_single", 3);
  auto human = State().players->playerslist[0];
  ASSERT_TRUE(StepUntil([&] { return human->datagamescore->resultat == ScoreResultat::outgame; },
                        20000, 1, 0.1));
  EXPECT_EQ(State().gameTurn->gameFinishStatus.finishgame, 0);
  EXPECT_FALSE(Core().playersController->CheckHumanInGame());

  // From now on the robots fire with the delay of the slider's maximum, a fifth of a second a
  // shot measured from the opening of a turn, even though the player's own setting is the slow
  // end: nobody is left to watch them.
  Config().configSystem.speedrobot = -3.0f;
  const int phase = Phase();
  ASSERT_TRUE(StepUntil([&] { return Phase() != phase; }, 10, 1.0 / 60));
  const std::size_t shots = State().historylist.size();
  app->Step(0.15);
  EXPECT_EQ(State().historylist.size(), shots);
  app->Step(0.1);
  EXPECT_EQ(State().historylist.size(), shots + 1);

  ASSERT_TRUE(StepUntil([&] { return Core().flagslocal.stopgame; }, 20000, 1, 0.1));
  EXPECT_EQ(State().gameTurn->gameFinishStatus.finishgame, 1);
  int winners = 0, winner = -1;
  for (int seat = 1; seat < 3; ++seat) {
    const auto& score = *State().players->playerslist[seat]->datagamescore;
    if (score.resultat == ScoreResultat::win) {
      ++winners;
      winner = seat;
    }
  }
  EXPECT_EQ(winners, 1);
  // A robot heads the results: the human reads plainly that the match is lost, and to whom.
  const std::string lost = "You lost\nErasery_" + std::to_string(winner) + " won";
  EXPECT_EQ(TurnLabel(), lost);
  EXPECT_EQ(TimerLabel(), "***");
  EXPECT_FALSE(platform::Services::Store().HasKey(SaveController::SlotKey(GameType::Single)));
  for (int seat = 0; seat < 3; ++seat)
    EXPECT_FALSE(Badge(seat)->PlayerIcon->turn->activeSelf()) << seat;

  // The score board follows with the headline on one line, and its own buttons to play again and
  // back to the main menu, where the finished match is no longer offered; leaving a match that is
  // over asks nothing.
  app->Step(2);
  ASSERT_TRUE(Visible("MenuScore/ResultScoreText"));
  EXPECT_EQ(TextOf("MenuScore/ResultScoreText"),
            "You lost: Erasery_" + std::to_string(winner) + " won");
  EXPECT_TRUE(Visible("MenuScore/endbuttons/button_playagain"));
  Tap("MenuScore/endbuttons/button_tomenu");
  EXPECT_FALSE(Visible("content/button_answer_0")) << "no leave question after the end";
  EXPECT_FALSE(Visible("MenuScore/ResultScoreText"));
  EXPECT_TRUE(Visible("MenuMain/button_single"));
  Tap("MenuMain/button_single");
  EXPECT_FALSE(Visible("content/button_answer_0"));
  EXPECT_TRUE(Visible("MenuGameSettings/content/button_start"));
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, FirstMatchEverAsksAboutZoomingTheSeasAndLaterMatchesDoNot) {
  StartFromMenu("button_single", 2, false);
  ASSERT_TRUE(Visible("content/button_answer_0"));
  EXPECT_EQ(AskPanel::Instance()->title->text(), LocalizationText::index38_1());
  EXPECT_EQ(TextOf("content/button_answer_0"), "Yes");
  EXPECT_EQ(TextOf("content/button_cancel"), "Cancel");
  Tap("content/button_answer_0");
  EXPECT_TRUE(Config().configSystem.focusfield);
  EXPECT_NE(platform::Services::Store().GetString("configsystem").find("\"focusfield\":true"),
            std::string::npos);

  // Leave, and start a new match: no question this time, and the answer holds.
  app->Step(1);
  Tap("ButtonContainer/button_menu");
  Tap("PanelSubmenu/body/button_ExitToMenu");
  Tap("content/button_answer_0");
  StartFromMenu("button_single", 2, false);
  EXPECT_FALSE(Visible("content/button_cancel"));
  EXPECT_TRUE(Config().configSystem.focusfield);
  EXPECT_EQ(Phase(), 1);
}

// On a desktop without a touch screen the zoom question, a finger's matter, is never asked, and
// the seas stay still.
TEST_F(MatchScene, ADesktopIsNotAskedAboutZoomingTheSeas) {
  dynamic_cast<platform::FixedDevice&>(platform::Services::Device()).touchScreen = false;
  StartFromMenu("button_single", 2, false);
  app->Step(0.5);
  EXPECT_FALSE(Visible("content/button_cancel"));
  EXPECT_FALSE(Config().configSystem.focusfield);
  EXPECT_EQ(platform::Services::Store().GetInt("scalefield"), 0) << "kept for a touch screen";
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, TheShopOpensOverTheBattleHoldsTheClockAndItsCoinsPayAtOnce) {
  MenuShop::today = [] { return std::string("2026/12/25"); };
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  const std::string strike4 = "GUIPanelSelectStrike/scrollRect/content/button_strike_3";
  const int phase = Phase();
  auto& timer = scene->gameController->Timer();

  // The 4x4 costs 3: the two bonus coins of the match and an empty wallet do not pay it, and
  // "Buy" opens the shop over the battle.
  Tap("ButtonContainer/button_selectstrike");
  Tap(strike4);
  ASSERT_TRUE(Visible("content/button_answer_0")) << "the not-enough-coins question";
  const int seconds = timer.dataTimer.timestream;
  app->Step(3);
  EXPECT_EQ(timer.dataTimer.timestream, seconds) << "the question holds the clock";
  Tap("content/button_answer_0");
  ASSERT_TRUE(Visible("MenuShop/CoinTextShop"));
  EXPECT_FALSE(Visible("GUIPanelSelectStrike"));
  app->Step(5);
  EXPECT_EQ(timer.dataTimer.timestream, seconds) << "the shop holds the clock";

  // Without an advertising provider the reward button is the daily gift: one coin, once a day.
  EXPECT_EQ(TextOf("MenuShop/button_reward/Text"), "Gift of the day: a coin");
  EXPECT_FALSE(Visible("MenuShop/noadverts"));
  Tap("MenuShop/button_reward");
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);
  Tap("MenuShop/button_reward");
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);
  EXPECT_EQ(TextOf("MenuShop/giftnote/label"),
            "Today's gift is taken. The next one comes tomorrow");

  // Closing the shop goes back to the strike panel of the same turn, where the coin counts.
  Tap("MenuShop/button_closepanel");
  EXPECT_FALSE(Visible("MenuShop/CoinTextShop"));
  ASSERT_TRUE(Visible("GUIPanelSelectStrike"));
  EXPECT_EQ(Phase(), phase);
  EXPECT_EQ(TextOf("GUIPanelSelectStrike/ButtonBudget/secondlabel"), "1(2)");
  Tap(strike4);
  EXPECT_FALSE(Visible("content/button_answer_0"));
  EXPECT_FALSE(Visible("GUIPanelSelectStrike"));
  EXPECT_EQ(scene->guiController->gUIPanelSelectStrike->RegionStrike().price, 3);
  // The clock runs again.
  app->Step(2.1);
  EXPECT_LT(timer.dataTimer.timestream, seconds);

  // The budget button opens the shop too; the next day brings the next gift.
  MenuShop::today = [] { return std::string("2026/12/26"); };
  Tap("ButtonContainer/button_selectstrike");
  Tap("GUIPanelSelectStrike/ButtonBudget");
  ASSERT_TRUE(Visible("MenuShop/CoinTextShop"));
  Tap("MenuShop/button_reward");
  EXPECT_EQ(StrikeCharge::WalletCoins(), 2);
  EXPECT_EQ(platform::Services::Store().GetString(MenuShop::keydailygift), "2026/12/26");
  MenuShop::today = nullptr;
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene,
       TheTutorialFromAFirstStartShowsTheOwnFleetAndLeavesTheCalibrationToTheFirstMatch) {
  Tap("MenuMain/button_tutorial");
  ASSERT_TRUE(Visible("MenuGuide/button_next"));
  EXPECT_FALSE(Visible("MenuTouchCalibrate/but_ok")) << "the calibration covers the lesson";
  Tap("MenuGuide/button_next");
  if (Visible("content/button_cancel")) Tap("content/button_cancel");
  ASSERT_TRUE(StepUntil([this] { return Phase() >= 1; }, 5));
  EXPECT_FALSE(Visible("MenuTouchCalibrate/but_ok"));
  EXPECT_EQ(ShownShips(0), 10) << "the learner sees the own fleet";
  EXPECT_EQ(ShownShips(1), 0);

  // The first real match still opens the calibration, and starting it closes the calibration.
  Tap("ButtonContainer/button_menu");
  Tap("PanelSubmenu/body/button_ExitToMenu");
  if (Visible("content/button_answer_0")) Tap("content/button_answer_0");
  Tap("MenuMain/button_single");
  if (Visible("content/button_answer_1")) Tap("content/button_answer_1");
  ASSERT_TRUE(Visible("MenuTouchCalibrate/but_ok"));
  scene->menus->CloseMenuToPlay();
  app->Step(0.1);
  EXPECT_FALSE(Visible("MenuTouchCalibrate/but_ok"));
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, LosingTheFocusEndsAPressOnTheSeasAndATapBesideTheStrikePanelClosesIt) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  // A finger is down on the robot's sea when the window loses the focus: the press ends there
  // (as a release would), and the release that never comes changes nothing later.
  const int cell = WaterCell(1);
  const engine::Vec2 at = CellPoint(1, cell);
  app->PointerDown(at);
  app->Step(1.0 / 60);
  ASSERT_TRUE(Sea(1)->tapController->IsPressed());
  app->LoseFocus();
  app->Step(0.1);
  EXPECT_FALSE(Sea(1)->tapController->IsPressed());
  app->PointerUp();
  app->Step(0.1);

  // The strike panel closes on a tap outside it, keeping the chosen kind, and the tap reaches
  // nothing behind it.
  ASSERT_TRUE(WaitForHumanTurn());
  Tap("ButtonContainer/button_selectstrike");
  Tap("GUIPanelSelectStrike/scrollRect/content/button_strike_1");
  ASSERT_EQ(scene->guiController->gUIPanelSelectStrike->RegionStrike().index, 1);
  Tap("ButtonContainer/button_selectstrike");
  ASSERT_TRUE(Visible("GUIPanelSelectStrike"));
  const std::size_t shots = State().historylist.size();
  const engine::Rect panel = Find("GUIPanelSelectStrike")->rectTransform().ScreenRect();
  app->Tap({panel.x + panel.width / 2, panel.y - 20});
  app->Step(0.1);
  EXPECT_FALSE(Visible("GUIPanelSelectStrike"));
  EXPECT_EQ(scene->guiController->gUIPanelSelectStrike->RegionStrike().index, 1);
  EXPECT_EQ(State().historylist.size(), shots);
  // A tap inside the panel, off its buttons, leaves it open.
  Tap("ButtonContainer/button_selectstrike");
  app->Tap({panel.x + 30, panel.y + 30});
  app->Step(0.1);
  EXPECT_TRUE(Visible("GUIPanelSelectStrike"));
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, AHitOnOnesOwnShipShowsOverItsPicture) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  Drag(CellPoint(1, WaterCell(1)), CellPoint(1, WaterCell(1)));
  ASSERT_TRUE(StepUntil([this] { return Turn() == 1; }, 2));
  // The robot's shot goes at a deck of the human's biggest ship, as its own choice would.
  const int deck = State().dataField[0]->shipslist.front().decks.at(1).index;
  Core().logic->StopLogic();
  GameHistory shot;
  shot.playerindex = 1;
  shot.fieldindex = 0;
  shot.cellslist.push_back(Cell{deck, -1});
  ASSERT_TRUE(scene->guiController->gUIStrike->RobotShoot(shot).fired);
  app->Step(0.3);

  GUIField& own = *Sea(0);
  ASSERT_EQ(ShownShips(0), 10);
  engine::Image* mark = own.DeckMark(deck);
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->node().activeInHierarchy());
  EXPECT_EQ(mark->color(), own.colorwounded);
  // Its layer is drawn after the ships' layer, so the mark lies over the ship's picture.
  const auto& layers = own.node().children();
  const auto at = [&](const engine::Node* n) {
    return std::find_if(layers.begin(), layers.end(), [n](const auto& c) { return c.get() == n; }) -
           layers.begin();
  };
  EXPECT_GT(at(own.PlaceLayerDeckMarks.get()), at(own.PlaceLayerShips.get()));
  // Open water keeps no mark above the ships.
  EXPECT_EQ(own.DeckMark(WaterCell(0)) == nullptr ||
                !own.DeckMark(WaterCell(0))->node().activeInHierarchy(),
            true);
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, AHitDoesNotStackAnotherYourTurnAndTheTurnsMessagesGoWhenItMoves) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  // The stacked messages on screen that say `text` and are not leaving.
  const auto count = [](const std::string& text) {
    int n = 0;
    for (const auto& m : PopupMessage::Instance()->messagelist) {
      auto* box = m ? m->GetComponent<prefsettext>() : nullptr;
      auto* label = m ? m->GetComponentInChildren<engine::Text>() : nullptr;
      if (box && !box->isdestroy && label && label->text() == text) ++n;
    }
    return n;
  };
  EXPECT_EQ(count("Your turn"), 1);
  Drag(CellPoint(1, DeckCell(1)), CellPoint(1, DeckCell(1)));
  app->Step(0.1);
  ASSERT_EQ(Turn(), 0);
  EXPECT_LE(count("Your turn"), 1) << "a hit keeps the turn without a second message";
  Drag(CellPoint(1, WaterCell(1)), CellPoint(1, WaterCell(1)));
  app->Step(0.1);
  ASSERT_EQ(Turn(), 1);
  EXPECT_EQ(count("Your turn"), 0) << "the human's turn is over";
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, ALongNameOnABadgeStaysReadableAndATapShowsItWhole) {
  const std::string name = "Konstantin Konstantinopolsky the Third";
  Config().configSystem.playernames = {name};
  StartFromMenu("button_single", 3);
  app->Step(1);
  PlayerGUI& badge = *Badge(0);
  ASSERT_EQ(badge.longName->text(), name);
  // Cut at the badge's edge at a readable size, not shrunk to fit.
  EXPECT_GE(badge.longName->shownFontSize(), 26);
  LongName& frame = *badge.longNameFrame;
  EXPECT_FALSE(frame.islong);
  const std::size_t shots = State().historylist.size();
  Tap("GUIField_0/PlayerGUI/longName");
  EXPECT_TRUE(frame.islong);
  EXPECT_GE(frame.framelong->rectTransform().sizeDelta().x, badge.longName->preferredWidth());
  // The frame stays on the screen.
  EXPECT_GE(frame.framelong->rectTransform().ScreenRect().x, -1);
  Tap("GUIField_0/PlayerGUI/longName");
  EXPECT_FALSE(frame.islong);
  EXPECT_EQ(State().historylist.size(), shots) << "a tap on a name fires nothing";
  // A short name has nothing to widen.
  Tap("GUIField_1/PlayerGUI/longName");
  EXPECT_FALSE(Badge(1)->longNameFrame->islong);
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, APanelOverTheTutorialClosesTheLessonsPageAndBubblesLieUnderTheMenus) {
  CountAccess::notShow("showcalibrate", 1);
  Tap("MenuMain/button_tutorial");
  Tap("MenuGuide/button_next");
  if (Visible("content/button_cancel")) Tap("content/button_cancel");
  Tap("MenuGuide/button_next");
  ASSERT_TRUE(Visible("MenuGuide/Tutorial/Sub"));
  // The in-match menu opens (by its key, say) while the page is up.
  scene->menus->ShowInGameSubmenu();
  app->Step(0.1);
  EXPECT_FALSE(Visible("MenuGuide/Tutorial/Sub")) << "the page would cover the in-match menu";
  EXPECT_TRUE(Visible("MenuGuide/button_next")) << "the lesson goes on";

  // The speech bubbles are drawn after the battle and before the menus and the dialogs.
  const auto& layers = app->canvas().children();
  const auto at = [&](const std::string& name) {
    return std::find_if(layers.begin(), layers.end(),
                        [&](const auto& c) { return c->name() == name; }) -
           layers.begin();
  };
  ASSERT_EQ(PopupMessage::Instance()->NetMessageLayer->parent(), &app->canvas());
  EXPECT_GT(at("NetMessageLayer"), at("PanelGame"));
  EXPECT_LT(at("NetMessageLayer"), at("Menus"));
  EXPECT_LT(at("NetMessageLayer"), at("MenusOverlay"));
  EXPECT_LT(at("NetMessageLayer"), at("AskPanel"));
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, PopupsStartBelowTheStatusRibbonInEitherOrientation) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  for (const auto& size : {engine::Vec2{1080, 1920}, engine::Vec2{1920, 1080}}) {
    app->Resize(static_cast<int>(size.x), static_cast<int>(size.y));
    app->Step(0.1);
    PopupMessage::Instance()->SetTextFast("Ship sunk");
    app->Step(0.3);
    const engine::Rect ribbon = scene->guiController->gUIPointTimer->rectTransform().ScreenRect();
    ASSERT_FALSE(PopupMessage::Instance()->messagelist.empty());
    for (const auto& m : PopupMessage::Instance()->messagelist) {
      if (!m) continue;
      const engine::Rect r = m->rectTransform().ScreenRect();
      EXPECT_LE(r.y + r.height, ribbon.y + 1) << size.x << "x" << size.y;
    }
  }
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

TEST_F(MatchScene, TheInMatchMenuHoldsTheClockOfALocalMatch) {
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  auto& timer = scene->gameController->Timer();
  Tap("ButtonContainer/button_menu");
  ASSERT_TRUE(Visible("PanelSubmenu/body/button_ExitToMenu"));
  const int seconds = timer.dataTimer.timestream;
  app->Step(5);
  EXPECT_EQ(timer.dataTimer.timestream, seconds);
  EXPECT_TRUE(timer.Held());
  Tap("PanelSubmenu/body/button_resume");
  ASSERT_FALSE(Visible("PanelSubmenu/body/button_ExitToMenu"));
  app->Step(2.1);
  EXPECT_FALSE(timer.Held());
  EXPECT_LT(timer.dataTimer.timestream, seconds);
}

}  // namespace
}  // namespace nf::testing
