// SPDX-License-Identifier: GPL-3.0-or-later
#include <set>

#include "text_test_support.h"

namespace nf {
namespace {

using testing::AllTextKeys;
using testing::HasCyrillic;
using testing::IsAscii;
using testing::LanguageTest;

using LocalizationTextTest = LanguageTest;

// Checks the text table in two ways: general rules run over the keys from AllTextKeys, and single
// accessors are compared with exact strings. The accessors take no language argument but follow
// the process-wide Localization::selectlang, so a test has to set it before it asks for a text. In
// does both steps and leaves the language set afterwards. The fixture puts Russian back after each
// test, so one test does not hand its language to the next.
TEST_F(LocalizationTextTest, EveryKeyHasBothLanguages) {
  std::set<std::string> names;
  for (const auto& key : AllTextKeys()) {
    // insert reports false in `second` when the name is already in the set, which shows a key that
    // occurs twice across the two included lists.
    EXPECT_TRUE(names.insert(key.name).second) << "key listed twice: " << key.name;
    const std::string russian = In(Localization::kRussian, key.text);
    const std::string english = In(Localization::kEnglish, key.text);
    EXPECT_FALSE(russian.empty()) << key.name;
    EXPECT_FALSE(english.empty()) << key.name;
    // This finds an entry whose translation was left as a copy. It also means that a text that is
    // the same in both languages cannot be a key of these lists.
    EXPECT_NE(russian, english) << key.name;
  }
}

// Russian texts are written in Cyrillic and English ones in Latin letters; only the keys whose
// English text deliberately borrows a Cyrillic look-alike letter may differ. This catches a pair
// written in the wrong order and a look-alike lost or added by retyping.
TEST_F(LocalizationTextTest, EachLanguageInItsOwnAlphabet) {
  const std::set<std::string> lookalikes = {"index14", "index55"};
  for (const auto& key : AllTextKeys()) {
    // One Cyrillic letter is enough, so Russian texts may also hold digits, signs and Latin
    // letters.
    EXPECT_TRUE(HasCyrillic(In(Localization::kRussian, key.text))) << key.name;
    const std::string english = In(Localization::kEnglish, key.text);
    // The comparison works both ways: a listed key must contain a non-ASCII byte, and the others
    // must contain none. A curly quote or a long dash in an English text therefore fails as well.
    // index101 has look-alikes too but returns a list, so it cannot be a TextKey and is checked in
    // the next test.
    EXPECT_EQ(IsAscii(english), !lookalikes.contains(key.name)) << key.name << ": " << english;
  }
}

TEST_F(LocalizationTextTest, LookAlikeLettersKeptByteForByte) {
  Localization::selectlang = Localization::kEnglish;
  // The bytes are spelled out because the letters look the same on screen: the Cyrillic one takes
  // two bytes, D0 9C, where a Latin M takes one, 4D.
  EXPECT_EQ(LocalizationText::index14(),
            "\xD0\x9C"
            "usic");  // Cyrillic capital Em
  EXPECT_EQ(LocalizationText::index55(),
            "\xD0\xA1"
            "omplain...");                    // Cyrillic capital Es
  EXPECT_EQ(LocalizationText::index101()[0],  // Cyrillic a, o, e, e
            "V\xD0\xB0n \xD0\xBEnd\xD0\xB5r\xD0\xB5n");
  Localization::selectlang = Localization::kRussian;
  EXPECT_EQ(LocalizationText::index14(), "Музычка");
  EXPECT_EQ(LocalizationText::index101()[0], "Полундра");
}

TEST_F(LocalizationTextTest, LanguageChangeAppliesToTheNextCall) {
  Localization::selectlang = Localization::kRussian;
  // The copy is taken before the switch. The accessor looks at the language when it is called, so
  // code that holds a text has to ask again after a change.
  const std::string kept = LocalizationText::index39();
  Localization::selectlang = Localization::kEnglish;
  EXPECT_EQ(LocalizationText::index39(), "Your turn");
  EXPECT_EQ(kept, "Ваш ход") << "a text already taken stays in its language";
  // Index 17 is the last of the 18 entries.
  EXPECT_EQ(LocalizationText::index102()[17], "Star Marshal");
}

// Values below 0 read as 0 and values above 1 read as 1. This differs from ChooseLanguageAtStart,
// which turns a stored index that is too high into Russian.
TEST_F(LocalizationTextTest, OutOfRangeLanguageReadsAsTheNearestOne) {
  const struct {
    int selectlang;
    const char* expected;
  } cases[] = {{-1, "Отмена"}, {0, "Отмена"}, {1, "Cancel"}, {2, "Cancel"}, {1000, "Cancel"}};
  for (const auto& c : cases) {
    Localization::selectlang = c.selectlang;
    EXPECT_EQ(LocalizationText::index1(), c.expected) << "selectlang " << c.selectlang;
    EXPECT_EQ(Localization::localization(TextPair{"ру", "en"}), c.selectlang <= 0 ? "ру" : "en");
  }
}

TEST_F(LocalizationTextTest, ColumnLettersAreTenPerLanguage) {
  // Characters are counted here, not bytes: ten Cyrillic letters take twenty bytes in UTF-8, so
  // size() would not give 10.
  EXPECT_EQ(testing::Utf8Length(In(Localization::kRussian, &LocalizationText::index20_0)), 10u);
  EXPECT_EQ(In(Localization::kEnglish, &LocalizationText::index20_0), "ABCDEFGHIJ");
}

TEST_F(LocalizationTextTest, VersionMessageJoinsItsPiecesWithoutAddedSpaces) {
  Localization::selectlang = Localization::kRussian;
  EXPECT_EQ(LocalizationText::index42("1.4.2"),
            "Эта 1.4.2 версия не поддерживается! Обновите приложение.");
  Localization::selectlang = Localization::kEnglish;
  EXPECT_EQ(LocalizationText::index42("1.4.2"),
            "This 1.4.2 version is not supported! Update the app.");
  // The spaces belong to the fixed pieces around the version, so an empty version leaves two of
  // them side by side.
  EXPECT_EQ(LocalizationText::index42(""), "This  version is not supported! Update the app.");
}

// Kinds 0 to 6 have names, and those just outside, -1 and 7, give an empty string. Kinds 4 and 5
// are the ones whose names differ between the languages.
TEST_F(LocalizationTextTest, StrikeNames) {
  const struct {
    int index;
    const char* russian;
    const char* english;
  } cases[] = {{0, "1x1", "1x1"},
               {1, "2x2", "2x2"},
               {2, "3x3", "3x3"},
               {3, "4x4", "4x4"},
               {4, "Горизонт", "Horizon"},
               {5, "Вертикаль", "Vertical"},
               {6, "x7", "x7"},
               {7, "", ""},
               {-1, "", ""}};
  for (const auto& c : cases) {
    Localization::selectlang = Localization::kRussian;
    EXPECT_EQ(LocalizationText::index90(c.index), c.russian) << "kind " << c.index;
    Localization::selectlang = Localization::kEnglish;
    EXPECT_EQ(LocalizationText::index90(c.index), c.english) << "kind " << c.index;
  }
}

TEST_F(LocalizationTextTest, ListsHaveTheirLengthsAndNoEmptyEntries) {
  const struct {
    const char* name;
    std::vector<std::string> (*list)();
    std::size_t size;
  } cases[] = {{"index100", &LocalizationText::index100, 20},
               {"index101", &LocalizationText::index101, 20},
               {"index102", &LocalizationText::index102, 18}};
  for (const auto& c : cases) {
    for (int language : {Localization::kRussian, Localization::kEnglish}) {
      Localization::selectlang = language;
      // The list is built for the language set at this moment, so the call has to follow the
      // assignment above.
      const auto list = c.list();
      // A wrong length ends the whole test here, so the remaining lists and languages are then not
      // checked. Other tests rely on these lengths when they index entries such as 17 directly.
      ASSERT_EQ(list.size(), c.size) << c.name << " language " << language;
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_FALSE(list[i].empty()) << c.name << "[" << i << "] language " << language;
      }
    }
  }
}

TEST_F(LocalizationTextTest, ListsFollowTheLanguage) {
  Localization::selectlang = Localization::kRussian;
  // Both Russian lists are taken before the switch, and they stay Russian while the English ones
  // are fetched for comparison.
  const auto chatRu = LocalizationText::index100();
  const auto ranksRu = LocalizationText::index102();
  Localization::selectlang = Localization::kEnglish;
  const auto chatEn = LocalizationText::index100();
  const auto ranksEn = LocalizationText::index102();
  // The ten faces are shared; the ten phrases are translated.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(chatRu[i], chatEn[i]) << "phrase " << i;
  for (std::size_t i = 10; i < 20; ++i) EXPECT_NE(chatRu[i], chatEn[i]) << "phrase " << i;
  EXPECT_EQ(chatRu[0], ":)");
  EXPECT_EQ(chatRu[12], "Привет!");
  EXPECT_EQ(chatEn[12], "Hello!");
  EXPECT_EQ(ranksRu.front(), "Матрос");
  EXPECT_EQ(ranksEn.front(), "Seaman 2nd");
  EXPECT_EQ(ranksRu.back(), "Звёздный Маршал");
  EXPECT_EQ(ranksEn[10], "Lieutenant-Commander");
}

// `resultat` picks the label, and `alt` matters for 5 alone: 1 gives DESTROYED and 0 gives LEFT.
// The value 3 has no label of its own and reads like the out-of-range values -1 and 42.
TEST_F(LocalizationTextTest, ResultLabels) {
  const struct {
    int resultat, alt;
    const char* russian;
    const char* english;
  } cases[] = {
      {0, 1, "ПОБЕДА", "WIN"},
      {1, 1, "ПРОИГРЫШ", "LOSE"},
      {2, 0, "НИЧЬЯ", "DRAW"},
      {4, 1, "В ИГРЕ", "ON PLAY"},
      {5, 1, "РАЗБИТ", "DESTROYED"},
      {5, 0, "ПОКИНУЛ", "LEFT"},
      {-1, 1, "Бой окончен", "Battle is over"},
      {3, 1, "Бой окончен", "Battle is over"},
      {3, 0, "Бой окончен", "Battle is over"},
      {42, 1, "Бой окончен", "Battle is over"},
      // Only an out player's label depends on the connection.
      {0, 0, "ПОБЕДА", "WIN"},
      {4, 0, "В ИГРЕ", "ON PLAY"},
  };
  for (const auto& c : cases) {
    Localization::selectlang = Localization::kRussian;
    EXPECT_EQ(LocalizationText::ResultLabel(c.resultat, c.alt), c.russian)
        << "resultat " << c.resultat << " alt " << c.alt;
    Localization::selectlang = Localization::kEnglish;
    EXPECT_EQ(LocalizationText::ResultLabel(c.resultat, c.alt), c.english)
        << "resultat " << c.resultat << " alt " << c.alt;
  }
}

// Level 1 is the one special case. The levels around it, -1 included, give the other name, so a
// bad level still yields a text.
TEST_F(LocalizationTextTest, WeaponNames) {
  const struct {
    int level;
    const char* russian;
    const char* english;
  } cases[] = {{0, "Расширенное", "Advanced"},
               {1, "Классика", "Classic"},
               {2, "Расширенное", "Advanced"},
               {-1, "Расширенное", "Advanced"}};
  for (const auto& c : cases) {
    Localization::selectlang = Localization::kRussian;
    EXPECT_EQ(LocalizationText::GetWeaponName(c.level), c.russian) << "level " << c.level;
    Localization::selectlang = Localization::kEnglish;
    EXPECT_EQ(LocalizationText::GetWeaponName(c.level), c.english) << "level " << c.level;
  }
}

}  // namespace
}  // namespace nf
