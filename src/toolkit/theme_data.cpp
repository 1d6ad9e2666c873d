// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/theme_data.h"

#include "engine/math.h"
#include "engine/resources.h"
#include "platform/file_text.h"

namespace nf {
namespace {

// Returns nothing itself, so callers join it to their failure value with the comma operator: the
// message is written first, then false or nullopt is returned. A null error just drops the
// message.
void Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
}

// Both pointers are borrowed: text points into the ThemeData it was built from, so a list of these
// must not outlive that theme.
struct NamedText {
  const char* field;
  const std::string* text;
};

// The order here is the order in which CheckTheme tests pictures and ThemePictureNames lists them.
// A picture field left out would be neither checked nor listed.
std::vector<NamedText> PictureFields(const ThemeData& t) {
  return {{"bgimage", &t.bgimage},
          {"subbgimage", &t.subbgimage},
          {"buttonimage", &t.buttonimage},
          {"arrowimage", &t.arrowimage},
          {"fastmessageimage", &t.fastmessageimage},
          {"typedwordimage", &t.typedwordimage},
          {"chatimage", &t.chatimage},
          {"dropimage", &t.dropimage},
          {"inputimage", &t.inputimage},
          {"fieldtile", &t.fieldtile}};
}

// Holds only the single colours; buttoncolor is a list, so CheckTheme walks it separately.
std::vector<NamedText> ColorFields(const ThemeData& t) {
  return {{"bgcolor", &t.bgcolor},
          {"subbgcolor", &t.subbgcolor},
          {"ActionButColor", &t.ActionButColor},
          {"textcolor", &t.textcolor},
          {"buttontextcolor", &t.buttontextcolor},
          {"foottextcolor", &t.foottextcolor},
          {"colorhit", &t.colorhit},
          {"colorwounded", &t.colorwounded},
          {"colormiss", &t.colormiss},
          {"colortarget", &t.colortarget},
          {"decorsun", &t.decorsun},
          {"decorcloud", &t.decorcloud},
          {"decorwave", &t.decorwave},
          {"ribboncolor", &t.ribboncolor}};
}

// Stops at the first fault, so error names one field at a time. The index in the message counts
// from 0.
bool CheckTheme(const ThemeData& t, size_t index, std::string* error) {
  const std::string who = "theme " + std::to_string(index) + " (" + t.name + ")";
  for (const auto& f : PictureFields(t)) {
    // Only an empty name fails here; whether the picture can be loaded is not tested.
    if (f.text->empty()) return Fail(error, who + ": picture " + f.field + " is missing"), false;
  }
  for (const auto& f : ColorFields(t)) {
    if (!ParseThemeColor(*f.text)) {
      return Fail(error, who + ": " + f.field + " \"" + *f.text + "\" is not a colour"), false;
    }
  }
  if (t.buttoncolor.empty()) return Fail(error, who + ": buttoncolor is empty"), false;
  for (const auto& c : t.buttoncolor) {
    if (!ParseThemeColor(c)) {
      return Fail(error, who + ": buttoncolor \"" + c + "\" is not a colour"), false;
    }
  }
  // Both ends are excluded, and the negated form also refuses NaN, for which each comparison is
  // false.
  if (!(t.sizewords > 0.1f && t.sizewords < 10.0f)) {
    return Fail(error, who + ": sizewords is out of range"), false;
  }
  return true;
}

}  // namespace

std::optional<ThemeColor> ParseThemeColor(std::string_view text) {
  if (!text.starts_with('#')) return std::nullopt;
  const auto c = engine::ParseHexColor(text.substr(1));
  if (!c) return std::nullopt;
  return ThemeColor{c->r, c->g, c->b, c->a};
}

std::vector<std::string> ThemePictureNames(const ThemeData& theme) {
  std::vector<std::string> names;
  for (const auto& f : PictureFields(theme)) names.push_back(*f.text);
  return names;
}

std::optional<ThemeTable> ReadThemeTable(std::string_view text, std::string* error) {
  auto table = platform::json::FromText<ThemeTable>(text);
  if (!table) return Fail(error, "the theme table is not readable JSON of themes"), std::nullopt;
  if (table->themes.empty()) return Fail(error, "the theme table holds no theme"), std::nullopt;
  // One faulty theme refuses the whole table, so callers never receive a partly checked one.
  for (size_t i = 0; i < table->themes.size(); ++i) {
    if (!CheckTheme(table->themes[i], i, error)) return std::nullopt;
  }
  return table;
}

std::optional<ThemeTable> LoadThemeTable(const std::filesystem::path& file, std::string* error) {
  const auto text = platform::ReadWholeFile(file);
  if (!text) return Fail(error, "cannot open the theme table " + file.string()), std::nullopt;
  return ReadThemeTable(*text, error);
}

std::optional<ThemeTable> LoadShippedThemeTable(std::string* error) {
  const auto text = engine::Resources::LoadText("themes.json");
  if (!text) return Fail(error, "themes.json is missing from the assets"), std::nullopt;
  return ReadThemeTable(*text, error);
}

const ThemeData& ThemeAt(const ThemeTable& table, int index) {
  // Static, so the reference returned for an empty table stays valid after the call. Otherwise the
  // result points into table and lives only as long as its themes do.
  static const ThemeData kEmpty;
  if (table.themes.empty()) return kEmpty;
  if (index < 0 || static_cast<size_t>(index) >= table.themes.size()) return table.themes[0];
  return table.themes[static_cast<size_t>(index)];
}

ThemeColor ThemeColorOf(const std::string& text) {
  return ParseThemeColor(text).value_or(ThemeColor{});
}

ThemeColor ButtonColorAt(const ThemeData& theme, int position) {
  // The empty test also keeps the modulo below from dividing by zero.
  if (theme.buttoncolor.empty() || position < 0) return ThemeColor{};
  // With three colours, position 4 gives 4 % 3 = 1, the second colour.
  return ThemeColorOf(theme.buttoncolor[static_cast<size_t>(position) % theme.buttoncolor.size()]);
}

}  // namespace nf
