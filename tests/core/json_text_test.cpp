#include "core/json_text.h"

#include <gtest/gtest.h>

#include "core/config_system.h"
#include "core/sample_match.h"
#include "core/save_controller.h"

namespace nf {
namespace {

namespace json = platform::json;

TEST(JsonText, WritesTheSameTextAsTheJsonForm) {
  EXPECT_EQ(jsontext::ToText(*testing::SampleMatch(9, 300)),
            json::ToText(*testing::SampleMatch(9, 300)));
  EXPECT_EQ(jsontext::ToText(GameState{}), json::ToText(GameState{}));
  EXPECT_EQ(jsontext::ToText(ConfigSystem{}), json::ToText(ConfigSystem{}));

  GameStateSaves slot;
  slot.ver = "1.0.0";
  slot.gameStatesSaveList = {json::ToText(*testing::SampleMatch(2, 3)), "", "\"quoted\""};
  EXPECT_EQ(jsontext::ToText(slot), json::ToText(slot));
}

TEST(JsonText, StringsAndNumbersTakeTheFormOfTheJsonLibrary) {
  const struct {
    const char* name;
    std::string text;
  } strings[] = {
      {"plain", "Bob"},
      {"cyrillic and symbols", "Игрок №1 ✓ 🚢"},
      {"quotes and backslashes", R"(a"b\c/d)"},
      {"control characters", std::string("\b\f\n\r\t\x01\x1f\x7f", 8)},
      {"a zero byte", std::string("a\0b", 3)},
  };
  for (const auto& c : strings) {
    DataPlayer p;
    p.playername = c.text;
    EXPECT_EQ(jsontext::ToText(p), json::ToText(p)) << c.name;
  }
  const float floats[] = {0.0f, -1.0f, 1.5f, 0.1f, 1200.25f, 1e-7f, 3.4e38f, -0.0f};
  for (float f : floats) {
    DataGameScore s;
    s.rating = f;
    EXPECT_EQ(jsontext::ToText(s), json::ToText(s)) << f;
  }
  const int ints[] = {0, -1, 2147483647, -2147483647 - 1};
  for (int i : ints) {
    Cell cell{i, i};
    EXPECT_EQ(jsontext::ToText(cell), json::ToText(cell)) << i;
  }
}

TEST(JsonText, BrokenUtf8IsReplacedAsTheJsonFormReplacesIt) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    std::string text;
    std::string written;
  } cases[] = {
      {"a lone continuation byte", "a\x80z", "a" + r + "z"},
      {"a cut two-byte letter", "\xD0", r},
      {"a cut three-byte letter before a letter", "\xE2\x82z", r + "z"},
      {"a cut four-byte letter", "\xF0\x9F\x9A", r},
      {"an overlong slash", "\xC0\xAF", r + r},
      {"a surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"bytes that start nothing", "\xFF\xFE", r + r},
  };
  for (const auto& c : cases) {
    DataPlayer p;
    p.playername = c.text;
    const std::string text = jsontext::ToText(p);
    EXPECT_EQ(text, json::ToText(p)) << c.name;
    auto back = json::FromText<DataPlayer>(text);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->playername, c.written) << c.name;
  }
}

}  // namespace
}  // namespace nf
