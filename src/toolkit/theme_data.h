// SPDX-License-Identifier: GPL-3.0-or-later
// The visual themes the settings screen switches between: one entry per theme, read from the
// shipped table "themes.json" in the assets folder. A theme names the picture and the colours of
// every group the theme applicator restyles (backgrounds, buttons, inputs, dropdowns, action
// buttons, chat pieces) and the colours of the battle field's cell marks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_form.h"

namespace nf {

// A colour with components from 0 to 1, as the engine tints pictures.
struct ThemeColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const ThemeColor&) const = default;
};

// "#RRGGBB" or "#RRGGBBAA" (either case); anything else is not a colour.
std::optional<ThemeColor> ParseThemeColor(std::string_view text);

// One theme. Picture fields hold resource names as the loader takes them ("menu/button_soft");
// colour fields hold "#RRGGBBAA" text so that the table stays readable and editable by hand.
struct ThemeData {
  std::string name;
  std::string bgimage;
  std::string bgcolor = "#FFFFFFFF";
  std::string subbgimage;
  std::string subbgcolor = "#FFFFFFFF";
  std::string buttonimage;
  std::vector<std::string> buttoncolor;  // given to the button group in turn, wrapping
  std::string arrowimage;
  std::string fastmessageimage;
  std::string typedwordimage;
  std::string chatimage;
  std::string dropimage;
  std::string inputimage;
  std::string ActionButColor = "#FFFFFFFF";
  bool viewwatingcells = true;  // show the cells a strike would cover while aiming
  bool fillcells = true;        // fill marked cells in with an animation
  float sizewords = 1.0f;       // scale of the small texts on the field
  // The field's look under this theme: text colour of labels, the background tile and the tints
  // of the cell marks (hit, wounded, miss, strike preview).
  std::string textcolor = "#323232FF";
  // The labels on the theme's buttons, and the small texts over the foot of the background.
  std::string buttontextcolor = "#FFFFFFFF";
  std::string foottextcolor = "#DCECF6FF";
  std::string fieldtile;
  std::string colorhit = "#FF0000FF";
  std::string colorwounded = "#00FFFFFF";
  std::string colormiss = "#00FFFFFF";
  std::string colortarget = "#00FFFFFF";
  // The battle's decoration under this theme: tints of the sun, the cloud and the waves, and the
  // colour of the status ribbon (its texts are white).
  std::string decorsun = "#FFFFFFFF";
  std::string decorcloud = "#FFFFFFFF";
  std::string decorwave = "#FFFFFFFF";
  std::string ribboncolor = "#1B4F72EB";
  NF_FIELDS(ThemeData, name, bgimage, bgcolor, subbgimage, subbgcolor, buttonimage, buttoncolor,
            arrowimage, fastmessageimage, typedwordimage, chatimage, dropimage, inputimage,
            ActionButColor, viewwatingcells, fillcells, sizewords, textcolor, buttontextcolor,
            foottextcolor, fieldtile, colorhit, colorwounded, colormiss, colortarget, decorsun,
            decorcloud, decorwave, ribboncolor);
};

struct ThemeTable {
  int version = 1;
  std::vector<ThemeData> themes;
  NF_FIELDS(ThemeTable, version, themes);
};

// Every picture a theme names, in field order (empty names included, so a check can find them).
std::vector<std::string> ThemePictureNames(const ThemeData& theme);

// Reads and checks a theme table: at least one theme, every picture named, every colour readable,
// at least one button colour. On failure returns nothing and, when `error` is given, a sentence
// naming the theme and field at fault.
std::optional<ThemeTable> ReadThemeTable(std::string_view text, std::string* error = nullptr);
std::optional<ThemeTable> LoadThemeTable(const std::filesystem::path& file,
                                         std::string* error = nullptr);
// The table shipped as "themes.json" in the assets folder.
std::optional<ThemeTable> LoadShippedThemeTable(std::string* error = nullptr);

// The stored key of the background theme's index (an integer, absent = 0): the applicator keeps
// the choice under it and the battle screen reads it when a match is set up.
inline constexpr const char* kThemeBGKey = "themsindexbg";

// The tag of a node that keeps its own colour when the theme restyles the buttons (the icon
// buttons): the builders set it, the applicator skips what carries it.
inline constexpr const char* kThemeConstColorTag = "ThemeConstColor";
// A picture with this tag keeps its own look in every theme: the question dialog's answers stand
// on the dialog's white body, where the dark and glass buttons of other themes would not read.
inline constexpr const char* kThemeKeepLookTag = "ThemeKeepLook";

// The theme at a stored index. A stored index the table does not have (a damaged store, or a
// theme removed since) falls back to the first theme instead of reading past the table.
const ThemeData& ThemeAt(const ThemeTable& table, int index);

// A colour field of a checked theme; white when the text is not a colour.
ThemeColor ThemeColorOf(const std::string& text);

// The button colour for the object at `position` of a group: the colours are taken in turn,
// starting again from the first after the last.
ThemeColor ButtonColorAt(const ThemeData& theme, int position);

}  // namespace nf
