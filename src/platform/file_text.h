// SPDX-License-Identifier: GPL-3.0-or-later
// A whole file read into memory as bytes, replaced whole, or set aside when it is damaged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes of `file`, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Replaces `file` by `data` through a temporary file beside it that is synced and renamed over
// it, so that a crash leaves the old contents or the new, never a mixture. False (with the
// reason in `error`) when it could not be written; the old contents are then still in place.
bool ReplaceWholeFile(const std::filesystem::path& file, const std::string& data,
                      std::string* error = nullptr);

// Moves a damaged file (and its WAL and shared-memory companions) aside as
// "<name>.corrupt-<UTC time>". Returns the new path of the main file, or nothing on failure.
std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file);

}  // namespace platform
