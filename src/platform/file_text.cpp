// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/utc_time.h"

namespace platform {

// Reads a file whole, replaces one through a temporary file and a rename, and moves a damaged one
// out of the way under a new name. Failures come back as an empty optional or as false, not as
// exceptions from the file operations.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

bool ReplaceWholeFile(const std::filesystem::path& file, const std::string& data,
                      std::string* error) {
  const std::filesystem::path temp = file.string() + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  int err = fd < 0 ? errno : 0;
  // err gates each later step: once it is set, writing, syncing and renaming are skipped. An
  // interrupted write leaves both err and done alone and is simply repeated.
  for (std::size_t done = 0; err == 0 && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) {
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
  }
  if (err == 0 && ::rename(temp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    if (error) *error = std::strerror(err);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file) {
  const std::string base = file.string() + ".corrupt-" + UtcText("%Y%m%dT%H%M%SZ");
  std::filesystem::path aside = base;
  std::error_code ec;
  // If the name is taken within the same second, "-2" is added, then "-3", until one is free.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  std::filesystem::rename(file, aside, ec);
  if (ec) return std::nullopt;
  // SQLite keeps these files beside a database. They move along under the matching name, so a new
  // database at the old path does not meet them.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path from = file.string() + companion;
    if (std::filesystem::exists(from, ec))
      std::filesystem::rename(from, aside.string() + companion, ec);
  }
  return aside;
}

}  // namespace platform
