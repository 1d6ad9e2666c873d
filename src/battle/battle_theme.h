// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen under the visual themes. A theme gives the seas their tile picture, the
// colours of the four cell marks (the shapes stay: a cross, a dot, a ring, the preview) and its
// text colour to what is drawn straight on the tile (the column letters, the row numbers and the
// border) and to the plain texts of the strike panel, whose panel and buttons the theme restyles:
// dark on the daylight colours, pale on the night glow, ink on paper.
//
// The theme applicator of the menus tells the battle screen about a new background theme through
// ThemeBGChanged; at the set-up of a match the screen reads the stored choice itself (Stored).
#pragma once

#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/math.h"
#include "toolkit/theme_data.h"

namespace nf {

// What the seas take from a theme. The creation values are the daylight look the seas are made
// with, kept wherever a theme leaves a field out or gives no readable colour.
struct BattleLook {
  std::string fieldtile = "battle/field_tile";
  engine::Color colorhit = engine::Color::Bytes(0xE6, 0x39, 0x46);      // cross
  engine::Color colorwounded = engine::Color::Bytes(0xF0, 0x7F, 0x1D);  // burst
  engine::Color colormiss = engine::Color::Bytes(0x1D, 0x5F, 0x8A);     // ring
  engine::Color colortarget = engine::Color::Bytes(0xFF, 0xD1, 0x66, 0xCC);
  // The labels and the border, drawn on the tile in the theme's text colour.
  engine::Color colorlabel = engine::Color::Bytes(0x1B, 0x3A, 0x5C);
  engine::Color colorline = engine::Color::Bytes(0x1B, 0x4F, 0x72);
  // The strike panel's names, prices, uses left and budget, on the theme's panel and buttons.
  engine::Color colortext = engine::Color::Bytes(50, 50, 50);
  // The decoration: tints of the sun, the cloud and the waves, and the status ribbon's colour.
  engine::Color colorsun = engine::Color::White();
  engine::Color colorcloud = engine::Color::White();
  engine::Color colorwave = engine::Color::White();
  engine::Color colorribbon = engine::Color::Bytes(27, 79, 114, 235);

  bool operator==(const BattleLook&) const = default;

  // The look of `theme`: each colour it gives readably replaces the daylight value. A theme that
  // names no sea tile (the applicator's plain stand-in) leaves the daylight look whole.
  static BattleLook Of(const ThemeData& theme);
};

class BattleTheme {
 public:
  // Raised by the theme applicator with the background theme it has just applied; the battle
  // screen repaints its seas at once, also in the middle of a match.
  static inline engine::Event<const ThemeData&> ThemeBGChanged;

  // The background theme the store holds now (its index under kThemeBGKey) in the shipped theme
  // table. An index the table does not have gives the first theme, as ThemeAt does; without a
  // readable table there is no theme and the seas keep their daylight look.
  static std::optional<ThemeData> Stored();
  // The look of the stored background theme.
  static BattleLook StoredLook();
};

}  // namespace nf
