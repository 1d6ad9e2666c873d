// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http/form.h"

#include <algorithm>
#include <cctype>

#include "core/utf8.h"

namespace nfserver::http {

// Names compare byte for byte, case included, in the order the fields arrived. The view points
// into a string owned by `fields`, so adding to `fields` may leave it dangling.
std::optional<std::string_view> Form::Find(std::string_view name) const {
  for (const auto& [k, v] : fields)
    if (k == name) return std::string_view(v);
  return std::nullopt;
}

std::optional<std::string> Form::Get(std::string_view name) const {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return std::nullopt;
}

// An absent field and one sent empty look the same here; Get or Has tells them apart.
std::string Form::Text(std::string_view name) const {
  return Get(name).value_or("");
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each escape shrinks three bytes to one, so the input's size is room enough. Bytes come out
// unchecked, %00 and %FF included: testing the text is left to ValidUtf8.
std::optional<std::string> Decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must lie inside the input: "%4" has size 2 and is refused (0 + 2 >= 2), "%41"
      // has size 3 and passes.
      if (i + 2 >= in.size()) return std::nullopt;
      const int hi = HexDigit(in[i + 1]);
      const int lo = HexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2B" gives 2 * 16 + 11 = 43, a '+'. It goes straight to the output, so it is not turned
      // into a space.
      out.push_back(static_cast<char>(hi * 16 + lo));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The value of `key="value"` or `key=value` inside a header's parameters.
std::string HeaderParam(std::string_view header, std::string_view key) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    auto semi = header.find(';', pos);
    auto part = Trim(
        header.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
    pos = semi == std::string_view::npos ? header.size() : semi + 1;
    const auto eq = part.find('=');
    // A part without '=', such as the leading "form-data" of a disposition, is no parameter.
    if (eq == std::string_view::npos) continue;
    std::string name(Trim(part.substr(0, eq)));
    // Only the header's side is lowered, so `key` must be passed in lower case.
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name != key) continue;
    auto value = Trim(part.substr(eq + 1));
    // The size test keeps a lone quote from counting as both ends, which would make size() - 2
    // wrap around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return "";
}

// Calls `pair(name, value)` for every "name=value" between the '&'s of `body`, as they stand;
// empty pairs are skipped and a pair without '=' has an empty value. Stops, false, when `pair`
// says no.
template <typename Pair>
bool ForEachPair(std::string_view body, Pair&& pair) {
  std::size_t pos = 0;
  while (pos <= body.size()) {
    auto amp = body.find('&', pos);
    if (amp == std::string_view::npos) amp = body.size();
    const auto field = body.substr(pos, amp - pos);
    pos = amp + 1;
    if (!field.empty()) {
      // The first '=' splits the pair: "a=b=c" is "a" with the value "b=c". Without one, substr(0,
      // npos) takes the whole field as the name.
      const auto eq = field.find('=');
      if (!pair(field.substr(0, eq),
                eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1)))
        return false;
    }
    if (amp == body.size()) break;
  }
  return true;
}

// An upper bound, used only to reserve: "a=1&&b=2" gives 3 for two pairs.
std::size_t PairsIn(std::string_view body) {
  return static_cast<std::size_t>(std::count(body.begin(), body.end(), '&')) + 1;
}

}  // namespace

std::optional<Form> ParseUrlEncoded(std::string_view body) {
  Form form;
  form.fields.reserve(PairsIn(body));
  // The body is split before it is decoded, so an escaped %26 or %3D stays data and cannot start a
  // new pair or value. One broken escape refuses the whole form.
  const bool read = ForEachPair(body, [&](std::string_view name, std::string_view value) {
    auto n = Decode(name);
    auto v = Decode(value);
    if (!n || !v) return false;
    form.fields.emplace_back(std::move(*n), std::move(*v));
    return true;
  });
  if (!read) return std::nullopt;
  return form;
}

