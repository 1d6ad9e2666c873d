// SPDX-License-Identifier: GPL-3.0-or-later
// The text table of the game: every text that code composes, in Russian and English.
//
// Each key is an accessor named by the key (index7-style names: index1, index26_2, ...) that builds
// its pair anew and returns the text of the current language (Localization::selectlang), so a
// change of language applies to every later call. The keys and their texts are listed once, in
// localization_table.inc and help_pages.inc.
#pragma once

#include <string>
#include <vector>

namespace nf {

class LocalizationText {
 public:
  LocalizationText() = delete;

#define NF_TEXT(key, russian, english) static std::string key();
#include "text/help_pages.inc"
#include "text/localization_table.inc"
#undef NF_TEXT

  // The unsupported-version message, with the application's version text between its two pieces.
  static std::string index42(const std::string& version);

  // The display name of strike kind `index` (0..6); an unknown kind has an empty name.
  static std::string index90(int index);

  // Whole lists, each element in the current language.
  static std::vector<std::string> index100();  // 20 chat phrases
  static std::vector<std::string> index101();  // 20 robot remarks
  static std::vector<std::string> index102();  // 18 naval ranks; position = rank level

  // The label of a player's result. `resultat` takes the values of ScoreController::ScoreResultat
  // (nol -1, win 0, lose 1, draw 2, endgame 3, ingame 4, outgame 5) and `alt` those of
  // PlayerNetStatus (leftgame 0, ingame 1); an out player reads "left" only when he left.
  static std::string ResultLabel(int resultat, int alt);

  // The name of a weapon set (GameSettings::indexuseweapon): 1 is the classic set, any other value
  // the advanced one.
  static std::string GetWeaponName(int level);
};

}  // namespace nf
