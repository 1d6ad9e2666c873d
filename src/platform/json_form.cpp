// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_form.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/log.h"

namespace platform::json {

std::vector<std::string> SplitFieldNames(std::string_view list) {
  std::vector<std::string> names;
  std::string current;
  for (char c : list) {
    if (c == ',') {
      names.push_back(current);
      current.clear();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

bool DepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

double FloatAsWritten(float value) {
  if (!std::isfinite(value)) return value;
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double wide = value;
  std::from_chars(digits, written.ptr, wide);
  return wide;
}

void StoredRead::KeptCreationValue() {
  std::string path;
  for (const std::string* name : path_) path += (path.empty() ? "" : ".") + *name;
  Log(what_, ": ", path, " is not of its type; it keeps its creation value");
}

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The UTF-8 sequence starting at text[i]: how many bytes it takes and whether it is whole. A
// broken one covers the longest start of a valid sequence (at least its first byte), which is
// then written as one U+FFFD, as the JSON library does. Overlong forms, surrogates and code
// points past U+10FFFF are broken.
struct Sequence {
  std::size_t length;
  bool valid;
};

Sequence ReadSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return {k, false};
    const unsigned char c = byte(i + k);
    const bool fits = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!fits) return {k, false};
  }
  return {length, true};
}

}  // namespace

void AppendString(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run that needs no escaping in one go.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;

    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const Sequence sequence = ReadSequence(text, i);
      if (sequence.valid)
        out.append(text.data() + i, sequence.length);
      else
        out += kReplacement;
      i += sequence.length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    ++i;
  }
  out.push_back('"');
}

void AppendFloat(std::string& out, double value) {
  // Few floats live in a match; the JSON library's own form keeps the text identical.
  out += Json(value).dump();
}

}  // namespace platform::json
