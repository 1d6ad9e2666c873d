// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/language_choice.h"

#include <cctype>

#include "text/localization.h"

namespace nf {
namespace {

bool IsLanguageIndex(int index) {
  return index == Localization::kRussian || index == Localization::kEnglish;
}

// Applying an index: it becomes the current language and the stored one, saved at once.
LanguageChoice Apply(bool startselectlang, int index) {
  return {.selectlang = index,
          .systemlanguage = index,
          .startselectlang = startselectlang,
          .saveconfig = true};
}

}  // namespace

LanguageChoice ChooseLanguageAtStart(bool startselectlang, int systemlanguage,
                                     bool deviceIsRussian) {
  if (startselectlang) {
    return Apply(false, deviceIsRussian ? Localization::kRussian : Localization::kEnglish);
  }
  if (!IsLanguageIndex(systemlanguage)) return Apply(false, Localization::kRussian);
  return {.selectlang = systemlanguage,
          .systemlanguage = systemlanguage,
          .startselectlang = false,
          .saveconfig = false};
}

LanguageChoice ChooseLanguageByUser(bool startselectlang, int answer) {
  return Apply(startselectlang, Localization::ValidIndex(answer));
}

bool IsRussianLocale(std::string_view locale) {
  if (locale.size() < 2) return false;
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  if (lower(locale[0]) != 'r' || lower(locale[1]) != 'u') return false;
  // "ru" alone or followed by a region, encoding or modifier.
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' ||
         locale[2] == '@';
}

}  // namespace nf
