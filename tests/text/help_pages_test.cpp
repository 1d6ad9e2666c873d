// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <vector>

#include "text_test_support.h"

namespace nf {
namespace {

using testing::HelpPageKeys;
using testing::LanguageTest;

// The pieces of `page` between the separators, empty ones included.
std::vector<std::string> Split(const std::string& page, const std::string& separator) {
  // The piece after the last separator is pushed before the return, so the result has at least one
  // element, even for an empty page. A page that ends with the separator yields a final empty
  // piece. The separator must not be empty: an empty one is found at `start` itself, `start` would
  // not move, and the loop would not end.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = page.find(separator, start);
    // On the last round `end` is npos and `end - start` is a huge count, which substr cuts down to
    // the rest of the page. `start` may equal the page size, which substr accepts and answers with
    // an empty string.
    parts.push_back(page.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

// A step is a line that opens with "- ". A dash inside a sentence does not count, as in the
// index206 title with its " - " in the middle.
std::size_t CountSteps(const std::string& page) {
  const auto lines = Split(page, "\n");
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("- "); }));
}

// One hit is enough, and an empty word list gives false. The search is by bytes and
// case-sensitive, so callers list stems and, where needed, both the capital and the small form.
bool Mentions(const std::string& page, const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return page.find(word) != std::string::npos; });
}

using HelpPagesTest = LanguageTest;

// Splitting on "\n\n" exposes wrong spacing: three line breaks in a row leave a piece that starts
// with "\n", and four leave an empty piece between two good ones.
TEST_F(HelpPagesTest, PagesAreWellFormedParagraphs) {
  for (const auto& key : HelpPageKeys()) {
    for (int language : {Localization::kRussian, Localization::kEnglish}) {
      const std::string page = In(language, key.text);
      const auto paragraphs = Split(page, "\n\n");
      // An empty page splits into one empty piece, so it fails here and again in the loop below.
      EXPECT_GE(paragraphs.size(), 2u) << key.name << " language " << language;
      for (const auto& paragraph : paragraphs) {
        EXPECT_FALSE(paragraph.empty()) << key.name << " has an empty paragraph";
        EXPECT_FALSE(paragraph.starts_with("\n") || paragraph.ends_with("\n"))
            << key.name << ": paragraphs are separated by exactly one blank line";
        EXPECT_FALSE(paragraph.starts_with(" ") || paragraph.ends_with(" ")) << key.name;
      }
      // This covers the inside of the paragraphs too, while the check above looks at their first
      // and last characters.
      EXPECT_EQ(page.find("  "), std::string::npos) << key.name << " has a double space";
    }
  }
}

// The pages describe this naval battle; none may carry over the words of a word game.
TEST_F(HelpPagesTest, PagesTalkAboutTheNavalBattle) {
  // The leading space limits the small forms to the start of a word. Without it "word" would be
  // found in "password", which index205 must contain, and "слов" would be found in "условия".
  const std::vector<std::string> wordGame = {" слов", "Слов", "словар",    "буквы",
                                             " word", "Word", "dictionary"};
  for (const auto& key : HelpPageKeys()) {
    for (int language : {Localization::kRussian, Localization::kEnglish}) {
      EXPECT_FALSE(Mentions(In(language, key.text), wordGame))
          << key.name << " language " << language;
    }
  }
  const struct {
    std::string (*page)();
    std::vector<std::string> russian, english;
  } subjects[] = {
      {&LocalizationText::index200, {"флот", "корабл"}, {"fleet", "ships"}},
      {&LocalizationText::index201, {"монет", "2x2", "x7"}, {"coins", "2x2", "x7"}},
      {&LocalizationText::index202, {"секунд", "звани"}, {"seconds", "ranks"}},
      {&LocalizationText::index203, {"Робот", "Стёрыш"}, {"robot", "Erasery"}},
      {&LocalizationText::index204, {"почт", "регистрац"}, {"e-mail", "registration"}},
      {&LocalizationText::index205, {"новый пароль"}, {"new password"}},
      {&LocalizationText::index206, {"друз", "лайк", "кабинет"}, {"friend", "like", "cabinet"}},
      {&LocalizationText::index207, {"выстрел"}, {"shot"}},
  };
  for (const auto& s : subjects) {
    const std::string russian = In(Localization::kRussian, s.page);
    const std::string english = In(Localization::kEnglish, s.page);
    // Each word goes in as a list of its own, so all of them are required and a failure names the
    // missing one. Passing the whole list would accept a page with a single match.
    for (const auto& word : s.russian) EXPECT_TRUE(Mentions(russian, {word})) << word;
    for (const auto& word : s.english) EXPECT_TRUE(Mentions(english, {word})) << word;
  }
}

