// SPDX-License-Identifier: GPL-3.0-or-later
// How the text language is chosen: once from the device language on the very first start, from the
// stored configuration on every later start, and by the user's answer in the language dialog.
//
// These are plain decisions over the stored values; the caller sets Localization::selectlang,
// writes the two configuration fields, saves the configuration when asked to, and then tells the
// screens that the language changed.
#pragma once

#include <string_view>

namespace nf {

struct LanguageChoice {
  int selectlang = 0;            // the language index to use from now on
  int systemlanguage = 0;        // the value ConfigSystem.systemlanguage must hold
  bool startselectlang = false;  // the value ConfigSystem.startselectlang must hold
  bool saveconfig = false;       // the configuration changed and must be saved now
};

// At start, from the stored `startselectlang` and `systemlanguage` and whether the device reports
// Russian as its system language. On the first start (startselectlang true) the device decides:
// Russian gives 0, any other language 1, and the flag is cleared. Later starts keep the stored
// index whatever the device says; a stored index outside 0..1 acts as Russian, the configuration's
// creation value, and is written back repaired.
LanguageChoice ChooseLanguageAtStart(bool startselectlang, int systemlanguage,
                                     bool deviceIsRussian);

// The answer of the language dialog: 0 "РУС", 1 "ENG". The first-start flag is left as it is.
LanguageChoice ChooseLanguageByUser(bool startselectlang, int answer);

// Whether a device locale name ("ru", "ru_RU", "ru-RU.UTF-8", "RU") names the Russian language.
bool IsRussianLocale(std::string_view locale);

}  // namespace nf
