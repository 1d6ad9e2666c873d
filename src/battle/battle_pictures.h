// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the seas draw with, loaded once and shared: the ship sets (one per ship theme, each
// cut into four ships of 1 to 4 decks), the strike icons (a 2 x 4 sheet, seven kinds and a spare)
// and the battle pieces (cell marks, preview cell, beam, arrow, explosion, border, tiles).
// The screen controller exposes the same lists as its ship and icon lists.
#pragma once

#include <string>
#include <vector>

#include "engine/sprite.h"

namespace nf {

class BattlePictures {
 public:
  // Every ship set of the folder, in file-name order; each set is four sprites, for ships of 1,
  // 2, 3 and 4 decks, cut 334 pixels high from the top of the sheet. Each loaded texture is
  // logged. A sheet that cannot be read is left out.
  static std::vector<std::vector<engine::SpriteRef>> LoadShipSets(const std::string& folder);
  // The icons of a 2 x 4 sheet, the top row from left to right, then the bottom row: eight
  // sprites, the first seven for the strike kinds 0 to 6. Empty when the sheet is missing.
  static std::vector<engine::SpriteRef> LoadStrikeIcons(const std::string& name);

  // The lists above for "Ships" and "ShootIcons/shooticonset0", loaded on first use.
  static const std::vector<std::vector<engine::SpriteRef>>& shipsspritelist();
  static const std::vector<engine::SpriteRef>& iconshootspritelist();
  // The picture of a ship of `decks` decks in the current ship theme (ConfigSystem.shipstheme);
  // null when no set is loaded or the deck count is not 1 to 4.
  static engine::SpriteRef ShipSprite(int decks);
  // The icon of strike kind `index`, or null.
  static engine::SpriteRef StrikeIcon(int index);
  // A named picture of assets/ with its nine-slice borders, kept once loaded; null when missing.
  static engine::SpriteRef Piece(const std::string& name);

  // Forgets everything loaded (tests that change the assets folder).
  static void Reset();
};

}  // namespace nf
