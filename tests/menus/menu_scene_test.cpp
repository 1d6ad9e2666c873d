// SPDX-License-Identifier: GPL-3.0-or-later
// The menus in the whole game scene, headless on the virtual clock, driven only by taps and drags
// as a player drives them: a robot match from the main menu through the setup screen to its end
// and a second match at once; the resume question after a restart; three friends arranging their
// fleets in turn before their match; the tutorial's pages beginning and ending its match.
#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "battle/gui_ships_controller.h"
#include "commerce/count_access.h"
#include "core/enums.h"
#include "flow/game_controller.h"
#include "platform/services.h"

namespace nf::testing {
namespace {

class MenuScene : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The touch calibration that the first match setup ever opens counts as seen.
    CountAccess::notShow("showcalibrate", 1);
  }
  // The first match ever asks whether the seas should zoom: "Cancel" keeps them still.
  void AnswerZoomQuestion() {
    if (Visible("content/button_cancel")) Tap("content/button_cancel");
  }
  // Fires at every deck of sea `sea` that has not been hit, while the human keeps the turn.
  void SinkFleet(int sea) {
    for (int deck = DeckCell(sea); deck >= 0 && Turn() == 0; deck = DeckCell(sea)) {
      Drag(CellPoint(sea, deck), CellPoint(sea, deck));
      app->Step(0.1);
    }
  }
  bool SlotStored(int gametype) const {
    return platform::Services::Store().HasKey(SaveController::SlotKey(gametype));
  }
};

TEST_F(MenuScene, SingleFromTheMainMenuToTheEndAndPlayAgain) {
  ASSERT_TRUE(Visible("MenuMain/button_single"));
  Tap("MenuMain/button_single");
  ASSERT_TRUE(Visible("MenuGameSettings/content/button_start")) << "no save: the setup screen";
  EXPECT_EQ(TextOf("content/dropdown_countplayers/dropdown"), "2");
  Tap("MenuGameSettings/content/button_start");
  AnswerZoomQuestion();
  EXPECT_FALSE(Visible("MenuMain/button_single")) << "the menus make way for the battle";
  EXPECT_FALSE(Visible("MenuGameSettings"));
  EXPECT_TRUE(SlotStored(GameType::Single));

  ASSERT_TRUE(WaitForHumanTurn());
  SinkFleet(1);
  ASSERT_TRUE(StepUntil([this] { return Core().flagslocal.stopgame; }, 5));
  EXPECT_EQ(State().gameTurn->gameFinishStatus.finishgame, 1);
  EXPECT_EQ(TurnLabel(), "WIN");
  EXPECT_FALSE(SlotStored(GameType::Single));

  // The score board, then its menu with the play-again control: a new match at once.
  ASSERT_TRUE(StepUntil([this] { return Visible("MenuScore/button_menu"); }, 3));
  Tap("MenuScore/button_menu");
  ASSERT_TRUE(Visible("PanelSubmenu/body/button_PlayAgain"));
  Tap("PanelSubmenu/body/button_PlayAgain");
  EXPECT_FALSE(Core().flagslocal.stopgame);
  EXPECT_EQ(Phase(), 1) << "the new match counts down";
  EXPECT_TRUE(State().historylist.empty());
  ASSERT_EQ(State().players->playerslist.size(), 2u);
  EXPECT_EQ(State().players->playerslist[1]->dataplayer->playertype, PlayerType::CPU);
  EXPECT_TRUE(SlotStored(GameType::Single));
  EXPECT_FALSE(Visible("MenuScore/button_menu"));
  ASSERT_TRUE(WaitForHumanTurn());
  EXPECT_EQ(TurnLabel(), "Your turn");
}

TEST_F(MenuScene, TheResumeQuestionAfterARestartContinuesOrStartsNew) {
  Tap("MenuMain/button_single");
  Tap("MenuGameSettings/content/button_start");
  AnswerZoomQuestion();
  ASSERT_TRUE(WaitForHumanTurn());
  const int deck = DeckCell(1);
  Drag(CellPoint(1, deck), CellPoint(1, deck));
  app->Step(0.2);
  const std::size_t shots = State().historylist.size();

  Start();  // the game is started again on the same data
  Tap("MenuMain/button_single");
  ASSERT_TRUE(Visible("content/button_answer_0"));
  EXPECT_EQ(TextOf("content/button_answer_0"), "Continue\n00:30 - Advanced - 2");
  EXPECT_EQ(TextOf("content/button_answer_1"), "Start new");
  Tap("content/button_answer_0");
  ASSERT_TRUE(StepUntil([this] { return Visible("GUIPointTimer/text_turn"); }, 1));
  EXPECT_FALSE(Visible("MenuMain/button_single"));
  EXPECT_EQ(State().historylist.size(), shots);
  EXPECT_EQ(Sea(1)->cellslist.at(static_cast<std::size_t>(deck))->cell.result, ShootType::hit);

  // Again, and this time a new match: the setup screen, the saved match kept until it starts.
  Start();
  Tap("MenuMain/button_single");
  Tap("content/button_answer_1");
  EXPECT_TRUE(Visible("MenuGameSettings/content/button_start"));
  EXPECT_TRUE(SlotStored(GameType::Single));
  Tap("MenuGameSettings/content/button_start");
  AnswerZoomQuestion();
  EXPECT_TRUE(State().historylist.empty());
}

