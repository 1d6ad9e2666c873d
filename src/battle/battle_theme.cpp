// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle_theme.h"

#include "platform/log.h"
#include "platform/services.h"

namespace nf {

namespace {

void TakeColor(engine::Color& into, const std::string& text) {
  if (const auto c = ParseThemeColor(text)) into = {c->r, c->g, c->b, c->a};
}

// The shipped theme table, read once it can be read.
const ThemeTable* Table() {
  static std::optional<ThemeTable> table;
  if (!table) {
    std::string error;
    table = LoadShippedThemeTable(&error);
    if (!table) {
      platform::Log("battle theme: ", error);
      return nullptr;
    }
  }
  return &*table;
}

}  // namespace

BattleLook BattleLook::Of(const ThemeData& theme) {
  BattleLook look;
  // Every theme of the shipped table names its sea tile; one that names none is the plain stand-in
  // the applicator uses when the table cannot be read, and the seas keep their daylight look.
  if (theme.fieldtile.empty()) return look;
  look.fieldtile = theme.fieldtile;
  TakeColor(look.colorhit, theme.colorhit);
  TakeColor(look.colorwounded, theme.colorwounded);
  TakeColor(look.colormiss, theme.colormiss);
  TakeColor(look.colortarget, theme.colortarget);
  TakeColor(look.colorlabel, theme.textcolor);
  TakeColor(look.colorline, theme.textcolor);
  TakeColor(look.colortext, theme.textcolor);
  TakeColor(look.colorsun, theme.decorsun);
  TakeColor(look.colorcloud, theme.decorcloud);
  TakeColor(look.colorwave, theme.decorwave);
  TakeColor(look.colorribbon, theme.ribboncolor);
  return look;
}

std::optional<ThemeData> BattleTheme::Stored() {
  const ThemeTable* table = Table();
  if (!table) return std::nullopt;
  return ThemeAt(*table, platform::Services::Store().GetInt(kThemeBGKey));
}

BattleLook BattleTheme::StoredLook() {
  const auto theme = Stored();
  return theme ? BattleLook::Of(*theme) : BattleLook{};
}

}  // namespace nf
