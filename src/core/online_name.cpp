// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/online_name.h"

#include <optional>
#include <vector>

#include "core/utf8.h"

namespace nf {
namespace {

// The code points of `text`, or none when it is not valid UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF, no NUL.
std::optional<std::vector<char32_t>> Decode(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = NextCodePoint(text, i);
    if (!cp) return std::nullopt;
    out.push_back(*cp);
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
