// SPDX-License-Identifier: GPL-3.0-or-later
// The guide and the tutorial: the tutorial match begins when the guide turns to its empty page 1
// and ends, back on the main menu, when it turns past its last page; single help pages close after
// one press and raise nothing.
#include <gtest/gtest.h>

#include "core/enums.h"
#include "flow/menu_routes.h"
#include "menus_fixture.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

class TutorialMatch : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    pages = TutorialEvents::TutorialPage.Add([this](int page) { raised.push_back(page); });
  }
  Tutorial& Pages() { return *Guide().tutorial; }
  bool Saved() { return Store().HasKey(SaveController::SlotKey(GameType::Tutorial)); }

  engine::Subscription pages;
  std::vector<int> raised;
};

TEST_F(TutorialMatch, PageOneStartsTheMatchAndPageSixEndsIt) {
  Tap("MenuMain/button_tutorial");
  ASSERT_NE(Visible("MenuGuide/Tutorial/Sub"), nullptr);
  EXPECT_EQ(Pages().page->text(), "1/6");
  EXPECT_EQ(Pages().info->text(), LocalizationText::index200());
  // The match is set up but not begun while the first page is read.
  EXPECT_EQ(Core().gameState->gameSettings->indexgametype, GameType::Tutorial);
  auto& seats = Core().gameState->players->playerslist;
  ASSERT_EQ(seats.size(), 2u);
  EXPECT_EQ(seats[0]->dataplayer->playertype, PlayerType::Tutorial);
  EXPECT_EQ(seats[1]->dataplayer->playertype, PlayerType::CPU);
  EXPECT_EQ(turnsRaised, 0);
  EXPECT_FALSE(Saved());

  // Page 1 is empty: the page hides, "next" stays, and the match begins.
  Tap("MenuGuide/button_next");
  EXPECT_EQ(raised, std::vector<int>{1});
  EXPECT_EQ(Visible("MenuGuide/Tutorial"), nullptr);
  EXPECT_NE(Visible("MenuGuide/button_next"), nullptr);
  EXPECT_EQ(turnsRaised, 1);
  EXPECT_TRUE(Saved());

  const std::string texts[] = {LocalizationText::index201(), LocalizationText::index202(),
                               LocalizationText::index207(), LocalizationText::index203()};
  for (int i = 0; i < 4; ++i) {
    Tap("MenuGuide/button_next");
    ASSERT_NE(Visible("MenuGuide/Tutorial/Sub"), nullptr) << "page " << i + 2;
    EXPECT_EQ(Pages().info->text(), texts[i]);
    EXPECT_EQ(Pages().page->text(), std::to_string(i + 3) + "/6");
  }
  EXPECT_EQ(turnsRaised, 1) << "the pages between do nothing to the match";

  // Past the last page: the guide closes and the match is left for the main menu.
  Menus().CloseMenuToPlay();
  app.Step(0.1);
  Tap("MenuGuide/button_next");
  EXPECT_EQ(raised, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Visible("MenuGuide"), nullptr);
  EXPECT_NE(Visible("Menus/MenuMain/button_tutorial"), nullptr);
}

TEST_F(TutorialMatch, LeavingTheTutorialMatchTakesTheGuideAlong) {
  Tap("MenuMain/button_tutorial");
  Tap("MenuGuide/button_next");
  Tap("MenuGuide/button_next");
  ASSERT_NE(Visible("MenuGuide/Tutorial/Sub"), nullptr);
  gameController->ActionForEnd();
  app.Step(0.1);
  EXPECT_EQ(Visible("MenuGuide"), nullptr);
  EXPECT_NE(Visible("MenuMain/button_tutorial"), nullptr);
  EXPECT_EQ(raised, (std::vector<int>{1, 2}));
}

TEST_F(TutorialMatch, SingleHelpPagesCloseAfterOnePressAndRaiseNothing) {
  Guide().ActionShowTutorialByIndex(5);
  app.Step(0.1);
  ASSERT_NE(Visible("MenuGuide/Tutorial/Sub"), nullptr);
  EXPECT_EQ(Pages().info->text(), LocalizationText::index205());
  EXPECT_EQ(Pages().page->text(), "1/1");
  Tap("MenuGuide/button_next");
  EXPECT_EQ(Visible("MenuGuide"), nullptr);
  EXPECT_TRUE(raised.empty());

  // An index with no page shows nothing.
  Guide().ActionShowTutorialByIndex(3);
  app.Step(0.1);
  EXPECT_EQ(Visible("MenuGuide"), nullptr);
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace nf::testing
