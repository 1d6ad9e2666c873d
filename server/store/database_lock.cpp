// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/store/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace nfserver::store {
namespace {

// The count lives in the first bytes of the lock file, which is one page long.
constexpr std::size_t kFileSize = 4096;

std::string LockPath(const std::string& database) {
  return database + ".lock";
}

// Maps the count of the lock file, made a page long; false with the reason on failure. The
// mapping holds a descriptor of its own, never the one locked: a lock held through a mapping would
// outlive its process until the mapping is torn down.
bool MapCount(const std::string& path, std::uint64_t*& count, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 ||
      (static_cast<std::size_t>(st.st_size) < kFileSize && ::ftruncate(fd, kFileSize) != 0)) {
    error = "cannot size " + path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  void* map = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    error = "cannot map " + path + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  ::close(fd);
  count = static_cast<std::uint64_t*>(map);
  return true;
}

}  // namespace

std::unique_ptr<DatabaseLock> DatabaseLock::Take(const std::string& database, std::string& error) {
  const std::string path = LockPath(database);
  std::uint64_t* count = nullptr;
  if (!MapCount(path, count, error)) return nullptr;
  // The lock goes with the process, however it ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::munmap(count, kFileSize);
    if (fd >= 0) ::close(fd);
    error = why == EWOULDBLOCK
                ? "another ninefleets-server is serving the database " + database + " (it holds " +
                      path +
                      "); one SQLite database takes one server process: stop the other one, or "
                      "run several on PostgreSQL (--database)"
                : "cannot lock " + path + ": " + std::strerror(why);
    return nullptr;
  }
  return std::unique_ptr<DatabaseLock>(new DatabaseLock(fd, count));
}

DatabaseLock::~DatabaseLock() {
  ::munmap(count_, kFileSize);
  ::close(fd_);
}

std::uint64_t DatabaseLock::OutsideWrites() const {
  return std::atomic_ref<std::uint64_t>(*count_).load(std::memory_order_acquire);
}

bool AnnounceOutsideWrite(const std::string& database) {
  std::uint64_t* count = nullptr;
  std::string error;
  if (!MapCount(LockPath(database), count, error)) return false;
  std::atomic_ref<std::uint64_t>(*count).fetch_add(1, std::memory_order_acq_rel);
  ::munmap(count, kFileSize);
  return true;
}

}  // namespace nfserver::store
