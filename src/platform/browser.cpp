// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browser.h"

#include <cctype>

#include "platform/log.h"

namespace platform {
namespace {

// The scheme of `url` in lower case, or "" when it has none.
std::string SchemeOf(std::string_view url) {
  const auto colon = url.find(':');
  // A colon in first place leaves no scheme, and one past index 16 is not looked at further.
  // "localhost:80" yields "localhost", which IsWebAddress then turns down.
  if (colon == std::string_view::npos || colon == 0 || colon > 16) return "";
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return scheme;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.size() < 3 || rest.substr(0, 2) != "//") return false;
  const char host = rest[2];
  if (host == '/' || host == '?' || host == '#') return false;
  // Without the cast, bytes of UTF-8 text could be negative where char is signed, and would count
  // as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Browser::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    const std::string scheme = SchemeOf(url);
    Log("browser: refused an address that is not http or https (scheme \"",
        scheme.empty() ? std::string("none") : scheme, "\")");
    return false;
  }
  // Launch is reached only by addresses that passed the check above.
  if (!Launch(url)) {
    Log("browser: the system browser could not open a ", SchemeOf(url), " address");
    return false;
  }
  return true;
}

}  // namespace platform
