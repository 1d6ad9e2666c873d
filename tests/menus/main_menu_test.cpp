// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu and the game setup screen: the kinds of match lead to the setup screen or to the
// resume question of a saved match, the question's answers, and the setup controls storing the
// settings of their game type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/enums.h"
#include "engine/dropdown.h"
#include "flow/timer_controller.h"
#include "menus_fixture.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "toolkit/localization_controller.h"

namespace nf::testing {
namespace {

class MainMenu : public MenusFixture {
 protected:
  // A Single match with these settings, started and saved on this device, then left.
  void SaveSingleMatch(int countplayers, int timer, int weapon) {
    auto settings = Config().TransferGameSettingsByTypeGame(GameType::Single);
    settings->indexcountplayers = countplayers;
    settings->indextimerstarted = timer;
    settings->indexuseweapon = weapon;
    Core().gameState->gameSettings = settings;
    setup->PrepareGame();
    setup->ActionStartSettingGame();
    Menus().ShowMenuToMenuMain();
    app.Step(0.1);
    turnsRaised = 0;
  }

  std::string AnswerText(int index) {
    engine::Node* button = Ask().GetButton(index);
    return button ? LabelOf(*button) : std::string();
  }
};

TEST_F(MainMenu, OpensOnTheMainMenuWithItsVersion) {
  EXPECT_NE(Visible("Menus/MenuMain/button_single"), nullptr);
  EXPECT_NE(Visible("MenuMain/button_tutorial"), nullptr);
  EXPECT_EQ(Visible("MenuGameSettings"), nullptr);
  EXPECT_EQ(Visible("MenuGuide/button_next"), nullptr);
  ASSERT_NE(Main().versionthis, nullptr);
  EXPECT_EQ(Main().versionthis->text().rfind("v.", 0), 0u) << Main().versionthis->text();
}

TEST_F(MainMenu, SingleWithoutSaveGoesStraightToTheSetupScreen) {
  Tap("MenuMain/button_single");
  EXPECT_FALSE(Ask().Shown());
  ASSERT_NE(Visible("MenuGameSettings/content/button_start"), nullptr);
  EXPECT_NE(Visible("content/button_stateships"), nullptr);
  // Showing the setup screen prepared a match of the stored settings: two seats, a robot.
  auto& seats = Core().gameState->players->playerslist;
  ASSERT_EQ(seats.size(), 2u);
  EXPECT_EQ(seats[0]->dataplayer->playertype, PlayerType::Human);
  EXPECT_EQ(seats[1]->dataplayer->playertype, PlayerType::CPU);
  EXPECT_EQ(seats[1]->dataplayer->playername, "Erasery_1");
  EXPECT_EQ(GameSetup().DropSelectPlayers->captionText()->text(), "2");
  EXPECT_EQ(GameSetup().DropSelectTimer->captionText()->text(), "00:30");
  EXPECT_EQ(GameSetup().DropSelectWeapons->captionText()->text(), "Advanced");
}

TEST_F(MainMenu, ResumeQuestionDescribesTheSavedMatchInEitherLanguage) {
  const struct {
    int language, players, timer, weapon;
    const char* answer;
  } cases[] = {
      {Localization::kEnglish, 0, 2, 0, "Continue\n00:30 - Advanced - 2"},
      {Localization::kRussian, 0, 2, 0, "Продолжить\n00:30 - Расширенное - 2"},
      {Localization::kEnglish, 1, 5, 1, "Continue\n01:30 - Classic - 3"},
      {Localization::kEnglish, 7, 0, 0, "Continue\n--:-- - Advanced - 9"},
  };
  for (const auto& c : cases) {
    Localization::selectlang = c.language;
    SaveSingleMatch(c.players, c.timer, c.weapon);
    Tap("MenuMain/button_single");
    ASSERT_TRUE(Ask().Shown()) << c.answer;
    EXPECT_EQ(Ask().title->text(), c.language == Localization::kEnglish
                                       ? "Do you want to continue the game?"
                                       : "Хотите продолжить игру?");
    EXPECT_EQ(AnswerText(0), c.answer);
    EXPECT_EQ(AnswerText(1), c.language == Localization::kEnglish ? "Start new" : "Начать новую");
    EXPECT_EQ(Visible("MenuGameSettings"), nullptr) << "the question comes before the setup";
    Ask().Hide();
  }
}

TEST_F(MainMenu, TheRobotLevelIsChosenOnARobotMatchsSetupOnly) {
  Tap("MenuMain/button_single");
  ASSERT_NE(Visible("MenuGameSettings/content/dropdown_levelbot/dropdown"), nullptr);
  auto& level = *GameSetup().DropSelectLevel;
  // The weakest first; the stored default 0 is the standard robot.
  std::vector<std::string> shown;
  for (const auto& option : level.options()) shown.push_back(option.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"Easy", "Standard", "Hard", "Admiral"}));
  EXPECT_EQ(level.captionText()->text(), "Standard");
  const struct {
    int option, stored;
    const char* caption;
  } cases[] = {{0, 1, "Easy"}, {2, 2, "Hard"}, {3, 3, "Admiral"}, {1, 0, "Standard"}};
  for (const auto& c : cases) {
    level.SetValue(c.option);
    EXPECT_EQ(Core().gameState->gameSettings->indexlevelbot, c.stored) << c.caption;
    EXPECT_EQ(level.captionText()->text(), c.caption);
  }
  // A damaged stored level shows, and plays, the standard robot.
  level.SetValue(2);
  Core().gameState->gameSettings->indexlevelbot = 9;
  GameSetup().LoadUpdateSettings();
  EXPECT_EQ(Core().gameState->gameSettings->indexlevelbot, 0);
  EXPECT_EQ(level.captionText()->text(), "Standard");

