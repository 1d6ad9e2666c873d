// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/language_choice.h"

#include <gtest/gtest.h>

namespace nf {
namespace {

// Checks how the language is settled at program start and by the user's answer, and which locale
// names count as Russian. On a first start the device decides and the stored index is ignored;
// later the stored index decides, and one outside 0 to 1 falls back to 0. In the expected values
// the third entry is startselectlang and the fourth is saveconfig, which at start is true when the
// flag or the index had to change.
TEST(LanguageChoice, AtStart) {
  const struct {
    const char* name;
    bool startselectlang;
    int systemlanguage;
    bool deviceIsRussian;
    LanguageChoice expected;
  } cases[] = {
      {"first start, Russian device", true, 0, true, {0, 0, false, true}},
      {"first start, other device", true, 0, false, {1, 1, false, true}},
      {"first start ignores a stored index", true, 1, true, {0, 0, false, true}},
      {"later start keeps English on a Russian device", false, 1, true, {1, 1, false, false}},
      {"later start keeps Russian on another device", false, 0, false, {0, 0, false, false}},
      {"stored index too high acts as Russian", false, 7, false, {0, 0, false, true}},
      {"stored index negative acts as Russian", false, -1, false, {0, 0, false, true}},
  };
  for (const auto& c : cases) {
    const LanguageChoice got =
        ChooseLanguageAtStart(c.startselectlang, c.systemlanguage, c.deviceIsRussian);
    EXPECT_EQ(got.selectlang, c.expected.selectlang) << c.name;
    EXPECT_EQ(got.systemlanguage, c.expected.systemlanguage) << c.name;
    EXPECT_EQ(got.startselectlang, c.expected.startselectlang) << c.name;
    EXPECT_EQ(got.saveconfig, c.expected.saveconfig) << c.name;
  }
}

// An answer above the range acts as 1 here, while a stored index of 7 acts as 0 at start. The
// start flag comes back as it was passed in.
TEST(LanguageChoice, ByUserAnswer) {
  const struct {
    bool startselectlang;
    int answer;
    LanguageChoice expected;
  } cases[] = {
      {false, 0, {0, 0, false, true}},
      {false, 1, {1, 1, false, true}},
      {true, 1, {1, 1, true, true}},  // the first-start flag is not the dialog's business
      {false, 5, {1, 1, false, true}},
  };
  for (const auto& c : cases) {
    const LanguageChoice got = ChooseLanguageByUser(c.startselectlang, c.answer);
    EXPECT_EQ(got.selectlang, c.expected.selectlang) << "answer " << c.answer;
    EXPECT_EQ(got.systemlanguage, c.expected.systemlanguage) << "answer " << c.answer;
    EXPECT_EQ(got.startselectlang, c.expected.startselectlang) << "answer " << c.answer;
    EXPECT_TRUE(got.saveconfig) << "answer " << c.answer;
  }
}

// The language part decides, not the country: "ru_UA" is Russian and "uk_UA" is not. Case does not
// matter, and "ru" must be followed by the end or a separator, which is why "run" fails.
TEST(LanguageChoice, RussianLocaleNames) {
  const struct {
    const char* locale;
    bool russian;
  } cases[] = {{"ru", true},          {"RU", true},       {"ru_RU", true},  {"ru-RU", true},
               {"ru_UA.UTF-8", true}, {"ru@latin", true}, {"en_US", false}, {"uk_UA", false},
               {"run", false},        {"r", false},       {"", false},      {"C", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsRussianLocale(c.locale), c.russian) << "'" << c.locale << "'";
  }
}

}  // namespace
}  // namespace nf
