// The theme applicator: the shipped themes restyle the backgrounds and the buttons (their colours
// taken in turn), the choice is stored under its keys and restored at the next start, and the
// option groups light the chosen button.
#include "menus/side_screens_fixture.h"

#include "engine/dropdown.h"
#include "engine/image.h"

namespace nf::testing {
namespace {

std::string Picture(const engine::Image& image) {
  return image.sprite() && image.sprite()->picture ? image.sprite()->picture->name() : "";
}

class ThemeApplicator : public SideScreensFixture {};

TEST_F(ThemeApplicator, AChosenThemeRestylesTheScreensAndIsRestoredAtTheNextStart) {
  Boot();
  ThemeController& themes = Themes();
  ASSERT_GE(themes.themeDatas.size(), 2u);
  ASSERT_FALSE(themes.bgimage.empty());
  ASSERT_GE(themes.buttons.size(), 5u);
  MenuController::Show(controller->menuConfigSystem);
  app->Step(0.1);
  Settings().DropTheme->SetValue(1);
  app->Step(0.1);
  const ThemeData night = themes.themeDatas[1];  // a copy: the applicator goes with the run
  EXPECT_EQ(themes.themeindex, 1);
  for (auto& image : themes.bgimage) EXPECT_EQ(Picture(*image), night.bgimage);
  for (std::size_t i = 0; i < themes.buttons.size(); ++i) {
    EXPECT_EQ(Picture(*themes.buttons[i]), night.buttonimage);
    const ThemeColor c = ButtonColorAt(night, static_cast<int>(i));
    EXPECT_EQ(themes.buttons[i]->color(), (engine::Color{c.r, c.g, c.b, c.a})) << i;
  }
  for (const char* key :
       {ThemeController::keybg, ThemeController::keybutton, ThemeController::keyactbutton})
    EXPECT_EQ(Store().GetInt(key), 1) << key;

  Shutdown();
  Boot();
  EXPECT_EQ(Themes().themeindex, 1);
  ASSERT_FALSE(Themes().bgimage.empty());
  EXPECT_EQ(Picture(*Themes().bgimage.front()), night.bgimage);
  EXPECT_EQ(Settings().DropTheme->value(), 1);
}

TEST_F(ThemeApplicator, AnOptionGroupLightsOnlyTheChosenButton) {
  Boot();
  engine::Node& row = app->canvas().AddChild("options");
  for (int i = 0; i < 3; ++i) {
    engine::Node& n = row.AddChild("option_" + std::to_string(i));
    n.AddComponent<engine::Image>();
    Themes().SelectFillButton.emplace_back(&n.AddComponent<engine::Button>());
  }
  Themes().ChangeThemeFillCells(2);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(Themes().SelectFillButton[static_cast<std::size_t>(i)]->colors().normalColor.a,
                    i == 2 ? 1.0f : 0.2f);
  EXPECT_EQ(Store().GetInt(ThemeController::keyfillcells), 2);
  // A position the group does not have lights the first button instead.
  Themes().ChangeThemeFillCells(7);
  EXPECT_FLOAT_EQ(Themes().SelectFillButton[0]->colors().normalColor.a, 1.0f);
  EXPECT_EQ(Store().GetInt(ThemeController::keyfillcells), 0);
}

}  // namespace
}  // namespace nf::testing
