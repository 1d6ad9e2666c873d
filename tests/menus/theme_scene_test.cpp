// SPDX-License-Identifier: GPL-3.0-or-later
// The seas follow the chosen background theme in the whole game scene: a match set up under a
// stored theme is made in it, a theme chosen in the settings during a match repaints the running
// battle, and the fleet arrangement draws its sea in it too.
#include <set>

#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "battle/battle_pictures.h"
#include "battle/bg_tiled.h"
#include "commerce/count_access.h"
#include "engine/dropdown.h"
#include "engine/image.h"
#include "menus/menu_config_system.h"
#include "menus/menu_controller.h"
#include "menus/menu_state_ships.h"
#include "menus/theme_controller.h"
#include "platform/services.h"

namespace nf::testing {
namespace {

engine::Color Colour(const std::string& text) {
  const ThemeColor c = ThemeColorOf(text);
  return {c.r, c.g, c.b, c.a};
}

class ThemeScene : public SceneFixture {
 protected:
  ThemeData Theme(int index) {
    auto* themes = ThemeController::obj();
    EXPECT_NE(themes, nullptr);
    EXPECT_GT(themes ? themes->themeDatas.size() : 0u, static_cast<std::size_t>(index));
    return themes->themeDatas[static_cast<std::size_t>(index)];
  }
  // The pictures the sea tiles show now.
  std::set<std::string> Tiles() {
    std::set<std::string> names;
    for (const auto& tile : scene->guiController->gUIFieldController->bGTiled->BGCellList) {
      const auto* image = tile ? tile->GetComponent<engine::Image>() : nullptr;
      names.insert(image && image->sprite() && image->sprite()->picture
                       ? image->sprite()->picture->name()
                       : "<none>");
    }
    return names;
  }
};

TEST_F(ThemeScene, AMatchStartsInTheStoredThemeAndFollowsAThemeChosenDuringIt) {
  platform::Services::Store().SetInt(ThemeController::keybg, 1);
  Start();
  const ThemeData night = Theme(1), paper = Theme(2);
  StartFromMenu("button_single", 2);
  ASSERT_TRUE(WaitForHumanTurn());
  EXPECT_EQ(Tiles(), std::set<std::string>{night.fieldtile});
  EXPECT_EQ(Sea(1)->listalpha[0].text->color(), Colour(night.textcolor));

  // A miss on the robot's sea is a ring in the night theme's miss colour.
  const int water = WaterCell(1);
  ASSERT_GE(water, 0);
  Drag(CellPoint(1, water), CellPoint(1, water));
  app->Step(0.5);
  const GuiCell& cell = *Sea(1)->cellslist[static_cast<std::size_t>(water)];
  EXPECT_EQ(cell.imageBG->sprite(), BattlePictures::Piece("battle/cell_miss"));
  EXPECT_EQ(cell.GetBGColor(), Colour(night.colormiss));

  // Paper and ink chosen in the settings while the match runs.
  auto* settings = scene->menus->menuConfigSystem->GetComponent<MenuConfigSystem>();
  ASSERT_TRUE(settings && settings->DropTheme);
  settings->DropTheme->SetValue(2);
  app->Step(0.1);
  EXPECT_EQ(Tiles(), std::set<std::string>{paper.fieldtile});
  EXPECT_EQ(cell.imageBG->sprite(), BattlePictures::Piece("battle/cell_miss"));
  EXPECT_EQ(cell.GetBGColor(), Colour(paper.colormiss));
  EXPECT_EQ(Sea(1)->listalpha[0].text->color(), Colour(paper.textcolor));
}

TEST_F(ThemeScene, TheFleetArrangementDrawsItsLabelsInTheStoredTheme) {
  platform::Services::Store().SetInt(ThemeController::keybg, 1);
  Start();
  CountAccess::notShow("showcalibrate", 1);
  Tap("MenuMain/button_single");
  Tap("MenuGameSettings/content/button_stateships");
  ASSERT_TRUE(Visible("MenuStateShips/button_ok"));
  GUIField& sea = *scene->menus->menuStateShips->gUIField;
  const ThemeData night = Theme(1);
  EXPECT_EQ(sea.listalpha[0].text->color(), Colour(night.textcolor));
  EXPECT_EQ(sea.listdigit[9].text->color(), Colour(night.textcolor));
}

}  // namespace
}  // namespace nf::testing
