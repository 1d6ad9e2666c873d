// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen under the visual themes: the stored background theme and its fallback, and a
// theme taken in the middle of a match, which repaints the marks in their kinds' colours without
// changing their shapes, the labels and border on the tile, the tiles themselves and the strike
// panel's texts.
#include <gtest/gtest.h>

#include "battle/battle_pictures.h"
#include "battle/battle_theme.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_ships_controller.h"
#include "battle/seas_fixture.h"
#include "engine/image.h"
#include "platform/services.h"

namespace nf::testing {
namespace {

engine::Color Colour(const std::string& text) {
  const ThemeColor c = ThemeColorOf(text);
  return {c.r, c.g, c.b, c.a};
}

std::string Picture(const engine::Node& node) {
  const auto* image = node.GetComponent<engine::Image>();
  return image && image->sprite() && image->sprite()->picture ? image->sprite()->picture->name()
                                                              : "";
}

class BattleThemes : public SeasFixture {
 protected:
  void SetUp() override {
    SeasFixture::SetUp();
    const auto text = engine::Resources::LoadText("themes.json");
    ASSERT_TRUE(text);
    auto read = ReadThemeTable(*text);
    ASSERT_TRUE(read);
    ASSERT_GE(read->themes.size(), 3u);
    table = *read;
  }
  ThemeTable table;
};

TEST_F(BattleThemes, TheStoredIndexPicksTheThemeAndAnIndexTheTableLacksFallsBackToTheFirst) {
  EXPECT_EQ(BattleTheme::Stored()->name, table.themes[0].name) << "nothing stored";
  const struct {
    int stored, theme;
  } cases[] = {{1, 1}, {2, 2}, {0, 0}, {-1, 0}, {static_cast<int>(table.themes.size()), 0},
               {99, 0}};
  for (const auto& c : cases) {
    platform::Services::Store().SetInt(kThemeBGKey, c.stored);
    const auto theme = BattleTheme::Stored();
    ASSERT_TRUE(theme) << "stored " << c.stored;
    EXPECT_EQ(theme->name, table.themes[static_cast<std::size_t>(c.theme)].name)
        << "stored " << c.stored;
    EXPECT_EQ(BattleTheme::StoredLook().fieldtile, theme->fieldtile) << "stored " << c.stored;
  }
}

TEST_F(BattleThemes, AThemeTakenMidMatchRepaintsTheSeasAndKeepsTheShapesOfTheMarks) {
  Build(2);
  // Sea 1: a one-deck ship sunk (its cross and the ring of misses round it), a two-deck ship
  // wounded (a dot), and a plain miss.
  auto& data = *Core().gameState->dataField[1];
  data.shipslist = {Ship{0, 0, 0, {{55, 0}}}, Ship{1, 1, 0, {{8, 0}, {9, -1}}}};
  Field(1).gUIShipsController->MakeGUIShips();
  Core().historyController->AddAnyHistory(GameHistory{0, 1, -1, {{55, 0}, {8, 0}, {99, 1}}});
  controller->SetFieldFromHistory();
  app.Step(1.0);  // the fill-ins end

  const ThemeData& night = table.themes[1];
  controller->SetLook(BattleLook::Of(night));
  GUIField& sea = Field(1);
  const struct {
    int cell;
    const char* picture;
    std::string colour;
  } marks[] = {{55, "battle/cell_hit", night.colorhit},
               {8, "battle/cell_wounded", night.colorwounded},
               {99, "battle/cell_miss", night.colormiss},
               {44, "battle/cell_miss", night.colormiss}};
  for (const auto& m : marks) {
    const GuiCell& cell = *sea.cellslist[static_cast<std::size_t>(m.cell)];
    EXPECT_TRUE(cell.imageBG->Visible()) << "cell " << m.cell;
    EXPECT_EQ(cell.imageBG->sprite(), BattlePictures::Piece(m.picture)) << "cell " << m.cell;
    EXPECT_EQ(cell.GetBGColor(), Colour(m.colour)) << "cell " << m.cell;
  }
  EXPECT_FALSE(sea.cellslist[0]->imageBG->Visible()) << "a cell nobody fired at stays clear";
  EXPECT_EQ(sea.targetField->GetComponent<engine::Image>()->color(), Colour(night.colortarget));

  // The labels and the border are the theme's ink on its tile; a label lit by the aim keeps the
  // dark ink that reads on its highlight, and takes the theme's again when the aim leaves.
  for (const auto& line : sea.listLines)
    EXPECT_EQ(line->GetComponent<engine::Image>()->color(), Colour(night.textcolor));
  sea.MarkCoordinateField({2, 0, 0}, {1, 1, 0});
  EXPECT_EQ(sea.listalpha[1].text->color(), Colour(night.textcolor));
  EXPECT_EQ(sea.listdigit[5].text->color(), Colour(night.textcolor));
  EXPECT_NE(sea.listalpha[2].text->color(), Colour(night.textcolor));
  EXPECT_NE(sea.listdigit[0].text->color(), Colour(night.textcolor));
  sea.ClearMarkCoordinateField();
  EXPECT_EQ(sea.listalpha[2].text->color(), Colour(night.textcolor));

  // The tiles show the theme's sea, also when they are laid again (a new place of the seas).
  ASSERT_FALSE(controller->bGTiled->BGCellList.empty());
  for (const auto& tile : controller->bGTiled->BGCellList)
    EXPECT_EQ(Picture(*tile), night.fieldtile);
  controller->ReTile();
  app.Step(0.1);
  for (const auto& tile : controller->bGTiled->BGCellList)
    EXPECT_EQ(Picture(*tile), night.fieldtile);

  // The decoration and the ribbon follow the theme: no daylight sun and white cloud at night.
  const BattleLook look = BattleLook::Of(night);
  EXPECT_EQ(look.colorsun, Colour(night.decorsun));
  EXPECT_NE(look.colorsun, engine::Color::White());
  EXPECT_NE(look.colorcloud, engine::Color::White());
  EXPECT_NE(look.colorribbon, BattleLook{}.colorribbon);
  EXPECT_NE(BattleLook::Of(table.themes[2]).colorribbon, BattleLook{}.colorribbon);

  // The next match is made in the theme taken.
  controller->MakeFields(3);
  EXPECT_EQ(Field(2).colormiss, Colour(night.colormiss));
  EXPECT_EQ(Field(2).listdigit[0].text->color(), Colour(night.textcolor));
}

TEST_F(BattleThemes, TheStrikePanelTakesTheThemesTextColourAndKeepsItsWarnings) {
  Build(2);
  auto& bonus = Core().gameState->players->playerslist[0]->datagamescore->bonuscoins;
  bonus = 0;
  panel->ActionShowPanel();  // no coins: every paid kind is too dear
  const ThemeData& night = table.themes[1];
  panel->SetLook(BattleLook::Of(night));
  const auto& buttons = panel->gUIButtonStrikeslist;
  ASSERT_GE(buttons.size(), 3u);
  EXPECT_EQ(panel->budgetlabel->color(), Colour(night.textcolor));
  EXPECT_EQ(buttons[0]->imageinfinity->color(), Colour(night.textcolor));
  EXPECT_EQ(buttons[0]->textprice->color(), Colour(night.textcolor)) << "the free 1x1";
  EXPECT_EQ(buttons[2]->nameregion->color(), Colour(night.textcolor));
  EXPECT_EQ(buttons[2]->textcountshoot->color(), Colour(night.textcolor));
  EXPECT_EQ(buttons[2]->textprice->color(), GUIPanelSelectStrike::colorwarning) << "too dear";
  // Coins arrive: the price is plain again, in the theme's colour.
  bonus = 20;
  panel->UpdateButtonBudget();
  EXPECT_EQ(buttons[2]->textprice->color(), Colour(night.textcolor));
}

}  // namespace
}  // namespace nf::testing
