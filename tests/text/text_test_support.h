// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the text tests: every key of the table as a named accessor, and a fixture that leaves
// the process-wide language as it found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/localization.h"
#include "text/localization_text.h"

namespace nf::testing {

struct TextKey {
  const char* name;
  std::string (*text)();
};

// Generated from the same lists the table is built from, so a key added there is tested here.
inline const std::vector<TextKey>& AllTextKeys() {
  static const std::vector<TextKey> keys = {
#define NF_TEXT(key, russian, english) {#key, &LocalizationText::key},
#include "text/help_pages.inc"
#include "text/localization_table.inc"
#undef NF_TEXT
  };
  return keys;
}

inline const std::vector<TextKey>& HelpPageKeys() {
  static const std::vector<TextKey> keys = {
#define NF_TEXT(key, russian, english) {#key, &LocalizationText::key},
#include "text/help_pages.inc"
#undef NF_TEXT
  };
  return keys;
}

class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { Localization::selectlang = Localization::kRussian; }

  static std::string In(int language, std::string (*text)()) {
    Localization::selectlang = language;
    return text();
  }
};

// Counts the letters of a UTF-8 text (bytes that do not continue a character).
inline std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

inline bool HasCyrillic(const std::string& text) {
  for (unsigned char c : text) {
    if (c == 0xD0 || c == 0xD1) return true;
  }
  return false;
}

inline bool IsAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace nf::testing