TEST_F(HelpPagesTest, AccountPagesAreStepListsOfTheSameLength) {
  const struct {
    const char* name;
    std::string (*page)();
    const char* russianTitle;
    const char* englishTitle;
  } cases[] = {
      {"index204", &LocalizationText::index204, "Как зарегистрироваться.", "How to register."},
      {"index205", &LocalizationText::index205, "Как сбросить пароль.",
       "How to reset your password."},
      {"index206", &LocalizationText::index206,
       "Добавить друга, поставить лайк, отправить сообщение - коснитесь аватара другого",
       "Add a friend, like, send a message - tap the avatar of another"},
  };
  for (const auto& c : cases) {
    const std::string russian = In(Localization::kRussian, c.page);
    const std::string english = In(Localization::kEnglish, c.page);
    EXPECT_TRUE(russian.starts_with(c.russianTitle)) << c.name;
    EXPECT_TRUE(english.starts_with(c.englishTitle)) << c.name;
    // The minimum gives the next comparison a meaning: two pages without any steps would also have
    // equal counts.
    EXPECT_GE(CountSteps(russian), 4u) << c.name;
    EXPECT_EQ(CountSteps(russian), CountSteps(english)) << c.name << ": the translations differ";
  }
}

TEST_F(HelpPagesTest, TutorialPagesOpenAndCloseAsTheGuideExpects) {
  EXPECT_TRUE(In(Localization::kRussian, &LocalizationText::index201).starts_with("Отлично!"));
  EXPECT_TRUE(In(Localization::kEnglish, &LocalizationText::index201).starts_with("Great!"));
  EXPECT_TRUE(In(Localization::kRussian, &LocalizationText::index207).starts_with("История."));
  EXPECT_TRUE(In(Localization::kEnglish, &LocalizationText::index207).starts_with("History."));
  // The pages promise only what the game has: no skipping a turn, no list of every shot.
  for (const auto page : {&LocalizationText::index202, &LocalizationText::index207}) {
    // The search is case-sensitive, so the English word is looked up in both forms. The Russian
    // stem leaves out its first letter and thereby matches "Пропустить" and "пропустить" in one
    // search.
    EXPECT_EQ(In(Localization::kEnglish, page).find("skip"), std::string::npos);
    EXPECT_EQ(In(Localization::kEnglish, page).find("Skip"), std::string::npos);
    EXPECT_EQ(In(Localization::kRussian, page).find("ропуст"), std::string::npos);
    EXPECT_EQ(In(Localization::kEnglish, page).find("lists every shot"), std::string::npos);
  }
  EXPECT_TRUE(In(Localization::kRussian, &LocalizationText::index203).ends_with("Хорошей игры!"));
  EXPECT_TRUE(In(Localization::kEnglish, &LocalizationText::index203).ends_with("Good game!"));
  // Here zero is the expected count, so a line opening with "- " in the English index200 page
  // fails the test.
  EXPECT_EQ(CountSteps(In(Localization::kEnglish, &LocalizationText::index200)), 0u)
      << "only the account pages are step lists";
}

}  // namespace
}  // namespace nf
