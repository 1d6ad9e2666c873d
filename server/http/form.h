// SPDX-License-Identifier: GPL-3.0-or-later
// Form bodies as the client sends them: URL-encoded text fields, and the multipart form of the
// cabinet's avatar upload.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nfserver::http {

class Form {
 public:
  std::vector<std::pair<std::string, std::string>> fields;

  // The first value of the field, or nothing when the form lacks it.
  std::optional<std::string> Get(std::string_view name) const;
  // The first value, or "" when absent.
  std::string Text(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name).has_value(); }
  // The first value in place, valid while the form is; nothing when absent.
  std::optional<std::string_view> Find(std::string_view name) const;
  std::string_view View(std::string_view name) const { return Find(name).value_or(""); }
};

// "a=1&b=x%20y+z": '+' is a space, %XX a byte. Nothing when an escape is broken.
std::optional<Form> ParseUrlEncoded(std::string_view body);

// The same form read in place, for bodies that escape nothing: nothing when the body holds a '%'
// or a '+', which only ParseUrlEncoded decodes. Its values are views into the body.
class FormView {
 public:
  std::vector<std::pair<std::string_view, std::string_view>> fields;

  std::optional<std::string_view> Find(std::string_view name) const {
    for (const auto& [k, v] : fields)
      if (k == name) return v;
    return std::nullopt;
  }
  std::string_view View(std::string_view name) const { return Find(name).value_or(""); }
  bool Has(std::string_view name) const { return Find(name).has_value(); }
};
std::optional<FormView> ReadUnescaped(std::string_view body);

// True when every byte sequence is well-formed UTF-8 (no overlong forms, no surrogates) and the
// text holds no NUL.
bool ValidUtf8(std::string_view text);

struct FilePart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string data;
};

struct Multipart {
  Form form;                    // the text fields
  std::vector<FilePart> files;  // parts that carried a filename
};

// The boundary of a "multipart/form-data; boundary=..." content type, or "".
std::string MultipartBoundary(std::string_view content_type);
// Nothing when the body does not follow the boundary.
std::optional<Multipart> ParseMultipart(std::string_view body, std::string_view boundary);

// Escapes text for HTML element content and attribute values.
std::string EscapeHtml(std::string_view text);
// Percent-encodes everything but unreserved characters.
std::string EncodeUrl(std::string_view text);

}  // namespace nfserver::http