  // Among friends there is no robot to set.
  Tap("MenuGameSettings/button_back");
  Tap("MenuMain/button_friends");
  ASSERT_NE(Visible("MenuGameSettings/content/button_start"), nullptr);
  EXPECT_EQ(Visible("MenuGameSettings/content/dropdown_levelbot/dropdown"), nullptr);
}

// The online setup's spectators switch: on for a new open table, off once the table is made
// friends only (the maker may still let them in), left alone when friends-only is set to what
// it already is; a match on this device has none.
TEST_F(MainMenu, TheSpectatorsSwitchOfAnOnlineSetupFollowsFriendsOnlyAsItsDefault) {
  Core().gameState->gameSettings = Config().TransferGameSettingsByTypeGame(GameType::Net);
  GameSetup().ActionShowPanel();
  ASSERT_NE(Visible("MenuGameSettings/content/toggle_allowwatch/toggle"), nullptr);
  auto& watch = *GameSetup().ToggleAllowWatch;
  auto& friends = *GameSetup().ToggleOnlyFriends;
  const auto& settings = *Core().gameState->gameSettings;
  EXPECT_TRUE(settings.allowwatch) << "a new online setup lets spectators in";
  EXPECT_TRUE(watch.isOn());

  friends.SetIsOn(true);
  EXPECT_FALSE(settings.allowwatch);
  EXPECT_FALSE(watch.isOn());
  watch.SetIsOn(true);
  EXPECT_TRUE(settings.allowwatch) << "the maker lets them in after all";
  Menus().SetOnlyFriends(true);
  EXPECT_TRUE(settings.allowwatch) << "friends-only set again changes nothing";

  friends.SetIsOn(false);
  watch.SetIsOn(false);
  // A guest's sign-in turns friends-only off, as it already is: the maker's choice stays.
  Menus().SetOnlyFriends(false);
  EXPECT_FALSE(settings.allowwatch);

  Tap("MenuGameSettings/button_back");
  Tap("MenuMain/button_single");
  ASSERT_NE(Visible("MenuGameSettings/content/button_start"), nullptr);
  EXPECT_EQ(Visible("MenuGameSettings/content/toggle_allowwatch/toggle"), nullptr);
}

TEST_F(MainMenu, ContinueResumesTheSavedMatchAndStartNewOpensTheSetup) {
  SaveSingleMatch(1, 2, 0);
  const auto saved = platform::json::ToText(*Core().gameState->dataField[0]);
  const auto savedNames = Core().gameState->players->playerslist[1]->dataplayer->playername;

  // Start new: the setup screen, and the saved match is kept until a new one starts.
  Tap("MenuMain/button_single");
  Tap("AskPanel/imageBG/list/viewport/content/button_answer_1");
  EXPECT_FALSE(Ask().Shown());
  EXPECT_NE(Visible("MenuGameSettings/content/button_start"), nullptr);
  EXPECT_FALSE(Core().saveController.GameStateCheck().gameStatesSaveList.empty());
  EXPECT_EQ(turnsRaised, 0);

  // Continue: the saved match is loaded and begins again.
  Tap("MenuGameSettings/button_back");
  Core().shipsController->RandomStateAllShips(*Core().gameState->dataField[0]);
  Tap("MenuMain/button_single");
  Tap("AskPanel/imageBG/list/viewport/content/button_answer_0");
  EXPECT_FALSE(Ask().Shown());
  EXPECT_EQ(turnsRaised, 1);
  EXPECT_EQ(Visible("MenuGameSettings"), nullptr);
  ASSERT_EQ(Core().gameState->players->playerslist.size(), 3u);
  EXPECT_EQ(Core().gameState->players->playerslist[1]->dataplayer->playername, savedNames);
  EXPECT_EQ(platform::json::ToText(*Core().gameState->dataField[0]), saved);
}

