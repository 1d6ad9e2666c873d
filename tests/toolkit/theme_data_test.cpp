// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/theme_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace nf {
namespace {

// Checks how theme colours are parsed, how a JSON table of themes is accepted or refused, and how
// themes and button colours are picked by index. Three tests start from kGood, a table with one
// complete theme: they read it whole, extend it, or damage one spot and expect a failure. The last
// test loads the table from the assets directory instead, so its result depends on the files
// there.
const char* kGood = R"({"themes":[{
  "name":"day","bgimage":"a","subbgimage":"b","buttonimage":"c","arrowimage":"d",
  "fastmessageimage":"e","typedwordimage":"f","chatimage":"g","dropimage":"h","inputimage":"i",
  "fieldtile":"j","buttoncolor":["#FF0000","#00FF0080"],"bgcolor":"#102030FF"}]})";

TEST(ThemeData, ParsesColoursOfSixAndEightDigits) {
  // Six digits give alpha 1; a fourth pair sets it, so 80 in hex is 128 and becomes 128 / 255.
  // Letter case does not matter. In the failing rows the colour is a filler and is not compared.
  const struct {
    const char* text;
    bool ok;
    ThemeColor color;
  } cases[] = {{"#FF0000", true, {1, 0, 0, 1}},
               {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
               {"#000000FF", true, {0, 0, 0, 1}},
               {"FF0000", false, {}},
               {"#FF00", false, {}},
               {"#GG0000", false, {}},
               {"#FF0000F", false, {}},
               {"", false, {}}};
  for (const auto& c : cases) {
    const auto color = ParseThemeColor(c.text);
    EXPECT_EQ(color.has_value(), c.ok) << c.text;
    if (c.ok && color) {
      EXPECT_EQ(*color, c.color) << c.text;
    }
  }
}

TEST(ThemeData, ReadsATableAndTakesButtonColoursInTurn) {
  std::string error;
  const auto table = ReadThemeTable(kGood, &error);
  ASSERT_TRUE(table) << error;
  const ThemeData& day = table->themes[0];
  EXPECT_EQ(ThemeColorOf(day.bgcolor), (ThemeColor{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
  EXPECT_EQ(ButtonColorAt(day, 0), (ThemeColor{1, 0, 0, 1}));
  EXPECT_EQ(ButtonColorAt(day, 1), (ThemeColor{0, 1, 0, 128 / 255.0f}));
  EXPECT_EQ(ButtonColorAt(day, 2), (ThemeColor{1, 0, 0, 1}));  // wraps to the first
  EXPECT_EQ(ThemePictureNames(day).size(), 10u);
}

TEST(ThemeData, RejectsIncompleteOrDamagedTablesWithAReason) {
  const struct {
    const char* what;
    std::string from, to;
    const char* reason;
  } cases[] = {
      {"missing picture", R"("chatimage":"g",)", "", "chatimage"},
      {"bad colour", R"("bgcolor":"#102030FF")", R"("bgcolor":"blue")", "bgcolor"},
      {"no button colour", R"(["#FF0000","#00FF0080"])", "[]", "buttoncolor"},
      {"bad button colour", R"("#00FF0080")", R"("#00FF00800")", "buttoncolor"},
      {"wrong type", R"("name":"day")", R"("name":7)", "not readable"},
  };
  for (const auto& c : cases) {
    std::string text = kGood;
    // The from text must occur in kGood exactly as written: if find returns npos, replace throws.
    // Rewording kGood therefore means updating these rows too.
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::string error;
    EXPECT_FALSE(ReadThemeTable(text, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  // A table without themes is refused, so one that was read can be indexed at 0.
  EXPECT_FALSE(ReadThemeTable(R"({"themes":[]})"));
  EXPECT_FALSE(ReadThemeTable("not json"));
  EXPECT_FALSE(ReadThemeTable(""));
}

TEST(ThemeData, AStoredIndexOutsideTheTableFallsBackToTheFirstTheme) {
  auto table = ReadThemeTable(kGood);
  ASSERT_TRUE(table);
  // With two entries, 2 is the first index past the end.
  table->themes.push_back(table->themes[0]);
  table->themes[1].name = "second";
  EXPECT_EQ(ThemeAt(*table, 1).name, "second");
  for (int index : {-1, 2, 1000}) EXPECT_EQ(ThemeAt(*table, index).name, "day") << index;
  // With no first theme to fall back to, the result is a theme with an empty name.
  EXPECT_EQ(ThemeAt(ThemeTable{}, 0).name, "");
}

// The table the game ships: three complete themes at least, each picture it names present in
// the assets and each theme visibly its own.
TEST(ThemeData, ShippedTableIsCompleteAndItsPicturesExist) {
  const std::filesystem::path assets = NF_ASSETS_DIR;
  std::string error;
  const auto table = LoadThemeTable(assets / "themes.json", &error);
  ASSERT_TRUE(table) << error;
  ASSERT_GE(table->themes.size(), 3u);
  std::set<std::string> names, backgrounds;
  for (const auto& theme : table->themes) {
    names.insert(theme.name);
    // Themes may share a picture or a colour, but not the pair of both.
    backgrounds.insert(theme.bgimage + theme.bgcolor);
    for (const auto& picture : ThemePictureNames(theme)) {
      EXPECT_TRUE(std::filesystem::exists(assets / (picture + ".svg")))
          << theme.name << ": " << picture;
    }
  }
  // The set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(names.size(), table->themes.size());
  EXPECT_EQ(backgrounds.size(), table->themes.size());
  EXPECT_FALSE(LoadThemeTable(assets / "no_such_table.json", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace nf
