// SPDX-License-Identifier: GPL-3.0-or-later
// The seas on screen: the grid they are laid out in, the mapping between screen points and
// cells, the painting of what the history tells (shapes and colours, rings around sunk ships,
// a hit with no ship under it), the label marks and the zoom onto a pressed sea.
#include <set>

#include <gtest/gtest.h>

#include "battle/battle_pictures.h"
#include "battle/gui_ships_controller.h"
#include "battle/seas_fixture.h"
#include "core/core_config_controller.h"
#include "rules/history_controller.h"

namespace nf::testing {
namespace {

class FieldGrid : public SeasFixture {};

TEST(FieldGridOf, ColumnsAndRowsFollowTheSquareRoot) {
  const struct {
    int seats, columns, rows;
  } cases[] = {{2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {9, 3, 3}};
  for (const auto& c : cases) {
    int columns = 0, rows = 0;
    GUIFieldController::GridOf(c.seats, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.seats << " seats";
    EXPECT_EQ(rows, c.rows) << c.seats << " seats";
  }
}

// Seas run left to right, then top to bottom, the last row left-aligned, and the zoomed-out view
// fits them all into the place the seas may use.
TEST_F(FieldGrid, SeasAreLaidOutAsTheirGridAndFitThePlace) {
  for (int seats : {2, 5, 9}) {
    SCOPED_TRACE(std::to_string(seats) + " seats");
    Build(seats);
    int columns = 0, rows = 0;
    GUIFieldController::GridOf(seats, columns, rows);
    ASSERT_EQ(controller->fieldslist.size(), static_cast<std::size_t>(seats));
    const engine::Rect place = controller->PlaceFields->rectTransform().ScreenRect();
    std::set<int> xs, ys;
    for (int i = 0; i < seats; ++i) {
      const engine::Rect r = Field(i).rectTransform().ScreenRect();
      const engine::Rect first = Field(i % columns).rectTransform().ScreenRect();
      const engine::Rect rowstart = Field(i - i % columns).rectTransform().ScreenRect();
      EXPECT_NEAR(r.x, first.x, 0.5) << "sea " << i << " under its column";
      EXPECT_NEAR(r.y, rowstart.y, 0.5) << "sea " << i << " in its row";
      if (i % columns > 0) {
        const engine::Rect left = Field(i - 1).rectTransform().ScreenRect();
        EXPECT_NEAR(r.x, left.x + left.width, 0.5) << "sea " << i << " right of its neighbour";
      }
      if (i >= columns) {
        const engine::Rect above = Field(i - columns).rectTransform().ScreenRect();
        EXPECT_NEAR(r.y + r.height, above.y, 0.5) << "sea " << i << " below the row above";
      }
      EXPECT_GE(r.x, place.x - 0.5f);
      EXPECT_LE(r.x + r.width, place.x + place.width + 0.5f);
      EXPECT_GE(r.y, place.y - 0.5f);
      EXPECT_LE(r.y + r.height, place.y + place.height + 0.5f);
      xs.insert(static_cast<int>(r.x));
      ys.insert(static_cast<int>(r.y));
      EXPECT_EQ(Field(i).cellslist.size(), 100u);
      EXPECT_EQ(Field(i).fieldindex, i);
    }
    EXPECT_EQ(xs.size(), static_cast<std::size_t>(columns));
    EXPECT_EQ(ys.size(), static_cast<std::size_t>(rows));
    // The background tiles cover the screen.
    ASSERT_TRUE(controller->bGTiled);
    EXPECT_FALSE(controller->bGTiled->BGCellList.empty());
    controller->node().SetActive(false);
    controller->node().Destroy();
    app.Step(0.02);
  }
}

TEST_F(FieldGrid, PointsMapToCellsAndBack) {
  Build(3);
  GUIField& f = Field(1);
  for (int index = 0; index < 100; ++index) {
    const engine::Vec2 centre = f.GetSnapPointCellByIndexPlace(index).snappoint;
    EXPECT_EQ(f.GetSnapPointCellTouchPosition(centre).id_snapcell, index);
    EXPECT_EQ(f.cellslist[index]->cell.index, index);
    EXPECT_EQ(f.cellslist[index]->coordinate, (Vector3Int{index % 10, index / 10, 0}));
    const engine::Vec2 drawn = f.cellslist[index]->GetCenterPosition();
    EXPECT_NEAR(drawn.x, centre.x, 0.5) << "cell " << index;
    EXPECT_NEAR(drawn.y, centre.y, 0.5) << "cell " << index;
  }
  const engine::Rect area = f.PlaceLayerField->rectTransform().ScreenRect();
  const struct {
    engine::Vec2 point;
    int cell;
  } cases[] = {
      {{area.x, area.y}, 90},          // left and bottom edges: 0, 9
      {{area.x - 1, area.y + 5}, -1},  // one pixel to the left
      {{area.x + 5, area.y - 1}, -1},  // one pixel below
      {{area.x + area.width - 0.5f, area.y + area.height - 0.5f}, 9},  // top right
      {{area.x + area.width + 1, area.y + 5}, -1},
  };
  for (const auto& c : cases) {
    const auto& snap = f.GetSnapPointCellTouchPosition(c.point);
    EXPECT_EQ(snap.id_snapcell, c.cell) << c.point.x << ", " << c.point.y;
    if (c.cell < 0) {
      EXPECT_EQ(snap.snappoint, c.point);
    }
  }
}

// A small fleet on sea 1 for the painting: a two-deck ship in the top-right corner, a one-deck ship
// in the middle, a three-deck ship and another two-deck ship.
class Painting : public SeasFixture {
 protected:
  void SetUp() override {
    SeasFixture::SetUp();
    Build(3);
    auto& field = *Core().gameState->dataField[1];
    field.shipslist = {
        Ship{0, 2, 0, {{8, -1}, {9, -1}}},              // corner, along row 0
        Ship{1, 1, 0, {{55, -1}}},                      // middle
        Ship{2, 3, 1, {{30, -1}, {40, -1}, {50, -1}}},  // down column 0
        Ship{3, 2, 0, {{73, -1}, {74, -1}}},
    };
    Field(1).gUIShipsController->dataField = Core().gameState->dataField[1];
    Field(1).gUIShipsController->MakeGUIShips();
  }
  // Fires one entry at sea 1 as the rules would have resolved it.
  void Record(std::vector<Cell> cells) {
    auto& field = *Core().gameState->dataField[1];
    for (auto& c : cells)
      for (auto& ship : field.shipslist)
        for (auto& deck : ship.decks)
          if (deck.index == c.index && c.result == ShootType::hit && deck.result != 0) {
            deck.result = ShootType::hit;
            ship.life -= 1;
          }
    Core().historyController->AddAnyHistory(GameHistory{0, 1, -1, cells});
    controller->SetFieldFromHistory();
  }
  // The mark of a cell: its picture and colour, or "none" when hidden.
  std::string Mark(int index) {
    GuiCell& c = *Field(1).cellslist[index];
    if (!c.imageBG->Visible()) return "none";
    const auto& sprite = c.imageBG->sprite();
    const GUIField& f = Field(1);
    if (sprite == BattlePictures::Piece("battle/cell_hit") && c.GetBGColor() == f.colorhit)
      return "hit";
    if (sprite == BattlePictures::Piece("battle/cell_wounded") && c.GetBGColor() == f.colorwounded)
      return "wounded";
    if (sprite == BattlePictures::Piece("battle/cell_miss") && c.GetBGColor() == f.colormiss)
      return "miss";
    return "other";
  }
};

TEST_F(Painting, HitsMissesAndRingsAroundSunkShips) {
  Record({{99, 1}, {30, 0}, {8, 0}, {9, 0}, {55, 0}, {73, 0}});
  const struct {
    int cell;
    const char* mark;
  } cases[] = {
      {99, "miss"},    {30, "wounded"}, {40, "none"}, {50, "none"},  // a ship still afloat
      {8, "hit"},      {9, "hit"},                                   // sunk in the corner
      {7, "miss"},     {17, "miss"},    {18, "miss"}, {19, "miss"},  // its ring, inside only
      {10, "none"},    {20, "none"},    {6, "none"},                 // no wrap into row 1
      {55, "hit"},     {44, "miss"},    {45, "miss"}, {46, "miss"}, {54, "miss"},
      {56, "miss"},    {64, "miss"},    {65, "miss"}, {66, "miss"},  // ring in the middle
      {73, "wounded"}, {74, "none"},    {0, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Mark(c.cell), c.mark) << "cell " << c.cell;
  // The last deck of the wounded two-deck ship: both decks turn to the sunk mark.
  Record({{74, 0}});
  EXPECT_EQ(Mark(73), "hit");
  EXPECT_EQ(Mark(74), "hit");
  EXPECT_EQ(Mark(63), "miss");
  // Hit, wounded and miss differ by shape: three different pictures.
  EXPECT_NE(BattlePictures::Piece("battle/cell_hit"), BattlePictures::Piece("battle/cell_miss"));
  EXPECT_NE(BattlePictures::Piece("battle/cell_hit"), BattlePictures::Piece("battle/cell_wounded"));
  EXPECT_NE(BattlePictures::Piece("battle/cell_miss"),
            BattlePictures::Piece("battle/cell_wounded"));
  EXPECT_TRUE(BattlePictures::Piece("battle/cell_hit"));
}

// The seas show the history they are given now, not one shown before: a step back in a replay or
// a table taken again whole takes away the marks of the shots it no longer holds, the rings of
// a ship no longer sunk among them.
TEST_F(Painting, AShorterHistoryTakesAwayTheMarksOfTheShotsItNoLongerHolds) {
  Record({{99, 1}});
  Record({{55, 0}});  // sinks the one-deck ship: its ring shows
  ASSERT_EQ(Mark(55), "hit");
  ASSERT_EQ(Mark(44), "miss");
  ASSERT_TRUE(Field(1).DeckMark(55) && Field(1).DeckMark(55)->node().activeSelf());

  // Back to the first shot: the fleet as it was then, the history without the second entry.
  auto& ship = Core().gameState->dataField[1]->shipslist[1];
  ship.decks[0].result = -1;
  ship.life = 1;
  Core().gameState->historylist.pop_back();
  controller->SetFieldFromHistory();
  EXPECT_EQ(Mark(99), "miss");
  for (int cell : {55, 44, 45, 46, 54, 56, 64, 65, 66})
    EXPECT_EQ(Mark(cell), "none") << "cell " << cell;
  EXPECT_FALSE(Field(1).DeckMark(55)->node().activeSelf());

  // No history at all: a clean sea.
  Core().gameState->historylist.clear();
  controller->SetFieldFromHistory();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Mark(i), "none") << "cell " << i;
}

// A history that says "hit" where no ship stands (a damaged save) must not crash the repaint nor
// paint a deck that is not there.
TEST_F(Painting, AHitWithoutAShipIsLeftUnpainted) {
  Record({{77, 0}, {78, 1}});
  EXPECT_EQ(Mark(77), "none");
  EXPECT_EQ(Mark(78), "miss");
}

// Damaged data never reaches the screen's memory: cells, seas and decks out of range are skipped
// by the repaint, the ships view and the effects.
TEST_F(Painting, OutOfRangeCellsSeasAndDecksAreSkipped) {
  auto& field = *Core().gameState->dataField[1];
  field.shipslist.push_back(Ship{4, 0, 0, {{120, 0}, {-7, 0}}});
  auto& history = Core().gameState->historylist;
  history.push_back(GameHistory{0, 1, -1, {{150, 0}, {-5, 1}, {100, 1}, {12, 1}}});
  history.push_back(GameHistory{0, 12, -1, {{3, 1}}});
  history.push_back(GameHistory{0, -3, -1, {{3, 1}}});
  Field(1).gUIShipsController->MakeGUIShips();
  controller->SetFieldFromHistory();
  strike->MakeBeam(history[0]);
  strike->MakeArrow(history[0]);
  strike->MakeBeam(history[1]);
  strike->MakeArrow(history[2]);
  app.Step(0.1);
  EXPECT_EQ(Mark(12), "miss");
  for (int i = 0; i < 100; ++i) {
    if (i == 12) continue;
    EXPECT_EQ(Mark(i), "none") << "cell " << i;
  }
}

TEST_F(Painting, SunkShipsShowOnAnEnemySeaAndHitsExplode) {
  auto& ships = *Field(1).gUIShipsController;
  ASSERT_EQ(ships.shipslist.size(), 4u);
  for (auto& s : ships.shipslist) EXPECT_FALSE(s->node().activeSelf());
  Record({{30, 0}});
  EXPECT_EQ(ships.lastexplosions, 1);
  EXPECT_FALSE(ships.shipslist[2]->node().activeSelf()) << "a hit ship afloat stays hidden";
  Record({{73, 0}, {74, 0}});
  EXPECT_EQ(ships.lastexplosions, 2) << "two decks of one strike give two explosions";
  EXPECT_TRUE(ships.shipslist[3]->node().activeSelf()) << "a sunk ship is revealed";
  // Explosions fade away by themselves.
  app.Step(2.0);
  EXPECT_TRUE(Field(1).PlaceLayerStrike->children().empty());
}

TEST_F(FieldGrid, MarksCoverTheColumnsAndRowsOfTheRegion) {
  Build(2);
  GUIField& f = Field(1);
  f.MarkCoordinateField({6, 3, 0}, {4, 4, 0});
  const std::vector<bool> columns = f.MarkedColumns(), rows = f.MarkedRows();
  ASSERT_EQ(columns.size(), 10u);
  ASSERT_EQ(rows.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(columns[k], k >= 6) << "column " << k;
    EXPECT_EQ(rows[k], k <= 3) << "row " << k;
  }
  f.ClearMarkCoordinateField();
  for (bool on : f.MarkedColumns()) EXPECT_FALSE(on);
  for (bool on : f.MarkedRows()) EXPECT_FALSE(on);
  // Labels: letters of the current language, numbers 1 to 10 from the top.
  EXPECT_EQ(f.listalpha[0].text->text(), "A");
  EXPECT_EQ(f.listalpha[9].text->text(), "J");
  EXPECT_EQ(f.listdigit[0].text->text(), "1");
  EXPECT_EQ(f.listdigit[9].text->text(), "10");
  EXPECT_GT(f.listdigit[0].text->rectTransform().ScreenRect().y,
            f.listdigit[9].text->rectTransform().ScreenRect().y);
}

TEST_F(FieldGrid, AttackMarkersAndTheCoverOfAnOutPlayer) {
  Build(4);
  Core().gameState->players->playerslist[2]->datagamescore->resultat = ScoreResultat::outgame;
  controller->UpdateFields();
  controller->ShowAttackField();
  const bool expected[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Field(i).targetField->activeSelf(), expected[i]) << "sea " << i;
    EXPECT_EQ(Field(i).messagefield->activeSelf(), i == 2) << "sea " << i;
  }
  EXPECT_EQ(Field(0).messagetext->text(), "Your fleet is destroyed");
}

// With focusfield on, a press zooms onto the pressed sea, and the aim follows the growing sea: at
// the end the aimed cell is the one under the finger in the zoomed view. The release zooms out
// and fires at that cell.
TEST_F(FieldGrid, ZoomCentresThePressedSeaAndTheAimFollowsIt) {
  Config().configSystem.focusfield = true;
  Build(9);
  const float out = controller->AllViewScale();
  const engine::Vec2 finger = FingerFor(4, 0);
  Tap(TapPhase::Began, 4, finger);
  EXPECT_EQ(strike->onStrikeAction.id_snapcell_last, 0);
  EXPECT_TRUE(Field(4).BGField->activeSelf());
  app.Step(0.5);
  auto& content = controller->PlaceContent->rectTransform();
  EXPECT_NEAR(content.localScale().x, controller->FocusScale(4), 1e-4);
  EXPECT_GT(controller->FocusScale(4), out);
  // The sea is centred in the place of the seas.
  const engine::Vec2 seacentre = Field(4).rectTransform().ScreenRect().center();
  const engine::Vec2 placecentre = controller->PlaceFields->rectTransform().ScreenRect().center();
  EXPECT_NEAR(seacentre.x, placecentre.x, 1.0);
  EXPECT_NEAR(seacentre.y, placecentre.y, 1.0);
  const int under = Field(4).GetSnapPointCellTouchPosition(finger).id_snapcell;
  ASSERT_GE(under, 0);
  EXPECT_NE(under, 0) << "the finger is over another cell of the zoomed sea";
  EXPECT_EQ(strike->onStrikeAction.id_snapcell_last, under);
  Tap(TapPhase::Ended, 4, finger);
  app.Step(0.5);
  EXPECT_NEAR(content.localScale().x, out, 1e-4);
  EXPECT_NEAR(content.anchoredPosition().x, 0, 1e-3);
  EXPECT_FALSE(Field(4).BGField->activeSelf());
  ASSERT_EQ(History(), 1u);
  ASSERT_EQ(Core().gameState->historylist.back().cellslist.size(), 1u);
  EXPECT_EQ(Core().gameState->historylist.back().cellslist[0].index, under);
}

TEST_F(FieldGrid, WithoutFocusFieldAPressHighlightsButDoesNotZoom) {
  Build(4);
  const float out = controller->AllViewScale();
  bool panelshown = true;
  controller->onShowActionPanel = [&](bool show) { panelshown = show; };
  Tap(TapPhase::Began, 1, FingerFor(1, 5));
  app.Step(0.5);
  EXPECT_TRUE(Field(1).BGField->activeSelf());
  EXPECT_FALSE(panelshown) << "the action buttons hide while the finger is down";
  EXPECT_NEAR(controller->PlaceContent->rectTransform().localScale().x, out, 1e-5);
  Tap(TapPhase::Ended, 1, FingerFor(1, 5));
  EXPECT_TRUE(panelshown);
  // One's own sea is never highlighted, but with focusfield on it still zooms.
  Config().configSystem.focusfield = true;
  Tap(TapPhase::Began, 0, FingerFor(0, 5));
  app.Step(0.5);
  EXPECT_FALSE(Field(0).BGField->activeSelf());
  EXPECT_NEAR(controller->PlaceContent->rectTransform().localScale().x, controller->FocusScale(0),
              1e-4);
  Tap(TapPhase::Ended, 0, FingerFor(0, 5));
}

}  // namespace
}  // namespace nf::testing
