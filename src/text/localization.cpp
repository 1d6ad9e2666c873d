// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/localization.h"

#include <algorithm>

namespace nf {

// Holds the current language index and clamps it at each read, since selectlang is public and may
// hold anything.
int Localization::selectlang = Localization::kRussian;

int Localization::ValidIndex(int index) {
  return std::clamp(index, kRussian, kEnglish);
}

const std::string& Localization::localization(const TextPair& text) {
  return text[static_cast<std::size_t>(ValidIndex(selectlang))];
}

}  // namespace nf
