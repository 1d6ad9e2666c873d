// SPDX-License-Identifier: GPL-3.0-or-later
// One server process per SQLite database. The server answers polls from what it knows of each
// table, which is sound only while it is the database's one writer: it takes an exclusive lock on
// a file beside the database for as long as it runs, and a second server refuses to start. The
// same file counts the operator's commands (`ninefleets-server admin`), which write beside the
// running server: the server sees the count change and reads every table afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace nfserver::store {

class DatabaseLock {
 public:
  // Takes the lock of the database at `database` (the file "<database>.lock"); nothing, with a
  // message for the operator, when another process holds it or the file cannot be made.
  static std::unique_ptr<DatabaseLock> Take(const std::string& database, std::string& error);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  // How many writes of other programs were announced so far.
  std::uint64_t OutsideWrites() const;

 private:
  DatabaseLock(int fd, std::uint64_t* count) : fd_(fd), count_(count) {}
  int fd_;
  std::uint64_t* count_;  // in the file, shared with every process that maps it
};

// Announces that this process wrote to the database at `database` beside the server that holds
// its lock (there need be none). False when the lock file cannot be opened.
bool AnnounceOutsideWrite(const std::string& database);

}  // namespace nfserver::store
