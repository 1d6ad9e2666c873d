// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/log.h"
#include "platform/sqlite_store.h"

namespace platform {
namespace {

// Keeps credentials as a map in memory, backed by a JSON object of strings on disk. The
// constructor clears leftover temporary files and loads the map, and Get then answers from memory
// alone. Set and Erase load the file again, change a copy of the map, write that copy out and
// adopt it only if the write succeeded. The marker below joins the file name and the process id in
// temporary names, and the constructor's cleanup relies on that same layout.
constexpr const char* kTempMarker = ".tmp-";

// A single write may take only part of the data, so the loop goes on from the bytes already done.
// An interrupted call is repeated; on any other error errno is left for the caller to report.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a rename inside `dir` durable.
void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileCredentials::FileCredentials(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  const auto dir = file_.parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  // A temporary file left by a write that never reached its rename holds nothing we need: the
  // credential file itself still has the previous contents.
  const std::string prefix = file_.filename().string() + kTempMarker;
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // Another process that shares the data directory may be writing right now.
    const long pid = std::atol(name.c_str() + prefix.size());
    // Signal 0 delivers nothing and only tests whether the process exists. For
    // "credentials.json.tmp-4242" the number is 4242, and the file stays while that other process
    // runs. A suffix that does not start with a number reads as 0, and the file is removed.
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) == 0) continue;
    std::filesystem::remove(it->path(), ec);
  }
  Load();
}

void FileCredentials::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  // Tighten a file that was left readable by others.
  struct stat st {};
  if (::stat(file_.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
    ::chmod(file_.c_str(), S_IRUSR | S_IWUSR);

  // With exceptions off, malformed text gives a discarded value, which is not an object, so it
  // takes the same path as a file holding an array or a number.
  const auto parsed = nlohmann::json::parse(ReadWholeFile(file_).value_or(""), nullptr,
                                            /*allow_exceptions=*/false);
  bool ok = parsed.is_object();
  std::map<std::string, std::string> values;
  if (ok) {
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
      // One value that is not a string rejects the whole file, so entries are gathered in a local
      // map first.
      if (!it.value().is_string()) {
        ok = false;
        break;
      }
      values[it.key()] = it.value().get<std::string>();
    }
  }
  if (!ok) {
    const auto aside = SetFileAside(file_);
    Log("credentials: ", file_.string(), " is unreadable; ",
        aside ? "set aside as " + aside->string() : std::string("could not set it aside"),
        ", starting empty");
    return;
  }
  values_ = std::move(values);
}

bool FileCredentials::Write(const std::map<std::string, std::string>& values) {
  std::string data;
  // dump throws on text that is not UTF-8. This happens before the temporary file is opened, so
  // the credential file is untouched.
  try {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : values) out[key] = value;
    data = out.dump(2);
  } catch (const nlohmann::json::exception&) {
    Log("credentials: a value is not valid UTF-8 text; nothing written");
    return false;
  }
  const std::filesystem::path temp =
      file_.string() + kTempMarker + std::to_string(static_cast<long>(::getpid()));
  // Created 0600 from the start, so the secret is never readable by others, not even briefly.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) {
    Log("credentials: cannot write ", temp.string(), ": ", std::strerror(errno));
    return false;
  }
  int err = 0;
  // The mode given to open applies only to a file it creates, so fchmod also covers one that
  // already existed. The chain stops at its first failure, which keeps errno that of the failing
  // call. Syncing before the rename keeps the final name from pointing at contents not yet on
  // disk.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, data) || ::fsync(fd) != 0) err = errno;
  // The descriptor is closed on failure too, but an earlier error is the one reported.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), file_.c_str()) != 0) err = errno;
  if (err != 0) {
    Log("credentials: cannot write ", file_.string(), ": ", std::strerror(err));
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(file_.parent_path());
  return true;
}

std::optional<std::string> FileCredentials::Get(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool FileCredentials::Set(const std::string& key, const std::string& value) {
  Load();  // another process on the same data directory may have changed other keys
  // Working on a copy leaves values_ as loaded when the write fails.
  auto next = values_;
  next[key] = value;
  if (!Write(next)) return false;
  values_ = std::move(next);
  return true;
}

bool FileCredentials::Erase(const std::string& key) {
  Load();
  // A key that is already absent counts as erased, and the file is not rewritten.
  if (!values_.count(key)) return true;
  auto next = values_;
  next.erase(key);
  if (!Write(next)) return false;
  values_ = std::move(next);
  return true;
}

}  // namespace platform
