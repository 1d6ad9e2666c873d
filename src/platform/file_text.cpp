// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_text.h"

#include <fstream>
#include <sstream>

namespace platform {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace platform
