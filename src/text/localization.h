// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide language of the texts and the one way a text pair is read in it.
//
// Every text the game shows is a pair: element 0 Russian, element 1 English. The screen-side label
// localizer forwards to this class, so labels and composed texts always agree on the language.
#pragma once

#include <array>
#include <string>

namespace nf {

using TextPair = std::array<std::string, 2>;

class Localization {
 public:
  static constexpr int kRussian = 0;
  static constexpr int kEnglish = 1;

  // The current language index: 0 Russian, 1 English. 0 until the stored configuration is read.
  static int selectlang;

  // The element of `text` in the current language. An index outside 0..1 (a stray or corrupted
  // value) reads as the nearest valid language rather than past the pair.
  static const std::string& localization(const TextPair& text);

  // The language index the game uses for `index`: the index itself when valid, else the nearest.
  static int ValidIndex(int index);
};

}  // namespace nf
