// SPDX-License-Identifier: GPL-3.0-or-later
// The key-value store of the game on disk: one SQLite file in the user data directory.
//
// Changes wait in memory (and are read back from there at once) until Save writes all of them in
// one transaction. The file runs in WAL mode with synchronous=FULL, so a committed Save survives
// a crash or a power cut, and a process killed between two Saves loses only what it had not
// saved. Several processes may share one file: writers wait for each other (busy timeout) and
// each Save is one immediate transaction.
//
// A file that is not a database, or fails its integrity check, is moved aside as
// "<name>.corrupt-<time>" and a fresh store starts in its place; the game never stops on it.
#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/file_text.h"
#include "platform/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStore : public KeyValueStore {
 public:
  // The name of the store file inside the user data directory.
  static constexpr const char* kFileName = "store.sqlite";

  // Opens (or creates) the store at `file`, setting a damaged file aside first. Nothing when even
  // a fresh file cannot be made there (the reason goes to the log).
  // `busyTimeout` is how long a Save waits for another process's transaction before it fails.
  static std::unique_ptr<SqliteStore> Open(
      const std::filesystem::path& file,
      std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(10000));
  ~SqliteStore() override;

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int GetInt(const std::string& key, int fallback = 0) override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& fallback = "") override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  void DeleteKey(const std::string& key) override;
  // One commit of every pending change. On failure the changes stay pending for the next Save.
  bool Save() override;

  const std::filesystem::path& file() const { return file_; }
  // True while changes wait for a Save.
  bool HasPending() const { return !pending_.empty(); }

 private:
  using Value = std::variant<int, std::string>;
  // A pending change: a new value, or nothing for a deleted key.
  using Change = std::optional<Value>;

  SqliteStore(std::filesystem::path file, sqlite3* db);
  std::optional<Value> Lookup(const std::string& key);
  std::optional<Value> ReadStored(const std::string& key);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  // The two statements of a Save, prepared at the first one and kept: preparing them is a good
  // part of a small Save.
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::map<std::string, Change> pending_;
};

}  // namespace platform
