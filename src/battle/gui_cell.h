// SPDX-License-Identifier: GPL-3.0-or-later
// One cell of a sea view: what is known of it on screen and the image that shows it.
#pragma once

#include <string>

#include "core/data_field.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

// Three integers: (column, row, 0) of a cell, or the size of a region.
struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;
  bool operator==(const Vector3Int&) const = default;
};

class GuiCell : public engine::Component {
 public:
  // The template cell's own size in canvas units; sea views scale cells to their cell size.
  static constexpr float templatesize = 100.0f;

  int shootpoint = 0;  // carried, never read
  Cell cell;           // index = cell index; result: -1 unknown, 0 hit, 1 miss
  Vector3Int coordinate;
  engine::Handle<engine::Image> imageBG;

  // Colours the image; transparent black hides it.
  void SetBGColor(engine::Color color);
  engine::Color GetBGColor() const;
  // The mark's shape (a picture) and its colour at once.
  void SetMark(const engine::SpriteRef& sprite, engine::Color color);
  // Moves the cell so that the centre of its rectangle sits on the world point.
  void SetCenter(engine::Vec2 point);
  engine::Vec2 GetCenterPosition() const;
  // The rectangle's size times its world scale.
  engine::Vec2 GetSize() const;
  // Starts the image's fill-in animation.
  void SetFill();
};

// The cell template: a 100 x 100 node with the cell image (hidden until coloured).
GuiCell& MakeGuiCell(engine::Node& parent, std::string name = "GuiCell");

}  // namespace nf
