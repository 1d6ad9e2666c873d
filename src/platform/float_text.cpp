// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/float_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
// Turns floats into text and back, using the C library where the standard library has no
// floating-point to_chars and from_chars. ReadFloat checks how the text begins before strtof sees
// it, because strtof takes forms that from_chars refuses, and then works on a terminated copy.
// ShortestFloatText raises the precision until the text reads back as the same float.
std::from_chars_result ReadFloat(const char* first, const char* last, float& value) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const bool starts_well = p < last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' ||
                                        *p == 'I' || *p == 'n' || *p == 'N');
  // `p` is already past a minus sign, so "-0x1" is caught as well as "0x1".
  const bool hex = p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (!starts_well || hex) return {first, std::errc::invalid_argument};
  // strtof needs a terminated string; numbers are short, and a longer run is cut at 64.
  char text[65];
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(last - first), 64);
  std::copy(first, first + n, text);
  text[n] = '\0';
  char* end = nullptr;
  errno = 0;
  const float read = std::strtof(text, &end);
  if (end == text) return {first, std::errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text), std::errc::result_out_of_range};
  value = read;
  return {first + (end - text), std::errc{}};
}
#endif

std::string ShortestFloatText(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
#else
  // The fewest significant digits that read back as the same float: what to_chars picks.
  char digits[32];
  // Nine significant digits are enough for every finite float; 0.1f already stops at one. NaN
  // equals nothing, so it runs through all nine and keeps the last text.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(digits, nullptr) == value) break;
  }
  return digits;
#endif
}

}  // namespace platform
