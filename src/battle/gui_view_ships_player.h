// SPDX-License-Identifier: GPL-3.0-or-later
// The fleet summary in a player badge: one icon per ship size with the number still afloat.
#pragma once

#include <vector>

#include "battle/gui_ship.h"
#include "core/data_field.h"
#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class GUIViewShipsPlayer : public engine::Component {
 public:
  // One icon per ship size; an icon's dataship.life holds the deck count it stands for.
  std::vector<engine::Handle<GUIShip>> gUIShipslist;

  // "<count>x" per size, the picture of that size, a red background when none is left.
  void UpdateStatusShips(const DataField& dataField);
};

// The summary under `parent`: four icons in a row for 4, 3, 2 and 1 decks, each `iconsize` high.
GUIViewShipsPlayer& MakeGuiViewShipsPlayer(engine::Node& parent, float iconsize = 60.0f,
                                           std::string name = "GUIViewShipsPlayer");

}  // namespace nf
