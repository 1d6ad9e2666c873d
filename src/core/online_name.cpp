// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/online_name.h"

#include <optional>
#include <vector>

namespace nf {
namespace {

// The code points of `text`, or none when it is not valid UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF, no NUL.
std::optional<std::vector<char32_t>> Decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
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
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool Letter(char32_t cp) {
  const bool latin = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  const bool russian = (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;
  return latin || russian;
}

bool Digit(char32_t cp) {
  return cp >= '0' && cp <= '9';
}

bool Mark(char32_t cp) {
  return cp == ' ' || cp == '-' || cp == '_';
}

// Only ASCII and the two-byte Russian letters are ever kept.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string OnlineNameCharacters(const std::string& text, std::size_t limit) {
  const auto points = Decode(text);
  if (!points) return "";
  std::vector<char32_t> kept;
  for (const char32_t cp : *points) {
    if (!(Letter(cp) || Digit(cp) || Mark(cp))) continue;
    if (kept.empty() && cp == ' ') continue;  // leading spaces take no room of the limit
    if (kept.size() == limit) break;
    kept.push_back(cp);
  }
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  std::string out;
  for (const char32_t cp : kept) AppendUtf8(out, cp);
  return out;
}

std::string OnlineName(const std::string& typed, std::size_t limit) {
  std::string name = OnlineNameCharacters(typed, limit);
  // Of the kept characters only the Russian letters take more than one byte.
  for (const char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (static_cast<unsigned char>(c) & 0x80))
      return name;
  return "";
}

}  // namespace nf
