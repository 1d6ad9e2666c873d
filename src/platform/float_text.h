// SPDX-License-Identifier: GPL-3.0-or-later
// Floating-point numbers to and from text without the locale, as std::to_chars and
// std::from_chars do: standard libraries that lack their floating-point forms get the same
// results from the C library instead.
#pragma once

#include <charconv>
#include <string>
#include <system_error>
#include <version>

namespace platform {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
inline std::from_chars_result ReadFloat(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#else
// As std::from_chars: no leading space or '+', no hexadecimal; `value` is left alone on failure.
std::from_chars_result ReadFloat(const char* first, const char* last, float& value);
#endif

// The shortest text that reads back as exactly `value` (as std::to_chars writes it).
std::string ShortestFloatText(float value);

}  // namespace platform
