// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>

#ifndef NF_VERSION_TEXT
#error "NF_VERSION_TEXT comes from the build files"
#endif

namespace platform {
namespace {

// Finds out the build's version text, the user's language and a name for the machine. The language
// and the name each come from a list of sources tried in order. When the sources give nothing
// usable, the language ends as an empty string and the machine name as "Unknown".
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string ApplicationVersion() {
  return NF_VERSION_TEXT;
}

std::string LanguageOfLocale(std::string_view locale) {
  std::string out;
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // "C" and "POSIX" name no language; real language codes have two or three letters.
  if (out.size() < 2 || out.size() > 3) return "";
  return out;
}

std::string LanguageFromEnvironment() {
  // LANGUAGE is a colon-separated preference list; its first entry counts.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    // "de:en" gives "de"; with no colon, find returns npos and the whole text is taken. An entry
    // that names no language, such as "C", falls through to the variables below.
    const std::string first(std::string_view(list).substr(0, std::string_view(list).find(':')));
    if (auto lang = LanguageOfLocale(first); !lang.empty()) return lang;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides, even when it names no language:
    // LC_ALL=C hides LANG=ru_RU.
    if (value && *value) return LanguageOfLocale(value);
  }
  return "";
}

std::string MachineModelName(const std::filesystem::path& productNameFile) {
  std::ifstream in(productNameFile);
  std::string name;
  if (in && std::getline(in, name)) {
    name = Trim(name);
    if (!name.empty()) return name;
  }
  // The last byte stays zero, so a host name cut to fit is still terminated.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
  return "Unknown";
}

}  // namespace platform