TEST_F(MainMenu, CancellingTheResumeQuestionDoesNothing) {
  SaveSingleMatch(0, 2, 0);
  const auto before = platform::json::ToText(*Core().gameState->dataField[0]);
  Tap("MenuMain/button_single");
  Tap("AskPanel/imageBG/list/viewport/content/button_cancel");
  EXPECT_FALSE(Ask().Shown());
  EXPECT_EQ(Visible("MenuGameSettings"), nullptr);
  EXPECT_EQ(turnsRaised, 0);
  EXPECT_EQ(platform::json::ToText(*Core().gameState->dataField[0]), before);
  EXPECT_NE(Visible("MenuMain/button_single"), nullptr);
}

TEST_F(MainMenu, FriendAndSingleSavesAreOfferedOnlyForTheirOwnType) {
  EXPECT_EQ(Visible("MenuMain/button_single/savedmark"), nullptr);
  SaveSingleMatch(0, 2, 0);
  // The main menu shows the saved match on its kind's button, before anything is chosen.
  Menus().ShowMenuToMenuMain();
  EXPECT_NE(Visible("MenuMain/button_single/savedmark"), nullptr);
  EXPECT_EQ(Visible("MenuMain/button_friends/savedmark"), nullptr);
  Tap("MenuMain/button_friends");
  EXPECT_FALSE(Ask().Shown());
  EXPECT_NE(Visible("MenuGameSettings/content/button_start"), nullptr);
}

class SetupScreen : public MenusFixture {
 protected:
  void Choose(const std::string& dropdown, int item) {
    Tap("content/" + dropdown + "/dropdown");
    Tap("Dropdown List/Viewport/Content/Item " + std::to_string(item));
  }
  // The configuration as stored, read by a fresh configuration object.
  GameSettings StoredSettings(int gametype) {
    CoreConfigController::Reset();
    auto& config = CoreConfigController::CoreBuild();
    EXPECT_TRUE(config.ConfigLoad());
    return *config.TransferGameSettingsByTypeGame(gametype);
  }
};

TEST_F(SetupScreen, ControlsStoreTheSettingsOfTheirGameType) {
  Tap("MenuMain/button_friends");
  Choose("dropdown_countplayers", 2);
  EXPECT_EQ(Core().gameState->players->playerslist.size(), 4u) << "the match is rebuilt at once";
  const std::string fleetBefore = platform::json::ToText(*Core().gameState->dataField[0]);
  // "--:--" lies above the part of the list that opens at the chosen time: scrolled to.
  GameSetup().DropSelectTimer->SetValue(0);
  Choose("dropdown_useweapon", 1);
  EXPECT_EQ(platform::json::ToText(*Core().gameState->dataField[0]), fleetBefore)
      << "the timer and the weapons only store their value";
  EXPECT_EQ(GameSetup().DropSelectTimer->captionText()->text(), "--:--");
  EXPECT_EQ(Core().gameState->gameSettings->CountTimer(), 0);

  const GameSettings stored = StoredSettings(GameType::Friend);
  EXPECT_EQ(stored.indexcountplayers, 2);
  EXPECT_EQ(stored.indextimerstarted, 0);
  EXPECT_EQ(stored.indexuseweapon, 1);
  EXPECT_EQ(CoreConfigController::CoreBuild()
                .TransferGameSettingsByTypeGame(GameType::Single)
                ->indexcountplayers,
            0)
      << "the Single settings are their own";
}

