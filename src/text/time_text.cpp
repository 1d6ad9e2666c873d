// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/time_text.h"

namespace nf {

std::string MinutesSecondsText(int second) {
  if (second < 0) second = 0;
  // Appended rather than "0" + text: GCC 12 reports a false overlap in that operator+.
  const auto part = [](int v) {
    std::string digits = v <= 9 ? "0" : "";
    return digits.append(std::to_string(v));
  };
  return part(second / 60) + ":" + part(second % 60);
}

}  // namespace nf
