// SPDX-License-Identifier: GPL-3.0-or-later
// One ship picture over the cells of a sea: its own copy of the ship record, its deck squares, and
// the hit effects when a newer record arrives.
#pragma once

#include <string>
#include <vector>

#include "core/data_field.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class GUIShip : public engine::Component {
 public:
  engine::Handle<engine::Node> deck;       // the deck template; cloned per deck, then destroyed
  engine::Handle<engine::Text> counttext;  // the fleet summary's count
  Ship dataship;                           // a copy of the record, never shared
  std::vector<engine::Handle<engine::Node>> decklist;
  engine::Handle<engine::Image> imageBG;    // placement indicator, summary "none left" mark
  engine::Handle<engine::Image> imageShip;  // the ship picture
  engine::Vec2 startSize;
  // A per-frame glide towards the last MoveTo target (the arrangement screen turns it on).
  bool moveranimated = false;
  float moverspeed = 12.0f;  // the share of the way covered per second, times 1/60 per frame
  engine::Vec3 movetarget;
  // Where the explosions of this ship go: a layer of the sea that stays visible while the ship
  // itself is hidden (an enemy ship hit but afloat). Without one they go under the ship's parent.
  engine::Handle<engine::Node> effectlayer;

  // Takes a deep copy of `ship`; decks newly hit play the hit (or sink) sound and an explosion.
  // Answers how many explosions it started.
  int UpdateDataShip(const Ship& ship);
  // Builds the deck squares in a row, widens the picture and puts the pivot on the first deck.
  void AddDeck();
  // 0 degrees along the row, -90 down the column.
  void ToDirect();
  void MoveTo(engine::Vec3 pos);
  // Writes the colour only when it differs from the current one.
  void SetbgColor(engine::Color color);
  void SetGuiShip();
  void SetSize(engine::Vec2 size);
  engine::Vec2 GetSize() const;
  void SetCenter(engine::Vec2 point);
  void DeckColor(engine::Color color);
  // The picture of the current ship theme for this ship's deck count.
  void SetShipPicture();

 protected:
  void Update() override;
};

// The ship template: a node tagged "ship", one cell (100 x 100) high, with the picture, the
// background indicator and the deck template.
GUIShip& MakeGuiShip(engine::Node& parent, std::string name = "GUIShip");

}  // namespace nf