TEST_F(MenuScene, ThreeFriendsArrangeInTurnWithoutRememberingAndPlayTheirFleets) {
  Config().configSystem.playernames = {"Anna", "Boris", "Vera"};
  Tap("MenuMain/button_friends");
  engine::Node* players = Find("MenuGameSettings/content/dropdown_countplayers/dropdown");
  ASSERT_NE(players, nullptr);
  Tap("MenuGameSettings/content/dropdown_countplayers/dropdown");
  Tap("Dropdown List/Viewport/Content/Item 1");
  ASSERT_EQ(TextOf("content/dropdown_countplayers/dropdown"), "3");

  Tap("content/button_stateships");
  std::vector<std::string> arranged;
  for (const char* name : {"Anna", "Boris", "Vera"}) {
    // Each friend after the first takes the device from the hand-over first.
    if (Visible("MenuStateShips/handover/button_ready"))
      Tap("MenuStateShips/handover/button_ready");
    ASSERT_TRUE(Visible("MenuStateShips/button_ok")) << name;
    EXPECT_FALSE(Visible("MenuStateShips/button_member")) << "nothing is remembered";
    EXPECT_EQ(TextOf("MenuStateShips/playername"), name);
    Tap("MenuStateShips/button_random");
    auto* view = Find("MenuStateShips/GUIField")->GetComponent<GUIShipsController>();
    arranged.push_back(platform::json::ToText(*view->dataField));
    Tap("MenuStateShips/button_ok");
  }
  EXPECT_FALSE(Visible("MenuStateShips"));
  EXPECT_FALSE(platform::Services::Store().HasKey("shipslocal_Friend_0"));

  // The match plays the fleets as arranged.
  Tap("MenuGameSettings/content/button_start");
  AnswerZoomQuestion();
  ASSERT_EQ(State().dataField.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(platform::json::ToText(*State().dataField[i]), arranged[i]) << "player " << i;
}

TEST_F(MenuScene, TheTutorialBeginsItsMatchOnPageOneAndEndsItOnPageSix) {
  Tap("MenuMain/button_tutorial");
  ASSERT_TRUE(Visible("MenuGuide/Tutorial/Sub"));
  EXPECT_EQ(TextOf("Sub/page"), "1/6");
  EXPECT_FALSE(Core().flagslocal.guiready) << "no battle before page 1";
  EXPECT_FALSE(SlotStored(GameType::Tutorial));
  EXPECT_TRUE(Visible("MenuMain/button_single"));

  Tap("MenuGuide/button_next");
  EXPECT_FALSE(Visible("MenuGuide/Tutorial"));
  ASSERT_TRUE(Visible("MenuGuide/button_next")) << "the guide goes on after its empty page";
  AnswerZoomQuestion();
  EXPECT_TRUE(Core().flagslocal.guiready);
  EXPECT_FALSE(Visible("MenuMain/button_single")) << "the battle screen is in front";
  ASSERT_TRUE(StepUntil([this] { return Phase() >= 2; }, 6));
  EXPECT_EQ(State().gameSettings->indexgametype, GameType::Tutorial);
  EXPECT_EQ(Turn(), 0) << "the learner opens the tutorial match";

  for (int page = 3; page <= 6; ++page) {
    Tap("MenuGuide/button_next");
    ASSERT_TRUE(Visible("MenuGuide/Tutorial/Sub")) << page;
    EXPECT_EQ(TextOf("Sub/page"), std::to_string(page) + "/6");
  }
  Tap("MenuGuide/button_next");
  EXPECT_FALSE(Visible("MenuGuide"));
  EXPECT_TRUE(Visible("MenuMain/button_tutorial")) << "back on the main menu";
  const std::size_t shots = State().historylist.size();
  app->Step(5);
  EXPECT_EQ(State().historylist.size(), shots) << "nothing plays on behind the menu";
}

}  // namespace
}  // namespace nf::testing
