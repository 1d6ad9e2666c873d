// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/log.h"

namespace {

using platform::New;
using platform::Ref;
namespace json = platform::json;

struct Leaf {
  int index = -1;
  int result = -1;
  NF_FIELDS(Leaf, index, result);
};

struct Inner {
  std::string name;
  float rating = 0.0f;
  std::vector<int> ids;
  NF_FIELDS(Inner, name, rating, ids);
};

// The creation values 7 and true differ from zero and false, so a test can tell a field left alone
// from one that was cleared. The inner record exists from the start, so tests use it without a
// null check.
struct Outer {
  int count = 7;
  bool flag = true;
  Ref<Inner> inner = New<Inner>();
  std::vector<Leaf> leaves;
  std::vector<Ref<Inner>> shared;
  NF_FIELDS(Outer, count, flag, inner, leaves, shared);
};

TEST(JsonForm, WritesKeysInDeclaredOrderWithNestedRecordsInFull) {
  Outer o;
  o.leaves.push_back(Leaf{3, 0});
  // Nothing is left out for being at its creation value: the count of 7 and the empty lists are
  // written too, and a whole float keeps its fraction as 0.0.
  EXPECT_EQ(json::ToText(o), R"({"count":7,"flag":true,"inner":{"name":"","rating":0.0,"ids":[]},)"
                             R"("leaves":[{"index":3,"result":0}],"shared":[]})");
}

TEST(JsonForm, RoundTripsAndSharesNothingWithTheOriginal) {
  Outer o;
  o.count = 3;
  o.inner->name = "Ада";
  o.inner->ids = {4, 5};
  // The inner record is reachable twice here, directly and through the list, so its contents are
  // written out in both places.
  o.shared = {New<Inner>(), o.inner};
  o.leaves = {Leaf{1, 1}, Leaf{99, -1}};
  auto back = json::FromText<Outer>(json::ToText(o));
  ASSERT_TRUE(back);
  // This holds although the next line finds different pointers, so equality compares what the
  // records contain and not their addresses.
  EXPECT_EQ(*back, o);
  EXPECT_NE(back->inner.get(), o.inner.get());
  auto copy = json::DeepCopy(o);
  EXPECT_EQ(copy, o);
  // Were the Ref itself copied, this write would show up in the original as well.
  copy.inner->name = "Bo";
  EXPECT_EQ(o.inner->name, "Ада");
}

TEST(JsonForm, MissingKeysKeepCreationValuesAndUnknownKeysAreIgnored) {
  auto back = json::FromText<Outer>(R"({"flag":false,"surprise":[1,2],"inner":{"ids":[9]}})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->count, 7);
  EXPECT_FALSE(back->flag);
  ASSERT_TRUE(back->inner);
  // The nested record is given only in part: ids comes from the text, while name, checked next,
  // keeps its creation value.
  EXPECT_EQ(back->inner->ids, std::vector<int>{9});
  EXPECT_EQ(back->inner->name, "");
}

TEST(JsonForm, IntegersAreTakenWhereAFloatIsDeclared) {
  auto back = json::FromText<Inner>(R"({"rating":3})");
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->rating, 3.0f);
}

// A float that is not a number is written as null and comes back as its creation value, the rest
// of the record intact.
TEST(JsonForm, AFloatThatIsNotANumberDoesNotLoseItsRecord) {
  // JSON has no way to write either of these as a number.
  for (float odd :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Inner inner;
    inner.name = "Erasery";
    inner.rating = odd;
    inner.ids = {4, 2};
    const std::string text = json::ToText(inner);
    EXPECT_NE(text.find("\"rating\":null"), std::string::npos) << text;
    auto back = json::FromText<Inner>(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->name, "Erasery");
    // Zero is the creation value of rating, so an infinity is not restored; only the rest of the
    // record is.
    EXPECT_EQ(back->rating, 0.0f);
    EXPECT_EQ(back->ids, (std::vector<int>{4, 2}));
  }
}

TEST(JsonForm, RefusesEmptyMalformedWrongTypedAndTooDeepText) {
  // Apart from the texts that are no object at all, each case has a single fault. One wrong value
  // inside the second leaf is enough to refuse everything, including the good leaf before it.
  const char* cases[] = {
      "",
      "   ",
      "{",
      "[]",
      "null",
      R"({"count":"7"})",
      R"({"count":1.5})",
      R"({"count":99999999999})",
      R"({"flag":1})",
      R"({"inner":{"name":5}})",
      R"({"leaves":[{"index":1},{"result":"x"}]})",
      R"({"leaves":{}})",
  };
  for (const char* text : cases) EXPECT_FALSE(json::FromText<Outer>(text)) << text;
  // The brackets balance and the key is unknown, so nothing but the depth, 101 levels with the
  // outer object, can cause the refusal. Ignored content is therefore measured too.
  std::string deep = R"({"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_FALSE(json::FromText<Outer>(deep));
  EXPECT_FALSE(json::FromStored<Outer>(std::optional<std::string>{}));
}

// Stored text keeps what it can: a value of the wrong type costs only its own field, which keeps
// its creation value, and the log names it. The same text from the network is refused whole.
TEST(JsonForm, StoredTextLosesOnlyTheFieldOfTheWrongType) {
  const std::string good =
      R"({"count":3,"flag":false,"inner":{"name":"a","rating":2.5,"ids":[4]},)"
      R"("leaves":[{"index":1,"result":0},{"index":2,"result":1}],"shared":[{"name":"s"}]})";
  // Each row swaps one piece of the good text for a damaged one. The logged name is the dotted
  // path to the field, without a position for list items: a fault in the second leaf is logged as
  // leaves.result.
  const struct {
    const char* name;
    std::string from, to;
    const char* logged;
    std::function<void(const Outer&)> expect;
  } cases[] = {
      {"a top-level integer as text", R"("count":3)", R"("count":"3")", "count",
       [](const Outer& o) {
         EXPECT_EQ(o.count, 7);
         EXPECT_FALSE(o.flag);
         EXPECT_EQ(o.inner->name, "a");
       }},
      {"an integer past an int", R"("count":3)", R"("count":99999999999)", "count",
       [](const Outer& o) { EXPECT_EQ(o.count, 7); }},
      {"a field of a nested record", R"("name":"a")", R"("name":5)", "inner.name",
       [](const Outer& o) {
         EXPECT_EQ(o.inner->name, "");
         EXPECT_EQ(o.inner->rating, 2.5f);
         EXPECT_EQ(o.inner->ids, (std::vector<int>{4}));
         EXPECT_EQ(o.count, 3);
       }},
      {"a field of a record in a list", R"("index":2,"result":1)", R"("index":2,"result":"x")",
       "leaves.result",
       [](const Outer& o) {
         ASSERT_EQ(o.leaves.size(), 2u);
         EXPECT_EQ(o.leaves[1].index, 2);
         // Only result falls back to -1. The index beside it and the leaf before it keep what the
         // text gave them.
         EXPECT_EQ(o.leaves[1].result, -1);
         EXPECT_EQ(o.leaves[0].result, 0);
       }},
      {"a list that is no list", R"("ids":[4])", R"("ids":{"a":4})", "inner.ids",
       [](const Outer& o) {
         EXPECT_TRUE(o.inner->ids.empty());
         EXPECT_EQ(o.inner->name, "a");
       }},
      {"a list with an item of the wrong type", R"("ids":[4])", R"("ids":[4,"5"])", "inner.ids",
       [](const Outer& o) { EXPECT_TRUE(o.inner->ids.empty()); }},
      {"a nested record that is no record", R"({"name":"s"})", "7", "shared",
       [](const Outer& o) {
         // A list counts as one field, so a single bad item costs all of it. In the row before,
         // the good 4 of [4,"5"] is lost in the same way.
         EXPECT_TRUE(o.shared.empty());
         EXPECT_EQ(o.leaves.size(), 2u);
       }},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const auto at = text.find(c.from);
    // A piece that no longer occurs in the good text would make replace throw, so a stale row
    // stops here with its name.
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    // The network read comes before the capture starts, so the log checked below holds only what
    // the stored read wrote.
    EXPECT_FALSE(json::FromText<Outer>(text)) << c.name << ": the network form fails whole";
    platform::LogCapture log;
    const auto stored = json::FromStoredText<Outer>(text, "outer");
    ASSERT_TRUE(stored) << c.name;
    c.expect(*stored);
    // The label in front and the space behind pin the whole path, so "count" cannot match as part
    // of a longer name.
    EXPECT_TRUE(log.Contains(std::string("outer: ") + c.logged + " ")) << c.name << "\n"
                                                                       << log.Text();
  }
  // What is no record at all stays unread.
  for (const char* text : {"", "{", "[]", "7", "null"})
    EXPECT_FALSE(json::FromStoredText<Outer>(text, "outer")) << text;
}

TEST(JsonForm, DepthIgnoresBracketsInsideStrings) {
  // The escaped quote does not end the string, so the brackets after it still count as text and
  // the real depth is 1.
  EXPECT_TRUE(json::DepthWithin(R"({"a":"[[[[[[\"[[[["})", 2));
  EXPECT_FALSE(json::DepthWithin("[[[", 2));
}

}  // namespace

namespace {

TEST(JsonForm, TextCutInsideACharacterIsWrittenWithAReplacementCharacter) {
  Inner i;
  i.name = std::string("Игрок").substr(0, 3);  // "И" and half of "г"
  const std::string text = platform::json::ToText(i);
  const auto back = platform::json::FromText<Inner>(text);
  ASSERT_TRUE(back.has_value()) << text;
  // The first character takes two bytes and the third byte is a lone lead byte. It becomes one
  // U+FFFD, which is EF BF BD in UTF-8, so the text stays readable.
  EXPECT_EQ(back->name, "И\xEF\xBF\xBD");
}

}  // namespace
