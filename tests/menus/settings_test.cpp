// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen: every setting kept across a restart on the same data directory, the
// language of the first and later starts, the decoration lock, the one-off sound message, the
// maker's pages, damaged stored values, and the in-match menu.
#include <cmath>
#include <map>

#include "menus/side_screens_fixture.h"

#include "core/core_config_controller.h"
#include "engine/slider.h"
#include "engine/toggle.h"
#include "platform/services.h"
#include "text/localization_text.h"
#include "toolkit/selected_scroll.h"

namespace nf::testing {
namespace {

// Works the settings screen mostly by taps and checks the outcome in the toggles on screen, in the
// live ConfigSystem and in what a later start reads back. A restart is played inside one test by
// Shutdown and a second Boot, with the data directory reopened in between where one is in use.
// Stored values, page addresses and the device's language are set before Boot, as they are taken
// up at the start. The in-match menu is tested here too, because its sound toggle works on the
// same setting.
class SettingsScreen : public SideScreensFixture {
 protected:
  // The toggle is looked up anew on each call, so a call after a restart reads the newly built
  // screen.
  engine::Toggle& ToggleAt(const std::string& row) {
    engine::Node* node = Visible(row + "/toggle");
    EXPECT_NE(node, nullptr) << row;
    return *node->GetComponent<engine::Toggle>();
  }
  void OpenSettings() {
    MenuController::Show(controller->menuConfigSystem);
    app->Step(0.1);
  }
};

TEST_F(SettingsScreen, EverySettingSurvivesARestartOnTheSameDataDirectory) {
  // Has to come before Boot, so that the first run already keeps its settings in the directory
  // that is reopened later.
  UseDataDir();
  Boot();
  OpenSettings();
  // The first start took the language from the device, which speaks English.
  EXPECT_EQ(Localization::selectlang, Localization::kEnglish);
  // Toggledecorations must stay behind Toggleanimatebg: once decorations are off, a tap on the
  // animation toggle changes nothing and its row would fail the check.
  const char* flipped[] = {"togglesfx",         "togglemusic",      "togglevibro",
                           "ToggleSaveBattery", "Togglerobotspeak", "Togglerobotscore",
                           "ToggleFocusField",  "Toggleshowpensil", "Toggleshowshootarrow",
                           "Togglesfxnext",     "Toggleanimatebg",  "Toggledecorations"};
  std::map<std::string, bool> before;
  // The starting states are recorded and not written down as constants, so the comparison holds
  // whatever the defaults are. All are read before the first tap, because one toggle can affect
  // another.
  for (const char* row : flipped) before[row] = ToggleAt(row).isOn();
  for (const char* row : flipped) Tap(std::string(row) + "/toggle");
  for (const char* row : flipped) EXPECT_NE(ToggleAt(row).isOn(), before[row]) << row;
  Settings().SliderSpeedRobot->SetValue(-2.5f);
  // The ship picker is scrolled into view first, since a tap needs its target on display.
  Reveal(*Visible("SelectedSelectShips"));
  Tap("Content/Item 2: 2");
  Tap("button_Language");
  Tap("button_answer_0");  // "РУС"
  EXPECT_EQ(Localization::selectlang, Localization::kRussian);

  Shutdown();
  ReopenDataDir();
  Localization::selectlang = Localization::kEnglish;  // a new run starts from nothing
  Boot();
  OpenSettings();
  for (const char* row : flipped) EXPECT_NE(ToggleAt(row).isOn(), before[row]) << row;
  const ConfigSystem& config = Config().configSystem;
  // The fields are checked as well as the toggles, so a toggle that shows one thing while the
  // config holds another is caught. Sound starts off and decorations start on, hence true and
  // false after one tap each.
  EXPECT_TRUE(config.sfx);
  EXPECT_FALSE(config.robotspeak);
  EXPECT_TRUE(config.focusfield);
  EXPECT_FALSE(config.decoration);
  EXPECT_TRUE(config.savebattery);
  EXPECT_FLOAT_EQ(config.speedrobot, -2.5f);
  EXPECT_FLOAT_EQ(Settings().SliderSpeedRobot->value(), -2.5f);
  EXPECT_EQ(config.shipstheme, 2);
  // The picker must show the stored theme, not only the config hold it.
  EXPECT_EQ(Settings().SelectedSelectShips->selectvalue, 2);
  EXPECT_EQ(Localization::selectlang, Localization::kRussian);
  EXPECT_EQ(LabelOf(*Visible("button_Language")), "Язык: Русский");
  auto& device = dynamic_cast<platform::FixedDevice&>(platform::Services::Device());
  EXPECT_EQ(device.targetFrameRate, 60);  // battery saving holds 60 frames a second
  Shutdown();
  RemoveDataDir();
}

TEST_F(SettingsScreen, FirstStartFollowsTheDeviceAndLaterStartsKeepTheStoredLanguage) {
  const struct {
    const char* device;
    int first;
  } cases[] = {{"ru", Localization::kRussian},
               {"en", Localization::kEnglish},
               {"de", Localization::kEnglish}};
  for (const auto& c : cases) {
    // Clears what the previous case stored, or this start would count as a later one and ignore
    // the device.
    ResetCore();
    // The device is fetched again after each reset and shutdown and not kept from an earlier run.
    auto& device = dynamic_cast<platform::FixedDevice&>(platform::Services::Device());
    device.languageCode = c.device;
    Boot();
    EXPECT_EQ(Localization::selectlang, c.first) << c.device;
    // The flag marks that the language is still to be taken from the device. The first start
    // clears it, which is what makes the stored language win later.
    EXPECT_FALSE(Config().configSystem.startselectlang) << c.device;
    Shutdown();
    // The next start keeps the stored language whatever the device says now.
    dynamic_cast<platform::FixedDevice&>(platform::Services::Device()).languageCode =
        c.first == Localization::kRussian ? "en" : "ru";
    Boot();
    EXPECT_EQ(Localization::selectlang, c.first) << c.device;
    Shutdown();
  }
}

TEST_F(SettingsScreen, WithDecorationsOffTheAnimationToggleCannotChange) {
  Boot();
  OpenSettings();
  // The search finds active nodes only, so the pointer is taken while decorations are on and then
  // used to watch the node being switched off and on.
  engine::Node* decoration = app->scene().FindActiveBySuffix("GUIEnvController");
  ASSERT_NE(decoration, nullptr);
  Tap("Toggledecorations/toggle");
  EXPECT_FALSE(Config().configSystem.decoration);
  EXPECT_FALSE(decoration->activeSelf());
  const bool stored = Config().configSystem.animatebg;
  Tap("Toggleanimatebg/toggle");
  // Neither the config nor the toggle on screen may move, or the two would disagree.
  EXPECT_EQ(Config().configSystem.animatebg, stored);
  EXPECT_EQ(ToggleAt("Toggleanimatebg").isOn(), stored);
  Tap("Toggledecorations/toggle");
  EXPECT_TRUE(decoration->activeSelf());
  Tap("Toggleanimatebg/toggle");
  // With decorations back on, the same tap works, which shows that the block was due to them
  // alone.
  EXPECT_NE(Config().configSystem.animatebg, stored);
}

TEST_F(SettingsScreen, SoundsOnShowTheirOneOffMessageAndOffShowsNone) {
  Boot();
  OpenSettings();
  PopupMessage& popup = *PopupMessage::Instance();
  Tap("togglesfx/toggle");  // on
  ASSERT_TRUE(popup.Once);
  EXPECT_EQ(LabelOf(*popup.Once), LocalizationText::index15());
  // The message is removed by hand, so that one found after the next tap could only come from
  // switching the sound off.
  engine::Destroy(popup.Once.get());
  app->Step(0.1);
  Tap("togglesfx/toggle");  // off
  EXPECT_FALSE(popup.Once);
  // Field scaling switched on says so too, replacing any one-off message before it.
  Tap("togglemusic/toggle");
  Tap("ToggleFocusField/toggle");
  ASSERT_TRUE(popup.Once);
  EXPECT_EQ(LabelOf(*popup.Once), LocalizationText::index83_1());
}

TEST_F(SettingsScreen, PageButtonsOpenTheSetAddressesAndHideWithoutOne) {
  // Only three addresses are set; the privacy and information buttons have none and must therefore
  // be hidden.
  platform::Settings settings;
  settings.Set(platform::Setting::kSite, "https://ninefleets.example/");
  settings.Set(platform::Setting::kLicenceEn, "https://ninefleets.example/licence-en");
  settings.Set(platform::Setting::kLicenceRu, "https://ninefleets.example/licence-ru");
  platform::Services::SetSettings(settings);
  Boot();
  OpenSettings();
  EXPECT_EQ(Visible("button_Privacy"), nullptr);
  EXPECT_EQ(Visible("button_Information"), nullptr);
  Tap("button_GotoSite");
  Tap("button_Licence");
  auto& browser = dynamic_cast<platform::RecordingBrowser&>(platform::Services::Browser());
  // The recording browser keeps addresses in the order of the taps, and the count shows that each
  // tap opened a single page.
  ASSERT_EQ(browser.opened.size(), 2u);
  EXPECT_EQ(browser.opened[0], "https://ninefleets.example/");
  EXPECT_EQ(browser.opened[1], "https://ninefleets.example/licence-en");  // English first start
}

TEST_F(SettingsScreen, StoredValuesOutOfRangeFallBackToValidOnes) {
  ConfigSystem& config = Config().configSystem;
  // Without this the start would take the language from the device and never look at the stored 7.
  config.startselectlang = false;
  config.systemlanguage = 7;
  config.shipstheme = 99;
  config.speedrobot = 50;
  ASSERT_TRUE(Config().ConfigSave());
  Store().SetInt(ThemeController::keybg, 42);
  Store().SetInt(ThemeController::keybutton, -3);
  // Drops the config held in memory, so that Boot has to read the saved values.
  CoreConfigController::Reset();
  Boot();
  OpenSettings();
  EXPECT_EQ(Localization::selectlang, Localization::kRussian);
  EXPECT_EQ(Config().configSystem.systemlanguage, Localization::kRussian);
  EXPECT_EQ(Settings().SelectedSelectShips->selectvalue, Config().ShipsTheme(3));
  // 50 is first made negative and then limited to the end of the slider's range.
  EXPECT_FLOAT_EQ(Settings().SliderSpeedRobot->value(), MenuConfigSystem::kSpeedRobotMin);
  EXPECT_EQ(Themes().themeindex, 0);
  // The invalid theme numbers are also replaced in the store, not just ignored for this run.
  EXPECT_EQ(Store().GetInt(ThemeController::keybg), 0);
  EXPECT_EQ(Store().GetInt(ThemeController::keybutton), 0);
}

TEST(SettingsSpeedRobot, SliderKeepsTheSignAndTheRange) {
  const struct {
    float stored, shown;
  } cases[] = {{-1, -1},      {-0.2f, -0.2f}, {-3, -3},  {0, -0.2f},    {5, -3},
               {1.5f, -1.5f}, {-10, -3},      {NAN, -1}, {INFINITY, -1}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MenuConfigSystem::SliderValue(c.stored), c.shown) << c.stored;
  Localization::selectlang = Localization::kEnglish;
  // The sign is for storage only; the player reads a plain length of time.
  EXPECT_EQ(MenuConfigSystem::SpeedText(-2.5f), "2.5 s");
}

TEST_F(SettingsScreen, TheInMatchMenuFollowsTheRoutesAndKeepsItsTogglesInStep) {
  Boot();
  EXPECT_EQ(Visible("PanelSubmenu"), nullptr);
  controller->ShowInGameSubmenu();
  app->Step(0.1);
  ASSERT_NE(Visible("PanelSubmenu"), nullptr);
  // The button stays hidden until it is asked for explicitly.
  EXPECT_EQ(Visible("button_PlayAgain"), nullptr);
  controller->ShowPlayAgainButton(true);
  EXPECT_NE(Visible("button_PlayAgain"), nullptr);
  Tap("togglesfx_submenu/toggle");
  EXPECT_TRUE(Config().configSystem.sfx);
  // Both screens have a toggle for the one sound setting, and a tap on either must update the
  // other.
  EXPECT_TRUE(Settings().togglesfx.front()->isOn());  // the settings screen's own toggle
  Tap("button_resume");
  EXPECT_EQ(Visible("PanelSubmenu"), nullptr);
  controller->ShowInGameSubmenu();
  // Closes the menu from code, where the resume button above did it by a tap.
  controller->CloseMenuToPlay();
  app->Step(0.1);
  EXPECT_EQ(Visible("PanelSubmenu"), nullptr);
}

}  // namespace
}  // namespace nf::testing
