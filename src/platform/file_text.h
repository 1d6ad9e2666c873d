// SPDX-License-Identifier: GPL-3.0-or-later
// A whole file read into memory as bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes of `file`, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace platform
