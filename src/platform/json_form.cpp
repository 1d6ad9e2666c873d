// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/json_form.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/float_text.h"
#include "platform/log.h"

namespace platform::json {

// Holds the parts of the JSON form that need no templates: field names, log lines for stored data,
// output of strings and floats, and the scanners of the direct reader. The templates in the header
// drive them: Append writes through AppendString and AppendFloat, while Fields and Value pass one
// Cursor through the scanners. Each scanner moves the cursor past what it took. A false from a
// scanner refuses the whole text, so the state it leaves in the cursor then no longer matters.
std::vector<std::string> SplitFieldNames(std::string_view list) {
  std::vector<std::string> names;
  std::string current;
  for (char c : list) {
    if (c == ',') {
      names.push_back(current);
      current.clear();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      // Whitespace is dropped wherever it stands, so "a, b" gives "a" and "b", which must match
      // the JSON keys exactly.
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(current);
  return names;
}

// ReadTree calls this before parsing, so that deep nesting is refused before a tree is built. It
// only counts; whether the brackets match is left to the parser.
bool DepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets after it stay uncounted.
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
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char digits[32];
  // The digits are chosen for the float and then read as a double; going straight to double would
  // bring out the digits of the float's rounding error.
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double wide = value;
  std::from_chars(digits, written.ptr, wide);
  return wide;
#else
  // Only where the C library's locale is always the plain one (the browser build).
  return std::strtod(ShortestFloatText(value).c_str(), nullptr);
#endif
}

// Joins the names from the outermost record inwards, so field `index` inside field `cell` is
// logged as "cell.index". The path holds pointers to the static name lists, which outlive the
// read.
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
  // At least 1 even for a broken sequence, so AppendString always moves on.
  std::size_t length;
  bool valid;
};

Sequence ReadSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  // The second byte carries the narrower limits: after E0 or F0 a lower one would be an overlong
  // form, after ED a higher one a surrogate, and after F4 a higher one a code point past U+10FFFF.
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
    // Continuation bytes without a lead, C0, C1 and F5 upwards can start no sequence; each is
    // replaced by itself.
    return {1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) return {k, false};
    const unsigned char c = byte(i + k);
    const bool fits = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    // The byte that does not fit is left for the next round: E2 followed by 'A' gives one U+FFFD
    // and then the 'A'.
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
      // Bytes from 0x80 up end the run too, because they must be checked as UTF-8 before they are
      // copied.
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

namespace direct {
namespace {

// False at the end of the text, so the digit loops need no bounds check of their own.
bool Digit(const char* p, const char* end) {
  return p < end && *p >= '0' && *p <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits after "\u"; -1 when they are not.
long Hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  long v = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = HexDigit(p[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// ScanString passes no surrogate and nothing above U+10FFFF, so four bytes are enough. For
// example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, long cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// The length is compared first, so nothing past the end is read. What follows the word is not
// looked at: in "truex" the caller finds the 'x' where a comma, a closing bracket or the end must
// be, and refuses it.
bool ScanLiteral(Cursor& c, std::string_view word) {
  if (static_cast<std::size_t>(c.end - c.at) < word.size() ||
      std::string_view(c.at, word.size()) != word)
    return false;
  c.at += word.size();
  return true;
}

bool ScanNumber(Cursor& c, Number& out) {
  const char* const start = c.at;
  const char* p = c.at;
  const char* const end = c.end;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // Nothing more is taken after a leading zero, so "01" leaves the 1 at the cursor and the caller
  // refuses it.
  if (p < end && *p == '0') {
    ++p;
  } else if (p < end && *p >= '1' && *p <= '9') {
    while (Digit(p, end)) ++p;
  } else {
    return false;
  }
  const char* const whole_end = p;
  bool fraction = false;
  if (p < end && *p == '.') {
    ++p;
    // A point needs a digit after it, and so does an exponent below: "1." and "1e" are refused.
    if (!Digit(p, end)) return false;
    while (Digit(p, end)) ++p;
    fraction = true;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (!Digit(p, end)) return false;
    while (Digit(p, end)) ++p;
    fraction = true;
  }
  c.at = p;
  if (!fraction) {
    // An integer while it fits 64 bits: unsigned when not negative, as the tree reader keeps it.
    std::uint64_t v = 0;
    bool fits = true;
    for (const char* d = start + (negative ? 1 : 0); d < whole_end; ++d) {
      const auto digit = static_cast<std::uint64_t>(*d - '0');
      // Tests for overflow before it happens. With v at 1844674407370955161, a last digit of 5
      // still fits and gives the 64-bit maximum, while a 6 does not and the number becomes a
      // double.
      if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        fits = false;
        break;
      }
      v = v * 10 + digit;
    }
    if (fits && !negative) {
      out.kind = Number::kUnsigned;
      out.u = v;
      return true;
    }
    constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
    if (fits && v <= kMostNegative) {
      out.kind = Number::kSigned;
      // The magnitude 2^63 has no positive int64 to negate, so the minimum is named directly.
      // Anything more negative falls through to the double below.
      out.i = v == kMostNegative ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(v);
      return true;
    }
  }
  // Any other number is a double, read by the C library in the form the tree reader gives it:
  // with the locale's decimal point. One that does not fit a double is no JSON we take.
  std::string token(start, p);
  const char point = *std::localeconv()->decimal_point;
  if (point != '.')
    for (char& ch : token)
      if (ch == '.') ch = point;
  const double d = std::strtod(token.c_str(), nullptr);
  // "1e999" reads as infinity and is refused; a number too small for a double comes out as zero or
  // nearly so and is taken.
  if (!std::isfinite(d)) return false;
  out.kind = Number::kFloat;
  out.d = d;
  return true;
}

// Expects the cursor on the opening quote and moves it only when the closing one is found. On
// failure `out` may already hold the start of the text.
bool ScanString(Cursor& c, std::string* out) {
  const char* p = c.at + 1;  // past the opening quote
  const char* const end = c.end;
  const auto byte = [&](const char* q) { return static_cast<unsigned char>(*q); };
  for (;;) {
    const char* run = p;
    while (p < end) {
      const unsigned char b = byte(p);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++p;
    }
    if (out) out->append(run, p);
    // The text ended before the closing quote.
    if (p >= end) return false;
    const unsigned char b = byte(p);
    if (b == '"') {
      c.at = p + 1;
      return true;
    }
    if (b < 0x20) return false;  // control characters must be escaped
    if (b == '\\') {
      if (end - p < 2) return false;
      const char e = p[1];
      p += 2;
      char plain = 0;
      switch (e) {
        case '"':
          plain = '"';
          break;
        case '\\':
          plain = '\\';
          break;
        case '/':
          plain = '/';
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          long cp = Hex4(p, end);
          if (cp < 0) return false;
          p += 4;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs its low one at once.
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
            const long low = Hex4(p + 2, end);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            p += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          if (out) AppendUtf8(*out, cp);
          continue;
        }
        default:
          return false;
      }
      if (out) out->push_back(plain);
      continue;
    }
    // A UTF-8 sequence: whole and shortest, no surrogate, nothing past U+10FFFF.
    std::size_t length;
    // The same second-byte limits as in ReadSequence, but a broken sequence fails the read here
    // instead of being replaced.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char n = byte(p + k);
      if (k == 1 ? (n < low || n > high) : (n < 0x80 || n > 0xBF)) return false;
    }
    if (out) out->append(p, length);
    p += length;
  }
}

// A plain ASCII key without escapes is returned as a view into the text, with no copy. Any other
// is read again from its opening quote by ScanString, which decodes it or refuses it.
bool ScanKey(Cursor& c, std::string_view& key) {
  if (c.Peek() != '"') return false;
  const char* p = c.at + 1;
  while (p < c.end) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
    ++p;
  }
  if (p < c.end && *p == '"') {
    key = std::string_view(c.at + 1, static_cast<std::size_t>(p - c.at - 1));
    c.at = p + 1;
    return true;
  }
  // The buffer is shared by the whole read, so a view of it lasts only until the next key that
  // comes this way. Fields matches the key before it reads the value, where a nested record may
  // overwrite it.
  c.key.clear();
  if (!ScanString(c, &c.key)) return false;
  key = c.key;
  return true;
}

// Checks what it skips as strictly as what is read, so an unknown key cannot hide broken JSON. It
// calls itself for nested values, and the depth it shares with Fields and the array reader bounds
// that recursion.
bool SkipValue(Cursor& c) {
  switch (c.Peek()) {
    case '{': {
      // Failing paths leave the depth raised, which does no harm since the whole text is then
      // refused.
      if (++c.depth > kMaxDepth) return false;
      ++c.at;
      c.SkipSpace();
      if (c.Peek() == '}') {
        ++c.at;
        --c.depth;
        return true;
      }
      for (;;) {
        if (c.Peek() != '"' || !ScanString(c, nullptr)) return false;
        c.SkipSpace();
        if (c.Peek() != ':') return false;
        ++c.at;
        c.SkipSpace();
        if (!SkipValue(c)) return false;
        c.SkipSpace();
        if (c.Peek() == ',') {
          ++c.at;
          c.SkipSpace();
          // After a comma the loop asks for another key, so a trailing comma before '}' is
          // refused.
          continue;
        }
        if (c.Peek() != '}') return false;
        ++c.at;
        --c.depth;
        return true;
      }
    }
    case '[': {
      if (++c.depth > kMaxDepth) return false;
      ++c.at;
      c.SkipSpace();
      if (c.Peek() == ']') {
        ++c.at;
        --c.depth;
        return true;
      }
      for (;;) {
        // In "[1,]" this meets the ']', which ScanNumber refuses as the start of a value.
        if (!SkipValue(c)) return false;
        c.SkipSpace();
        if (c.Peek() == ',') {
          ++c.at;
          c.SkipSpace();
          continue;
        }
        if (c.Peek() != ']') return false;
        ++c.at;
        --c.depth;
        return true;
      }
    }
    case '"':
      return ScanString(c, nullptr);
    case 't':
      return ScanLiteral(c, "true");
    case 'f':
      return ScanLiteral(c, "false");
    case 'n':
      return ScanLiteral(c, "null");
    default: {
      Number n;
      // Takes every other character, including the '\0' that Peek gives at the end, and fails
      // unless a number starts there. The number is evaluated too, so one too large for a double
      // is refused even under an unknown key.
      return ScanNumber(c, n);
    }
  }
}

}  // namespace direct

}  // namespace platform::json
