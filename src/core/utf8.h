// SPDX-License-Identifier: GPL-3.0-or-later
// Strict UTF-8: the one reading of a code point that names and forms from outside both use.
#pragma once

#include <optional>
#include <string_view>

namespace nf {

// The code point that starts at text[i], moving i past it; none when the bytes there are not
// valid UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no NUL. i is left where
// it was when none is read.
inline std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c == 0) return std::nullopt;
  std::size_t len = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    len = 1;
    cp = c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + len > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
  i += len;
  return cp;
}

}  // namespace nf
