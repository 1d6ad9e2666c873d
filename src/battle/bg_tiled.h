// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled background behind the seas: tiles of ten cells by ten, laid over the whole screen in
// step with the cell grid of the seas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class BGTiled : public engine::Component {
 public:
  // The size of one cell (canvas units) and the world scale of the seas' content.
  struct ZeroCell {
    engine::Vec2 size;
    engine::Vec2 lossyscale{1, 1};
  };

  // The tile template; one tile spans ten cells across and ten down.
  std::function<engine::Node&(engine::Node& parent)> prefBGCelll;
  std::vector<engine::Handle<engine::Node>> BGCellList;
  // The picture every tile shows (the theme's sea tile); empty keeps the template's own.
  std::string tilepicture;

  // Shows `name` on the tiles laid and on every tile laid from now on. A picture that cannot be
  // loaded leaves the tiles as they are.
  void SetTilePicture(const std::string& name);

  // Destroys the old tiles and lays new ones under `canvastransform`, first among its siblings,
  // covering the screen from the world position of `placetransform`; `n_cell` tiles per ten cells.
  void SetBGTiled(const ZeroCell& zerocell, const engine::Node& placetransform,
                  engine::Node& canvastransform, int n_cell);
};

// The default tile: the sea tile picture, 1000 x 1000 canvas units.
engine::Node& MakeBGTile(engine::Node& parent);

}  // namespace nf
