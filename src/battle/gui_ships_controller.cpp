// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_ships_controller.h"

#include <optional>

#include "battle/gui_field.h"
#include "core/core_controller.h"
#include "engine/app.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"

namespace nf {

namespace {

// Keeps one GUIShip for each ship of a sea's DataField and turns drags, turns and steps into new
// placements. shipslist runs parallel to dataField->shipslist, so an index means the same ship in
// both; RedrawGUIShips rebuilds the objects when the two no longer match. A placement is tried on
// a separate Ship record through the shared rules object and stored in dataField once settled;
// RedrawGUIShips then copies it back into the pictures. ToShift carries a drag across its press,
// move and release in objectPointerPosition.
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

// Made on first use and kept in the core, so later calls share the one object.
std::shared_ptr<ShipsController> Rules() {
  auto& core = CoreBuildAll();
  if (!core.shipsController) core.shipsController = std::make_shared<ShipsController>(core);
  return core.shipsController;
}

}  // namespace

void GUIShipsController::ClearShips() {
  for (auto& ship : shipslist)
    if (auto* s = ship.get()) {
      s->node().SetActive(false);
      s->node().Destroy();
    }
  shipslist.clear();
}

// The old objects go first, so the list is left empty when there is no data, field or ship layer.
void GUIShipsController::MakeGUIShips() {
  ClearShips();
  GUIField* field = gUIField.get();
  if (!dataField || !field || !field->PlaceLayerShips) return;
  const float scale = field->GetScaleCell();
  for (const auto& ship : dataField->shipslist) {
    GUIShip& gs = MakeGuiShip(*field->PlaceLayerShips, "ship_" + std::to_string(ship.index));
    shipslist.push_back(&gs);
    gs.effectlayer = field->PlaceLayerStrike;
    gs.rectTransform().SetLocalScale({scale, scale, 1});
    // The record comes first because the next three calls read it; placing waits until AddDeck has
    // set the pivot, the point that lands on the cell.
    gs.UpdateDataShip(ship);
    gs.ToDirect();
    gs.AddDeck();
    gs.SetShipPicture();
    if (!ship.decks.empty() && ship.decks.front().index >= 0)
      PlaceShipToCell(gs, ship.decks.front().index);
    gs.node().SetActive(false);
  }
}

void GUIShipsController::RedrawGUIShips() {
  lastexplosions = 0;
  GUIField* field = gUIField.get();
  if (!dataField || !field) return;
  // Another fleet bound to this sea (a resumed match) gets its own ship objects.
  bool same = shipslist.size() == dataField->shipslist.size();
  // Only the number of ships and their deck counts are compared, and a handle whose object is gone
  // counts as a difference.
  for (std::size_t i = 0; same && i < shipslist.size(); ++i)
    same =
        shipslist[i] && shipslist[i]->dataship.decks.size() == dataField->shipslist[i].decks.size();
  if (!same) {
    MakeGUIShips();
    // New objects start hidden, so the sunk ones are shown here; the others wait for ShowShips.
    // lastexplosions stays 0 on this path.
    for (std::size_t i = 0; i < shipslist.size(); ++i)
      if (dataField->shipslist[i].life == 0) shipslist[i]->node().SetActive(true);
    return;
  }
  const float scale = field->GetScaleCell();
  for (std::size_t i = 0; i < shipslist.size(); ++i) {
    GUIShip& gs = *shipslist[i];
    const Ship& ship = dataField->shipslist[i];
    gs.rectTransform().SetLocalScale({scale, scale, 1});
    // Runs before the ship is turned and placed, as those steps read the new record.
    lastexplosions += gs.UpdateDataShip(ship);
    gs.SetShipPicture();
    gs.ToDirect();
    if (!ship.decks.empty() && ship.decks.front().index >= 0)
      PlaceShipToCell(gs, ship.decks.front().index);
    gs.SetbgColor(engine::Color::Clear());
    // A sunk ship shows on every sea, an enemy's too.
    if (ship.life == 0) gs.node().SetActive(true);
  }
}

// Hides sunk ships too when false; the next RedrawGUIShips shows those again.
void GUIShipsController::ShowShips(bool arg) {
  for (auto& ship : shipslist)
    if (auto* s = ship.get()) s->node().SetActive(arg);
}

void GUIShipsController::PlaceShipToCell(GUIShip& ship, int cellindex) {
  if (GUIField* field = gUIField.get())
    ship.MoveTo(field->GetSnapPointCellByIndexPlace(cellindex).snappoint);
}

int GUIShipsController::GetCellIndexBySnapShip(const GUIShip& ship) const {
  GUIField* field = gUIField.get();
  if (!field) return -1;
  return field->GetSnapPointCellTouchPosition(ship.rectTransform().position().xy()).id_snapcell;
}

// Reaches the objects in the list now; ones that MakeGUIShips builds later start with the glide
// off.
void GUIShipsController::EnabledAnimeMoved() {
  for (auto& ship : shipslist)
    if (auto* s = ship.get()) s->moveranimated = true;
}

std::vector<engine::Node*> GUIShipsController::RaycastMouse(engine::Vec2 pos) const {
  if (auto* app = engine::App::Current()) return app->events().RaycastAll(pos);
  return {};
}

// Climbs from each hit to its parents, as a hit may be a child of the ship node. The check against
// shipslist passes over ships of another sea under the same point.
GUIShip* GUIShipsController::ShipAt(engine::Vec2 point) const {
  for (engine::Node* hit : RaycastMouse(point))
    for (engine::Node* n = hit; n; n = n->parent())
      if (n->tag() == "ship")
        if (auto* gs = n->GetComponent<GUIShip>())
          for (auto& own : shipslist)
            if (own.get() == gs) return gs;
  return nullptr;
}

namespace {

// The start of ship `index` of the sea, or none when it is not on the sea.
std::optional<StartPos> StartOf(const DataField& data, int index, int size) {
  if (index < 0 || index >= static_cast<int>(data.shipslist.size()) || size <= 0)
    return std::nullopt;
  const auto& decks = data.shipslist[index].decks;
  if (decks.empty() || decks.front().index < 0) return std::nullopt;
  // Cells are numbered row by row: index 23 on a 10-wide sea is x = 3, y = 2.
  return StartPos{decks.front().index % size, decks.front().index / size};
}

}  // namespace

bool GUIShipsController::TurnShip(int index) {
  GUIField* field = gUIField.get();
  if (!field || !dataField) return false;
  const auto start = StartOf(*dataField, index, field->fieldsize);
  if (!start) return false;
  // Tried on a copy, so a refused turn leaves the record as it was.
  Ship turned = dataField->shipslist[index];
  turned.direct = turned.direct == 0 ? 1 : 0;
  // Only a legal place: a key or a click never throws the ship somewhere at random.
  if (!Rules()->SetStandShip(turned, *dataField, *start)) return false;
  dataField->shipslist[index] = turned;
  RedrawGUIShips();
  field->RedrawField();
  return true;
}

bool GUIShipsController::StepShip(int index, int dx, int dy) {
  GUIField* field = gUIField.get();
  // A step of (0, 0) must be refused here: the loop below would never leave the sea.
  if (!field || !dataField || (dx == 0 && dy == 0)) return false;
  const int size = field->fieldsize;
  const auto start = StartOf(*dataField, index, size);
  if (!start) return false;
  // On a 10-wide sea a ship starting at (7, 2) with the step (1, 0) tries (8, 2) and (9, 2), and
  // gives up at x = 10.
  for (StartPos at{start->x + dx, start->y + dy};
       at.x >= 0 && at.y >= 0 && at.x < size && at.y < size; at = {at.x + dx, at.y + dy}) {
    Ship moved = dataField->shipslist[index];
    if (!Rules()->SetStandShip(moved, *dataField, at)) continue;
    dataField->shipslist[index] = moved;
    RedrawGUIShips();
    field->RedrawField();
    return true;
  }
  return false;
}

void GUIShipsController::ToShift(const ResultatTap& resultat) {
  GUIField* field = gUIField.get();
  if (!field) return;
  auto& drag = objectPointerPosition;
  engine::Node* marker = field->substratetouch.get();
  const engine::Vec3 finger = resultat.tapposnooffset;
  switch (resultat.action) {
    case TapPhase::Began: {
      // A press that hits no ship leaves this empty, and the later phases then move and drop
      // nothing.
      drag.shiftingship.reset();
      GUIShip* found = nullptr;
      for (engine::Node* hit : RaycastMouse(finger.xy())) {
        for (engine::Node* n = hit; n && !found; n = n->parent())
          if (n->tag() == "ship")
            if (auto* gs = n->GetComponent<GUIShip>())
              for (auto& own : shipslist)
                if (own.get() == gs) found = gs;
        if (found) break;
      }
      if (!found) return;
      drag.shiftingship = found;
      found->node().SetAsLastSibling();
      // With the ship and the finger at y = 200 and the offset point at 260, startrpos.y is 260;
      // when the offset point reaches 300 the ship is sent to 260 + (300 - 260) = 300.
      drag.deltapos = resultat.tapposoffset;
      // The ship is lifted by the finger offset so that the finger does not hide it.
      drag.startrpos =
          found->rectTransform().position() + (resultat.tapposoffset - resultat.tapposnooffset);
      if (marker) {
        marker->SetActive(true);
        marker->rectTransform().SetPosition(finger);
      }
      field->FillCellsAroundShip(found->dataship.index);
      found->SetbgColor(kGreen);
      return;
    }
    case TapPhase::Moved: {
      if (marker) marker->rectTransform().SetPosition(finger);
      GUIShip* ship = drag.shiftingship.get();
      if (!ship || !dataField) return;
      ship->MoveTo(drag.startrpos + (resultat.tapposoffset - drag.deltapos));
      // The mouse carries the ship itself, with no easing behind the cursor.
      if (resultat.exact) ship->rectTransform().SetPosition(ship->movetarget);
      const int id = GetCellIndexBySnapShip(*ship);
      if (id < 0) {
        ship->SetbgColor(kRed);
        return;
      }
      const int size = field->fieldsize;
      // Tried on the ship object's own record; this method writes dataField->shipslist at the
      // release.
      const bool fits = Rules()->SetStandShip(ship->dataship, *dataField, {id % size, id / size});
      ship->SetbgColor(fits ? kGreen : kRed);
      return;
    }
    case TapPhase::Ended: {
      if (marker) marker->SetActive(false);
      GUIShip* ship = drag.shiftingship.get();
      if (ship && dataField) {
        const int id = GetCellIndexBySnapShip(*ship);
        const int size = field->fieldsize;
        // A release off the sea is passed on to the rules as x = -1.
        const StartPos at = id < 0 ? StartPos{-1, 0} : StartPos{id % size, id / size};
        if (resultat.WithOutMoved)
          Rules()->ToDirectShip(ship->dataship.direct == 0 ? 1 : 0, ship->dataship, *dataField, at);
        else
          Rules()->SetShip(ship->dataship, *dataField, at);
        const int index = ship->dataship.index;
        // Must precede RedrawGUIShips, which copies dataField's record over the ship's own and
        // would otherwise undo the drop.
        if (index >= 0 && index < static_cast<int>(dataField->shipslist.size()))
          dataField->shipslist[index] = ship->dataship;
        RedrawGUIShips();
      }
      drag.shiftingship.reset();
      field->RedrawField();
      return;
    }
    case TapPhase::Double:
      return;
  }
}

}  // namespace nf
