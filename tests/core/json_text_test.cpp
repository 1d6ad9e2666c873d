// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_form.h"

#include <gtest/gtest.h>

#include "core/config_system.h"
#include "core/sample_match.h"
#include "core/save_controller.h"

namespace nf {
namespace {

namespace json = platform::json;

// The reference text: the record's document tree as the JSON library writes it.
template <class T>
std::string Tree(const T& record) {
  // An indent of -1 gives compact text on one line, and false leaves letters outside ASCII as
  // UTF-8 instead of escapes. The replace handler writes U+FFFD for broken bytes, where the
  // library's default is to throw, which would end the broken UTF-8 test below.
  return json::Write(record).dump(-1, ' ', false, json::Json::error_handler_t::replace);
}

// Each side builds its own sample, so SampleMatch has to return equal records for equal arguments.
// The default records cover empty lists and texts.
TEST(JsonText, DirectWriterGivesTheTextOfTheDocumentTree) {
  EXPECT_EQ(json::ToText(*testing::SampleMatch(9, 300)), Tree(*testing::SampleMatch(9, 300)));
  EXPECT_EQ(json::ToText(GameState{}), Tree(GameState{}));
  EXPECT_EQ(json::ToText(ConfigSystem{}), Tree(ConfigSystem{}));

  GameStateSaves slot;
  slot.ver = "1.0.0";
  // A slot keeps each match as text, so JSON sits inside a JSON string and its quotes have to be
  // escaped once more.
  slot.gameStatesSaveList = {json::ToText(*testing::SampleMatch(2, 3)), "", "\"quoted\""};
  EXPECT_EQ(json::ToText(slot), Tree(slot));
}

// The game's own records, a match and a save slot holding matches, are read without the tree and
// come back as the tree reader reads them, byte for byte.
TEST(JsonText, TheDirectReaderReadsTheGamesRecordsItselfAsTheTreeReaderDoes) {
  // An ASSERT that fails leaves only this lambda, so the records checked after it still run.
  const auto check = [](const auto& record) {
    using T = std::decay_t<decltype(record)>;
    const std::string text = json::ToText(record);
    T direct{};
    // kRead shows that the direct reader handled the text itself. Without this line, a reader that
    // gave up would show only as a difference in the texts below.
    ASSERT_EQ(json::ReadDirectly(text, direct), json::DirectRead::kRead) << text.substr(0, 80);
    const auto tree = json::ReadTree<T>(text, nullptr);
    ASSERT_TRUE(tree);
    EXPECT_EQ(json::ToText(direct), json::ToText(*tree));
    EXPECT_EQ(json::ToText(direct), text);
  };
  check(*testing::SampleMatch(9, 300));
  check(*testing::SampleMatch(2, 0));
  check(ConfigSystem{});
  GameStateSaves slot;
  slot.ver = "1.1.0";
  slot.gameStatesSaveList = {json::ToText(*testing::SampleMatch(3, 5)), ""};
  check(slot);
}

TEST(JsonText, StringsAndNumbersTakeTheFormOfTheJsonLibrary) {
  const struct {
    const char* name;
    // A std::string built with a length keeps the zero byte; from a plain literal, "a\0b" would
    // end after the a.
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
    EXPECT_EQ(json::ToText(p), Tree(p)) << c.name;
  }
  const float floats[] = {0.0f, -1.0f, 1.5f, 0.1f, 1200.25f, 1e-7f, 3.4e38f, -0.0f};
  for (float f : floats) {
    DataGameScore s;
    s.rating = f;
    EXPECT_EQ(json::ToText(s), Tree(s)) << f;
  }
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  const int ints[] = {0, -1, 2147483647, -2147483647 - 1};
  for (int i : ints) {
    Cell cell{i, i};
    EXPECT_EQ(json::ToText(cell), Tree(cell)) << i;
  }
}

// A float is written in the shortest text that reads back as the same float, not as the double
// it widens to; both writers agree, and the value reads back exactly.
TEST(JsonText, FloatsTakeTheirShortestSinglePrecisionForm) {
  // Widened to double, 0.1f is about 0.10000000149, and the tree would print those digits; the
  // expected text is 0.1. Whole values keep a ".0".
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {-0.7f, "-0.7"},      {0.1f, "0.1"},  {1200.25f, "1200.25"}, {-1.0f, "-1.0"},
      {0.0f, "0.0"},        {3.3f, "3.3"},  {1e-7f, "1e-07"},      {16777216.0f, "16777216.0"},
      {3.4e38f, "3.4e+38"}, {-0.2f, "-0.2"}};
  for (const auto& c : cases) {
    Vector3 v;
    v.x = c.value;
    const std::string expected = std::string(R"({"x":)") + c.text + R"(,"y":0.0,"z":0.0})";
    EXPECT_EQ(json::ToText(v), expected) << c.text;
    EXPECT_EQ(Tree(v), expected) << c.text;
    const auto back = json::FromText<Vector3>(expected);
    ASSERT_TRUE(back) << c.text;
    // Exact equality is meant here: the shortest text must lead back to the very same float, not
    // to a near one.
    EXPECT_EQ(back->x, c.value) << c.text;
  }
}

TEST(JsonText, BrokenUtf8IsReplacedAsTheJsonFormReplacesIt) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // The number of marks is part of the rule. A letter cut short gives one mark for all its bytes,
  // as with E2 82, while bytes that cannot begin or continue a letter give one each, so the
  // surrogate's three bytes make three.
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
    const std::string text = json::ToText(p);
    EXPECT_EQ(text, Tree(p)) << c.name;
    auto back = json::FromText<DataPlayer>(text);
    ASSERT_TRUE(back) << c.name;
    // The original bytes are lost on writing: what is read back holds the marks in their place.
    EXPECT_EQ(back->playername, c.written) << c.name;
  }
}

}  // namespace
}  // namespace nf
