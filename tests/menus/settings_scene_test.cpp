// SPDX-License-Identifier: GPL-3.0-or-later
// The settings, the in-match menu and the calibration in the whole game scene, driven by taps as
// a player drives them: settings kept when the game starts again, leaving a match from the
// in-match menu, and the calibration that the first match setup ever opens by itself.
#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "commerce/count_access.h"
#include "engine/toggle.h"

namespace nf::testing {
namespace {

class SettingsScene : public SceneFixture {
 protected:
  bool IsOn(const std::string& row) {
    engine::Node* n = Find(row + "/toggle");
    EXPECT_NE(n, nullptr) << row;
    return n && n->GetComponent<engine::Toggle>()->isOn();
  }
  void AnswerZoomQuestion() {
    if (Visible("content/button_cancel")) Tap("content/button_cancel");
  }
};

TEST_F(SettingsScene, SettingsChangedFromTheMainMenuAreKeptWhenTheGameStartsAgain) {
  Tap("MenuMain/button_config");
  ASSERT_TRUE(Visible("MenuConfigSystem/title"));
  const bool sound = IsOn("togglesfx"), remarks = IsOn("Togglerobotspeak");
  Tap("togglesfx/toggle");
  Tap("Togglerobotspeak/toggle");
  Tap("MenuConfigSystem/button_closepanel");
  EXPECT_TRUE(Visible("MenuMain/button_single"));

  Start();
  Tap("MenuMain/button_config");
  EXPECT_EQ(IsOn("togglesfx"), !sound);
  EXPECT_EQ(IsOn("Togglerobotspeak"), !remarks);
}

TEST_F(SettingsScene, TheFirstMatchOpensTheCalibrationOnceAndTheInMatchMenuLeavesTheMatch) {
  // The first match set up opens the calibration over the setup screen.
  Tap("MenuMain/button_single");
  ASSERT_TRUE(StepUntil([this] { return Visible("MenuTouchCalibrate/but_ok"); }, 1));
  Tap("MenuTouchCalibrate/but_ok");
  EXPECT_FALSE(Visible("MenuTouchCalibrate"));
  Tap("MenuGameSettings/content/button_start");
  AnswerZoomQuestion();
  ASSERT_TRUE(WaitForHumanTurn());

  Tap("ButtonContainer/button_menu");
  ASSERT_TRUE(Visible("PanelSubmenu/body/button_ExitToMenu"));
  EXPECT_FALSE(Visible("PanelSubmenu/body/button_PlayAgain")) << "only after a match ends";
  Tap("PanelSubmenu/body/button_ExitToMenu");
  EXPECT_FALSE(Visible("PanelSubmenu"));
  ASSERT_TRUE(Visible("content/button_answer_0")) << "Leave the game?";
  Tap("content/button_answer_0");
  EXPECT_TRUE(Visible("MenuMain/button_single"));

  // A second match does not open the calibration again.
  Tap("MenuMain/button_single");
  if (Visible("content/button_answer_1")) Tap("content/button_answer_1");  // start new
  Tap("MenuGameSettings/content/button_start");
  app->Step(0.5);
  EXPECT_FALSE(Visible("MenuTouchCalibrate"));
}

}  // namespace
}  // namespace nf::testing
