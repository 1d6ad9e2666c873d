// SPDX-License-Identifier: GPL-3.0-or-later
// The rule both the game and the server apply to a name an account goes by: what is kept of a
// typed name, and which names are no name at all.
#include "core/online_name.h"

#include <gtest/gtest.h>

namespace {

// Runs typed names through OnlineName and compares what is kept. Characters outside the allowed
// set are dropped, the ends are trimmed and the length is cut to 24 characters; a result with no
// letter or digit gives an empty text. Broken UTF-8 and a NUL refuse the whole name, even after
// good letters.
TEST(OnlineName, KeepsLettersDigitsAndMarksAndRefusesANameWithNoLetterOrDigit) {
  const struct {
    const char* what;
    std::string typed;
    std::string kept;  // "" when the name is refused
  } cases[] = {
      {"plain", "Admiral Nelson", "Admiral Nelson"},
      {"tags and marks dropped", "Капитан <Nemo>!", "Капитан Nemo"},
      {"ё and Ё are Russian letters", "Ёжик ёлкин", "Ёжик ёлкин"},
      {"mixed scripts, the others dropped", "Ivan Иванов 日本 7", "Ivan Иванов  7"},
      {"digits alone are a name", "007", "007"},
      {"spaces trimmed at both ends", "   Sam   ", "Sam"},
      {"control characters dropped", "An\x07n\ta\r\n", "Anna"},
      {"symbols only", "★★★ !!! ???", ""},
      {"spaces only", "     ", ""},
      {"the kept marks alone", " - _ -- ", ""},
      {"control characters only", "\x01\x02\x1b\x7f", ""},
      {"another script only", "日本語 Ελλάδα", ""},
      {"empty", "", ""},
      {"not UTF-8", "Bob\xFF", ""},
      {"an overlong slash", "\xC0\xAF", ""},
      {"a surrogate", "Bob\xED\xA0\x80", ""},
      {"a NUL inside", std::string("Bob\0Ann", 7), ""},
      {"long: cut to 24 characters", std::string(30, 'a'), std::string(24, 'a')},
      {"long Russian: characters, not bytes", "Жжжжжжжжжжжжжжжжжжжжжжжжжжжжжж",
       "Жжжжжжжжжжжжжжжжжжжжжжжж"},
      {"dropped symbols take no room", std::string(40, '*') + "Bob", "Bob"},
      {"leading spaces take no room", "   " + std::string(24, 'b') + "c", std::string(24, 'b')},
      {"a cut that ends on a space is trimmed", std::string(23, 'x') + " y", std::string(23, 'x')},
  };
  // Length is counted on what is kept: 40 stars before Bob use no room. With 23 letters, a space
  // and a y, the cut at 24 ends on the space, which is then trimmed to leave 23. Spaces inside
  // stay, so a dropped word leaves two in a row.
  for (const auto& c : cases) EXPECT_EQ(nf::OnlineName(c.typed), c.kept) << c.what;
}

TEST(OnlineName, TheCharactersOfAWordMayBeMarksOnly) {
  EXPECT_EQ(nf::OnlineNameCharacters(" -- __ "), "-- __");
  EXPECT_EQ(nf::OnlineNameCharacters("Ура! Ура!", 40), "Ура Ура");
  // The second argument replaces the limit of 24, here with 40.
  EXPECT_EQ(nf::OnlineNameCharacters(std::string(50, '-'), 40), std::string(40, '-'));
  EXPECT_EQ(nf::OnlineNameCharacters("\xC0\xAF"), "");
}

}  // namespace
