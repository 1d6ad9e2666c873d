// SPDX-License-Identifier: GPL-3.0-or-later
// The direct reader against the document-tree reader: on every text, valid, damaged or hostile,
// both give the same record or both give none, and stored reads log the same lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_form.h"
#include "platform/log.h"

namespace {

using platform::New;
using platform::Ref;
namespace json = platform::json;

enum class Mood : int { calm = 0, stormy = 3 };

struct Deck {
  int index = -1;
  int result = -1;
  NF_FIELDS(Deck, index, result);
};

// Name, rating and afloat start at values other than empty, zero and false, so a field a reader
// failed to fill differs from one it wrongly cleared.
struct Crew {
  std::string name = "nobody";
  float rating = 0.5f;
  double weight = 0.0;
  bool afloat = true;
  std::vector<int> ids;
  NF_FIELDS(Crew, name, rating, weight, afloat, ids);
};

// The fields cover numbers of several widths and signs, an enum, optionals, records by value and
// by Ref, and nested lists, so one text can lead both readers through many kinds of value.
struct Vessel {
  int count = 7;
  std::int64_t stamp = -1;
  std::uint32_t flags = 3;
  Mood mood = Mood::calm;
  std::optional<int> spare;
  std::optional<Deck> extra;
  Deck bow;  // by value
  Ref<Crew> crew = New<Crew>();
  std::vector<Deck> decks;
  std::vector<Ref<Crew>> boats;
  std::vector<std::vector<int>> grid;
  NF_FIELDS(Vessel, count, stamp, flags, mood, spare, extra, bow, crew, decks, boats, grid);
};

// The same outcome from both readers, from the network and from storage (with the same log).
void ExpectSame(std::string_view text, const std::string& label) {
  // Without a StoredRead the tree reader is strict, which is the counterpart of FromText. This
  // helper never says which outcome is right, only that the two readers agree.
  const auto tree = json::ReadTree<Vessel>(text, nullptr);
  const auto direct = json::FromText<Vessel>(text);
  // A failed ASSERT leaves only this helper, so the loops that call it go on to the next text. The
  // label is what identifies the failing one.
  ASSERT_EQ(direct.has_value(), tree.has_value()) << label;
  if (tree) {
    // Comparing the written form puts both records in the failure message as readable text.
    ASSERT_EQ(json::ToText(*direct), json::ToText(*tree)) << label;
  }

  std::optional<Vessel> stored_tree, stored_direct;
  std::string tree_log, direct_log;
  {
    // Each capture lives in its own block, so the lines of one reader cannot end up in the log of
    // the other.
    platform::LogCapture log;
    // The name must match the one given to FromStoredText below, or the two logs would differ in
    // their label alone.
    json::StoredRead stored("vessel");
    stored_tree = json::ReadTree<Vessel>(text, &stored);
    tree_log = log.Text();
  }
  {
    platform::LogCapture log;
    stored_direct = json::FromStoredText<Vessel>(text, "vessel");
    direct_log = log.Text();
  }
  ASSERT_EQ(stored_direct.has_value(), stored_tree.has_value()) << label << " (stored)";
  if (stored_tree) {
    ASSERT_EQ(json::ToText(*stored_direct), json::ToText(*stored_tree)) << label;
  }
  ASSERT_EQ(direct_log, tree_log) << label;
}

Vessel Sample() {
  Vessel v;
  v.count = -12;
  v.stamp = 1767000000123;
  // This is above the largest int, 2147483647, yet fits 32 unsigned bits, so reading it through a
  // signed int would show.
  v.flags = 4000000000u;
  v.mood = Mood::stormy;
  v.spare = 4;
  v.extra = Deck{5, 1};
  v.bow = Deck{9, 0};
  // Quotes, the backslash, tab and line break need escapes in JSON. The last byte, 0x7f, is a
  // control character that JSON allows unescaped.
  v.crew->name = "Ада \"Кит\" \\ tab\there\n\x7f";
  v.crew->rating = -0.7f;
  v.crew->weight = 1.25e-3;
  // The smallest int is written as a subtraction because 2147483648 by itself does not fit an int,
  // and the minus sign would apply only afterwards.
  v.crew->ids = {0, -1, 2147483647, -2147483647 - 1};
  v.decks = {Deck{1, 1}, Deck{2, -1}};
  auto boat = New<Crew>();
  boat->name = "😀";
  boat->afloat = false;
  v.boats = {boat, New<Crew>()};
  v.grid = {{}, {1, 2}, {3}};
  return v;
}

// Valid texts of our own and of other writers (spaces, escapes, other key orders, unknown keys).
std::vector<std::string> ValidTexts() {
  // Keys count in their unescaped form. In the last text the first key becomes players, which is
  // no field and is ignored, while the second becomes count and sets it to 5. Another text puts
  // 12345678901 into a float field, where the int range does not apply.
  return {
      json::ToText(Sample()),
      json::ToText(Vessel{}),
      "{}",
      " \r\n\t{ \"count\" : 3 , \"crew\" : { \"name\" : \"a\\u00e9\\ud83d\\ude00\\/\" } } \n",
      R"({"grid":[[1],[]],"unknown":{"deep":[1,2.5e3,-0,true,false,null,"x",{}]},"count":1})",
      R"({"crew":{"rating":3,"weight":-2},"spare":null,"extra":null,"mood":0,"boats":[{}]})",
      R"({"stamp":-9223372036854775808,"flags":0,"crew":{"weight":1E+2,"rating":12345678901}})",
      "{\"pl\\u0061yers\":1,\"c\\u006funt\":5}",
  };
}

TEST(DirectReader, ReadsValidTextItselfAndLikeTheTreeReader) {
  for (const auto& text : ValidTexts()) {
    Vessel out;
    // The result of FromText does not tell how the text was read, so this asks the direct reader
    // itself and expects it to finish the job.
    EXPECT_EQ(json::ReadDirectly(text, out), json::DirectRead::kRead) << text;
    ExpectSame(text, text);
  }
  // What we write reads back to the same text, byte for byte.
  const std::string ours = json::ToText(Sample());
  const auto back = json::FromText<Vessel>(ours);
  ASSERT_TRUE(back);
  EXPECT_EQ(json::ToText(*back), ours);
}

// Every cut, every byte dropped and every byte replaced by one that matters to the grammar.
TEST(DirectReader, AgreesWithTheTreeReaderOnEveryDamagedForm) {
  // Beside the punctuation come a raw control character, a lone continuation byte, a lead byte
  // without its tail, an encoded surrogate, a byte that never occurs in UTF-8 and a number too
  // large for a double. The zero byte is built by count, since a literal would end at it and give
  // an empty string.
  const std::string replacements[] = {"\"",
                                      "\\",
                                      "{",
                                      "}",
                                      "[",
                                      "]",
                                      ",",
                                      ":",
                                      "0",
                                      "-",
                                      "e",
                                      ".",
                                      "t",
                                      "n",
                                      " ",
                                      "x",
                                      std::string(1, '\0'),
                                      "\x1f",
                                      "\x80",
                                      "\xc3",
                                      "\xed\xa0\x80",
                                      "\xff",
                                      "9e999"};
  for (const auto& base : ValidTexts()) {
    // The index runs up to the size itself, so the last cut is the whole text.
    for (std::size_t i = 0; i <= base.size(); ++i) {
      // The view ends in the middle of a longer string with no terminator there, so a reader that
      // ignores the length would run on into the rest of the text.
      ExpectSame(std::string_view(base).substr(0, i), "cut at " + std::to_string(i));
      // There is no byte left to drop or replace at this index, and substr(i + 1) would throw
      // because it starts past the end.
      if (i == base.size()) break;
      ExpectSame(base.substr(0, i) + base.substr(i + 1), "byte dropped at " + std::to_string(i));
      for (const auto& r : replacements)
        ExpectSame(base.substr(0, i) + r + base.substr(i + 1),
                   "byte at " + std::to_string(i) + " replaced in " + base);
    }
  }
}

TEST(DirectReader, AgreesWithTheTreeReaderOnHostileText) {
  // Many numbers sit right at a limit: 2147483648 is one past an int, 4294967296 one past 32
  // unsigned bits, and 9223372036854775807 still fits the 64-bit stamp while the next one does
  // not. Repeated keys test whether a later value replaces or adds to an earlier one, and whether
  // an earlier fault still counts. The texts with a zero byte pass their length explicitly, as the
  // string would otherwise stop there.
  const std::string cases[] = {
      // numbers
      R"({"count":-0})",
      R"({"count":01})",
      R"({"count":1.})",
      R"({"count":.5})",
      R"({"count":+1})",
      R"({"count":1e})",
      R"({"count":1e400})",
      R"({"count":-1e400})",
      R"({"count":2147483648})",
      R"({"count":-2147483649})",
      R"({"count":1.0})",
      R"({"stamp":9223372036854775807})",
      R"({"stamp":9223372036854775808})",
      R"({"stamp":-9223372036854775809})",
      R"({"flags":-1})",
      R"({"flags":4294967296})",
      R"({"mood":18446744073709551615})",
      R"({"mood":18446744073709551616})",
      R"({"mood":-9223372036854775808})",
      R"({"crew":{"weight":1e-400}})",
      R"({"crew":{"weight":-0}})",
      R"({"crew":{"weight":18446744073709551616}})",
      R"({"crew":{"rating":1e39}})",
      R"({"crew":{"weight":null,"rating":null}})",
      R"({"unknown":1e400})",
      R"({"unknown":-})",
      R"({"count":NaN})",
      R"({"count":Infinity})",
      "{\"count\":" + std::string(400, '9') + "}",
      "{\"crew\":{\"weight\":" + std::string(400, '9') + "}}",
      "{\"crew\":{\"weight\":0." + std::string(5000, '1') + "}}",
      // strings
      R"({"crew":{"name":"\u0000"}})",
      R"({"crew":{"name":"\ud800"}})",
      R"({"crew":{"name":"\udc00"}})",
      R"({"crew":{"name":"\ud800\u0041"}})",
      R"({"crew":{"name":"\ud800\udbff"}})",
      R"({"crew":{"name":"\uD83D\uDE00"}})",
      R"({"crew":{"name":"\x"}})",
      R"({"crew":{"name":"\u12"}})",
      R"({"crew":{"name":"\u12G4"}})",
      "{\"crew\":{\"name\":\"\t\"}}",
      "{\"crew\":{\"name\":\"\x7f\"}}",
      "{\"crew\":{\"name\":\"\xc0\xaf\"}}",
      "{\"crew\":{\"name\":\"\xe0\x80\xaf\"}}",
      "{\"crew\":{\"name\":\"\xed\xa0\x80\"}}",
      "{\"crew\":{\"name\":\"\xf4\x90\x80\x80\"}}",
      "{\"crew\":{\"name\":\"\xf0\x9f\x98\"}}",
      "{\"crew\":{\"name\":\"\xc3\"}}",
      "{\"crew\":{\"na\xffme\":1}}",
      "{\"\xc3\xa9\":1}",
      // types
      R"({"count":"7"})",
      R"({"count":true})",
      R"({"crew":{"afloat":1}})",
      R"({"crew":{"afloat":"true"}})",
      R"({"crew":[]})",
      R"({"crew":null})",
      R"({"decks":{}})",
      R"({"decks":[1]})",
      R"({"decks":[{"index":"1"}]})",
      R"({"grid":[[1,"2"]]})",
      R"({"bow":[]})",
      R"({"spare":"x"})",
      R"({"extra":5})",
      R"({"boats":[null]})",
      R"({"count":"x","count":5})",
      R"({"count":5,"count":"x"})",
      R"({"count":1,"count":2})",
      R"({"bow":{"index":1},"bow":{"result":0}})",
      R"({"crew":{"name":"a"},"crew":{"ids":[1]}})",
      R"({"count":5,"c\u006funt":6})",
      // structure
      "\xef\xbb\xbf{\"count\":2}",
      "\xef\xbb{\"count\":2}",
      "\xef{}",
      "{\"count\":2}\xef\xbb\xbf",
      "{} ",
      "{}x",
      "{}{}",
      "{},",
      "[]",
      "null",
      "7",
      "\"x\"",
      "{",
      "}",
      "{\"count\"}",
      "{\"count\":}",
      "{\"count\":1,}",
      "{,}",
      "{\"a\":[1,]}",
      "{\"a\":[,1]}",
      "{\"a\" 1}",
      "{'count':1}",
      "{count:1}",
      "{\"count\":1 /* c */}",
      "// c\n{}",
      "{\"count\":tru}",
      "{\"count\":nul}",
      "{\"unknown\":falsey}",
      std::string("{\"count\":1}\0", 12),
      std::string("{\0}", 3),
      "\v{}",
      "\f{}",
      "{\"count\":1}\xa0",
  };
  for (const auto& text : cases) ExpectSame(text, text);
}

TEST(DirectReader, AgreesWithTheTreeReaderOnDeepAndHugeText) {
  // The object itself is one level, so depth - 1 arrays make up the rest: nest(2) gives
  // {"unknown":[]}.
  const auto nest = [](int depth) {
    return "{\"unknown\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  // The neighbouring depths 63 to 66 reveal readers whose counts differ by one; 100000 would
  // strain one that recurses without a limit.
  for (int depth : {2, 63, 64, 65, 66, 1000, 100000})
    ExpectSame(nest(depth), "depth " + std::to_string(depth));
  // A deep grid of known fields and a deep unknown object of objects.
  ExpectSame("{\"grid\":[[" + std::string(70, '[') + std::string(70, ']') + "]]}", "deep grid");
  std::string objects = "{\"unknown\":";
  for (int i = 0; i < 70; ++i) objects += "{\"a\":";
  // There is one closing brace more than the loop opened, for the outer object.
  objects += "1" + std::string(71, '}');
  ExpectSame(objects, "deep objects");
  // Brackets inside strings count for nothing.
  ExpectSame("{\"crew\":{\"name\":\"" + std::string(200, '[') + "\\\"" + "\"}}", "brackets");

  Vessel big;
  // The two-byte letter comes after 1048576 single-byte ones, so a long plain run has to hand over
  // correctly to a character of several bytes.
  big.crew->name = std::string(1 << 20, 'a') + "Я";
  big.crew->ids.assign(200000, 42);
  big.decks.assign(20000, Deck{3, 1});
  const std::string text = json::ToText(big);
  ExpectSame(text, "huge");
  // Half of the text leaves the outer object open, so the readers have to agree on a failure that
  // shows only after a long valid stretch.
  ExpectSame(text.substr(0, text.size() / 2), "huge, cut");
  // No field takes this string, so both readers have to get past all of it to find the closing
  // brace.
  ExpectSame("{\"unknown\":\"" + std::string(1 << 20, 'x') + "\"}", "huge unknown string");
}

}  // namespace
