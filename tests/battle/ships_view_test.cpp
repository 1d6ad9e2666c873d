// SPDX-License-Identifier: GPL-3.0-or-later
// The ships view on the arrangement screen's terms: a ship dragged by the finger is dropped on a
// free cell, a tap on a ship turns it; and the fleet summary of a badge.
#include <gtest/gtest.h>

#include "battle/gui_ships_controller.h"
#include "battle/gui_view_ships_player.h"
#include "battle/seas_fixture.h"
#include "rules/ships_controller.h"

namespace nf::testing {
namespace {

// Drives the ships of sea 0 through GUIShipsController::ToShift and compares the fleet data with
// what the view shows. Shift sends one event of a gesture: Began picks up the ship under the
// finger, Moved previews its place, and Ended drops it or, if the finger has not moved, turns it.
// The fleets are laid out at random, so the tests ask SetStandShip for a move that fits before
// they make it.
class ShipsView : public SeasFixture {
 protected:
  void SetUp() override {
    SeasFixture::SetUp();
    Build(2);
    ships = Field(0).gUIShipsController.get();
    ships->ShowShips(true);
    app.Step(0.05);
  }
  void Shift(TapPhase::Value action, engine::Vec2 point, bool moved) {
    ResultatTap tap;
    tap.action = action;
    tap.tapposoffset = tap.tapposnooffset = point;
    tap.type = TapType::Shift;
    tap.WithOutMoved = !moved;
    tap.isActive = true;
    ships->ToShift(tap);
  }
  // A cell where `ship` could stand alone, found by the placement rule.
  int FreeCellFor(const Ship& ship) {
    auto& data = *Core().gameState->dataField[0];
    for (int cell = 99; cell >= 0; --cell) {
      // SetStandShip writes the new deck cells into the ship it is given, so each try works on a
      // copy. A cell number splits into column and row: 57 becomes {7, 5}.
      Ship probe = ship;
      if (Core().shipsController->SetStandShip(probe, data, {cell % 10, cell / 10})) {
        // A cell that gives the ship the decks it already has is passed over, so that the drag is
        // a real move.
        bool same = true;
        for (std::size_t i = 0; i < probe.decks.size(); ++i)
          same = same && probe.decks[i].index == ship.decks[i].index;
        if (!same) return cell;
      }
    }
    return -1;
  }
  GUIShipsController* ships = nullptr;
};

TEST_F(ShipsView, ADraggedShipIsDroppedOnAFreeCell) {
  auto& data = *Core().gameState->dataField[0];
  // A copy, because the drop rewrites the entry in data, which refers to the live fleet.
  const Ship one = data.shipslist[9];  // a one-deck ship
  const int target = FreeCellFor(one);
  ASSERT_GE(target, 0);
  const engine::Vec2 from = Field(0).GetSnapPointCellByIndexPlace(one.decks[0].index).snappoint;
  const engine::Vec2 to = Field(0).GetSnapPointCellByIndexPlace(target).snappoint;
  Shift(TapPhase::Began, from, false);
  ASSERT_TRUE(ships->objectPointerPosition.shiftingship);
  EXPECT_EQ(ships->objectPointerPosition.shiftingship->dataship.index, 9);
  EXPECT_TRUE(Field(0).substratetouch->activeSelf());
  // The other ships' no-go zone is painted while dragging.
  const int otherdeck = data.shipslist[0].decks[0].index;
  EXPECT_EQ(Field(0).GetColorGuiCell(otherdeck), (engine::Color{1, 0, 0, 0.3f}));
  Shift(TapPhase::Moved, to, true);
  EXPECT_EQ(ships->objectPointerPosition.shiftingship->imageBG->color(),
            (engine::Color{0, 1, 0, 1}));
  Shift(TapPhase::Ended, to, true);
  EXPECT_EQ(data.shipslist[9].decks[0].index, target);
  EXPECT_TRUE(Core().shipsController->IsFleetValid(data.shipslist));
  EXPECT_FALSE(Field(0).substratetouch->activeSelf());
  EXPECT_FALSE(Field(0).cellslist[otherdeck]->imageBG->Visible()) << "the no-go zone is cleared";
  // Reads the cell back from where the ship is drawn, so picture and data must agree on the new
  // place.
  EXPECT_EQ(ships->GetCellIndexBySnapShip(*ships->shipslist[9]), target);
}

TEST_F(ShipsView, ATapWithoutMovingTurnsTheShip) {
  auto& data = *Core().gameState->dataField[0];
  // A ship of several decks that fits when turned about its first deck.
  int which = -1;
  for (const auto& ship : data.shipslist) {
    // A one-deck ship covers the same cell in either direction, so turning it would prove little.
    if (ship.decks.size() < 2) continue;
    Ship probe = ship;
    probe.direct = ship.direct == 0 ? 1 : 0;
    const int first = ship.decks[0].index;
    if (Core().shipsController->SetStandShip(probe, data, {first % 10, first / 10})) {
      which = ship.index;
      break;
    }
  }
  ASSERT_GE(which, 0);
  const Ship before = data.shipslist[which];
  const engine::Vec2 at = Field(0).GetSnapPointCellByIndexPlace(before.decks[0].index).snappoint;
  Shift(TapPhase::Began, at, false);
  ASSERT_TRUE(ships->objectPointerPosition.shiftingship);
  Shift(TapPhase::Ended, at, false);
  const Ship& after = data.shipslist[which];
  EXPECT_NE(after.direct, before.direct);
  EXPECT_EQ(after.decks[0].index, before.decks[0].index) << "turned about its first deck";
  EXPECT_TRUE(Core().shipsController->IsFleetValid(data.shipslist));
  EXPECT_FLOAT_EQ(ships->shipslist[which]->rectTransform().localRotationZ(),
                  after.direct == 0 ? 0.f : -90.f);
}

TEST_F(ShipsView, APressBesideTheShipsDragsNothing) {
  auto& data = *Core().gameState->dataField[0];
  const auto before = data.shipslist;
  const engine::Rect area = Field(0).PlaceLayerField->rectTransform().ScreenRect();
  // The press lies 30 outside the corner on both axes, and the move by 50 brings the finger 20
  // inside the sea. What is dragged is settled at Began, so entering the sea later picks up
  // nothing.
  const engine::Vec2 outside{area.x - 30, area.y - 30};
  Shift(TapPhase::Began, outside, false);
  EXPECT_FALSE(ships->objectPointerPosition.shiftingship);
  Shift(TapPhase::Moved, outside + engine::Vec2{50, 50}, true);
  Shift(TapPhase::Ended, outside + engine::Vec2{50, 50}, true);
  EXPECT_TRUE(platform::json::Equal(data.shipslist, before));
}

TEST_F(ShipsView, TheFleetSummaryCountsShipsAfloat) {
  GUIViewShipsPlayer& view = MakeGuiViewShipsPlayer(app.canvas());
  // Taken by value, so the ships are sunk in a copy and the match keeps its fleet.
  auto data = *Core().gameState->dataField[1];
  for (auto& ship : data.shipslist)
    if (ship.decks.size() == 1) ship.life = 0;
  data.shipslist[1].life = 0;  // one of the two three-deck ships
  view.UpdateStatusShips(data);
  // A full fleet has 1, 2, 3 and 4 ships of 4, 3, 2 and 1 decks. With one three-decker and all the
  // one-deckers at life 0, that leaves 1, 2 - 1 = 1, 3 and 4 - 4 = 0; the kind with none left gets
  // the red background.
  const char* counts[] = {"1x", "1x", "3x", "0x"};  // 4, 3, 2 and 1 decks
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(view.gUIShipslist[k]->counttext->text(), counts[k]) << k;
    EXPECT_EQ(view.gUIShipslist[k]->imageBG->color(),
              k == 3 ? (engine::Color{1, 0, 0, 1}) : engine::Color::Clear())
        << k;
    EXPECT_TRUE(view.gUIShipslist[k]->imageShip->sprite()) << k;
  }
}

}  // namespace
}  // namespace nf::testing
