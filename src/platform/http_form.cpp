// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the HTTP client that every transport shares: the result names and the form
// encoding.
#include "platform/http_client.h"

namespace platform {

// Gives the names of the results and encodes form fields for a POST. FormBody joins the pairs in
// their order and sends each key and value through UrlEncode, so that a '&' or '=' inside them is
// not taken for a separator. HttpClient::Start uses the text as the request body.
const char* HttpResponse::ResultName(Result r) {
  switch (r) {
    case Result::Success:
      return "Success";
    case Result::ConnectionError:
      return "ConnectionError";
    case Result::ProtocolError:
      return "ProtocolError";
    case Result::DataProcessingError:
      return "DataProcessingError";
  }
  return "ConnectionError";
}

std::string HttpClient::UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Three characters for each byte is the worst case, so the text never grows again.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string HttpClient::FormBody(const FormFields& form) {
  std::string out;
  for (const auto& [key, value] : form) {
    // Even an empty first pair has left "=" behind, so the test is right for every later pair.
    if (!out.empty()) out += '&';
    out += UrlEncode(key);
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

}  // namespace platform