std::optional<FormView> ReadUnescaped(std::string_view body) {
  // Without these two characters Decode would return its input unchanged, so views can stand in
  // for copies. Nothing here means "decode it instead", not "malformed".
  if (body.find_first_of("%+") != std::string_view::npos) return std::nullopt;
  FormView form;
  form.fields.reserve(PairsIn(body));
  ForEachPair(body, [&](std::string_view name, std::string_view value) {
    form.fields.emplace_back(name, value);
    return true;
  });
  return form;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Most of a form is ASCII: a byte of it is read here without the full decoding.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != 0 && c < 0x80) {
      ++i;
      continue;
    }
    // This path has no step of its own: it relies on NextCodePoint to move `i` forward.
    if (!nf::NextCodePoint(text, i)) return false;
  }
  return true;
}

std::string MultipartBoundary(std::string_view content_type) {
  const auto semi = content_type.find(';');
  std::string kind(Trim(content_type.substr(0, semi)));
  for (auto& ch : kind) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Without a ';' the semi + 1 below would wrap to 0 and search the whole content type for
  // parameters.
  if (kind != "multipart/form-data" || semi == std::string_view::npos) return "";
  auto boundary = HeaderParam(content_type.substr(semi + 1), "boundary");
  if (boundary.size() > 200) return "";
  return boundary;
}

std::optional<Multipart> ParseMultipart(std::string_view body, std::string_view boundary) {
  // MultipartBoundary's "" ends here: with it the delimiter would be a bare "--", which ordinary
  // data may hold.
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  Multipart out;
  // Whatever precedes the first delimiter is skipped.
  auto pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delimiter.size();
  for (;;) {
    if (body.substr(pos, 2) == "--") return out;  // the closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto header_end = body.find("\r\n\r\n", pos);
    if (header_end == std::string_view::npos) return std::nullopt;
    const auto headers = body.substr(pos, header_end - pos);
    const auto data_start = header_end + 4;
    // The line break before a delimiter belongs to the delimiter: "abc\r\n--X" holds the data
    // "abc". A part with no delimiter after it, as in a body cut short, refuses the whole form.
    const auto next = body.find("\r\n" + delimiter, data_start);
    if (next == std::string_view::npos) return std::nullopt;
    std::string disposition, type;
    std::size_t hp = 0;
    while (hp < headers.size()) {
      auto eol = headers.find("\r\n", hp);
      if (eol == std::string_view::npos) eol = headers.size();
      const auto line = headers.substr(hp, eol - hp);
      // After the last line this passes the end of `headers`, which ends the loop.
      hp = eol + 2;
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string name(Trim(line.substr(0, colon)));
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (name == "content-disposition") disposition = std::string(Trim(line.substr(colon + 1)));
      if (name == "content-type") type = std::string(Trim(line.substr(colon + 1)));
    }
    const std::string field = HeaderParam(disposition, "name");
    const std::string data(body.substr(data_start, next - data_start));
    // The parameter's presence decides, not its value: a part with filename="" is still listed
    // among the files.
    if (disposition.find("filename=") != std::string::npos) {
      out.files.push_back({field, HeaderParam(disposition, "filename"), type, data});
    } else {
      out.form.fields.emplace_back(field, data);
    }
    // Moves past the line break and the delimiter, to the "--" or line break tested at the top of
    // the loop. With boundary "X" that is 2 + 3 bytes.
    pos = next + 2 + delimiter.size();
  }
}

// One pass, so the entities written here are not escaped again. Text already escaped is: "&lt;"
// becomes "&amp;lt;", so escape once, on output.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// For a single component, not a whole URL: '/', '?' and '&' are encoded too. A space becomes %20,
// not '+'.
std::string EncodeUrl(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // A plain char may be negative, which isalnum does not allow and which would index outside
    // `hex`.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high half comes first: byte 0xE9 gives hex[14] and hex[9], "%E9".
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace nfserver::http
