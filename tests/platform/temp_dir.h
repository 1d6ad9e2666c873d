// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh directory for one test, removed with everything in it when the test ends, and the
// reading of a file the test looks into.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_text.h"

namespace platform::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nf-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole of `file`, "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
  return platform::ReadWholeFile(file).value_or("");
}

}  // namespace platform::testing
