// SPDX-License-Identifier: GPL-3.0-or-later
// The ships view of one sea: a picture per ship of its DataField, updated after every shot (hits
// explode, sunk ships are revealed), and on the fleet arrangement screen the drag and turn of a
// ship by the finger.
#pragma once

#include <vector>

#include "battle/gui_ship.h"
#include "battle/resultat_tap.h"
#include "core/data_field.h"
#include "core/ref.h"
#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class GUIField;

class GUIShipsController : public engine::Component {
 public:
  struct ObjectPointerPosition {
    engine::Handle<GUIShip> shiftingship;  // the ship being dragged
    engine::Vec3 deltapos;                 // the offset finger point at the press
    engine::Vec3 startrpos;                // the ship's position at the press plus the offset
  };

  engine::Handle<GUIField> gUIField;
  std::vector<engine::Handle<GUIShip>> shipslist;  // in the order of dataField->shipslist
  Ref<DataField> dataField;
  ObjectPointerPosition objectPointerPosition;

  // One hidden ship object per ship of dataField.
  void MakeGUIShips();
  // Brings every ship object up to date; hits explode, sunk ships show.
  void RedrawGUIShips();
  void ClearShips();
  void ShowShips(bool arg);
  void PlaceShipToCell(GUIShip& ship, int cellindex);
  // The cell under the ship's anchor (the centre of its first deck), or -1.
  int GetCellIndexBySnapShip(const GUIShip& ship) const;
  void EnabledAnimeMoved();
  // Shift taps of the arrangement screen: press picks the ship under the finger, move drags it
  // (green where it may stand, red elsewhere), release drops it, or turns it when it never moved.
  void ToShift(const ResultatTap& resultat);
  // The ship under a screen point, or none.
  GUIShip* ShipAt(engine::Vec2 point) const;
  // Turns ship `index` about its first deck when it may stand turned there; true when it turned.
  bool TurnShip(int index);
  // Moves ship `index` to the next place in the direction (dx, dy) cells where it may stand,
  // jumping over places it may not; true when it moved.
  bool StepShip(int index, int dx, int dy);
  // The screen objects under a point, front first.
  std::vector<engine::Node*> RaycastMouse(engine::Vec2 pos) const;
  // Explosions started by the last RedrawGUIShips.
  int lastexplosions = 0;
};

}  // namespace nf