TEST_F(SetupScreen, OptionsAndTheOnlineLayoutSkippingTheFleetButton) {
  EXPECT_EQ(MenuGameSettings::TimerOptions(),
            (std::vector<std::string>{"--:--", "00:15", "00:30", "00:45", "01:00", "01:30", "02:00",
                                      "03:00", "04:00", "05:00"}));
  EXPECT_EQ(MenuGameSettings::PlayersOptions(),
            (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));

  Tap("MenuMain/button_single");
  const float fleetY = GameSetup().button_stateships->rectTransform().anchoredPosition().y;
  const float levelY =
      GameSetup().DropSelectLevel->node().parent()->rectTransform().anchoredPosition().y;
  const float startY = GameSetup().button_start->rectTransform().anchoredPosition().y;
  const float height = GameSetup().content->rectTransform().sizeDelta().y;
  EXPECT_FLOAT_EQ(
      GameSetup().DropSelectPlayers->node().parent()->rectTransform().anchoredPosition().y, -60);

  // An online preparation hides the robot level and the fleet button; the start button moves
  // into the robot level's place.
  EXPECT_LT(fleetY, levelY);
  Core().gameState->gameSettings = Config().TransferGameSettingsByTypeGame(GameType::Net);
  GameSetup().ShowStateShipsButton(false);
  GameSetup().LoadUpdateSettings();
  EXPECT_FALSE(GameSetup().DropSelectLevel->node().parent()->activeSelf());
  EXPECT_FLOAT_EQ(GameSetup().button_start->rectTransform().anchoredPosition().y, levelY);
  EXPECT_LT(startY, fleetY);
  // The friends-only and spectators switches of online games come last; the content fits what
  // is shown: the robot row (130 + 30) and the fleet button (150 + 30) gone, the two switch
  // rows (130 + 30 each) added.
  EXPECT_TRUE(GameSetup().ToggleOnlyFriends->node().parent()->activeSelf());
  EXPECT_TRUE(GameSetup().ToggleAllowWatch->node().parent()->activeSelf());
  EXPECT_FLOAT_EQ(GameSetup().content->rectTransform().sizeDelta().y, height - 160 - 180 + 2 * 160);
}

TEST_F(SetupScreen, AChangeOfLanguageRenamesTheWeaponSetsAndTheLabels) {
  Config().TransferGameSettingsByTypeGame(GameType::Single)->indexuseweapon = 1;
  Tap("MenuMain/button_single");
  EXPECT_EQ(GameSetup().DropSelectWeapons->captionText()->text(), "Classic");
  Localization::selectlang = Localization::kRussian;
  GlobalChangeLang.Raise();
  app.Step(0.1);
  EXPECT_EQ(GameSetup().DropSelectWeapons->captionText()->text(), "Классика");
  const auto& options = GameSetup().DropSelectWeapons->options();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].text, "Расширенное");
  EXPECT_EQ(LabelOf(*Visible("content/button_start")), "В бой");
  EXPECT_EQ(LabelOf(*Visible("MenuMain/button_single")), "Бой с роботом");
}

TEST_F(SetupScreen, StoredIndicesOutOfRangeFallBackToWhatTheMatchPlays) {
  const struct {
    int players, timer, weapon;
    const char *shownPlayers, *shownTimer, *shownWeapon;
  } cases[] = {
      {-5, 99, 7, "2", "--:--", "Advanced"},
      {40, -1, -3, "9", "--:--", "Advanced"},
      {3, 9, 1, "5", "05:00", "Classic"},
  };
  for (const auto& c : cases) {
    auto settings = Config().TransferGameSettingsByTypeGame(GameType::Single);
    settings->indexcountplayers = c.players;
    settings->indextimerstarted = c.timer;
    settings->indexuseweapon = c.weapon;
    Tap("MenuMain/button_single");
    EXPECT_EQ(GameSetup().DropSelectPlayers->captionText()->text(), c.shownPlayers) << c.players;
    EXPECT_EQ(GameSetup().DropSelectTimer->captionText()->text(), c.shownTimer) << c.timer;
    EXPECT_EQ(GameSetup().DropSelectWeapons->captionText()->text(), c.shownWeapon) << c.weapon;
    const auto& s = *Core().gameState->gameSettings;
    EXPECT_EQ(static_cast<int>(Core().gameState->players->playerslist.size()), s.MaxPlayers());
    EXPECT_EQ(TimerController::GetTimeFormat(s.CountTimer()) == "00:00",
              std::string(c.shownTimer) == "--:--");
    Tap("MenuGameSettings/button_back");
  }
}

}  // namespace
}  // namespace nf::testing
