// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/log.h"
#include "platform/utc_time.h"

namespace platform {
namespace {

// Stores ints and strings by key in one SQLite table, with changes staged in a map. Open runs
// TryOpen and, on damage, moves the file away and runs it once more; a handle that passes goes to
// the store, which then owns it. Getters go through Lookup, which asks the staged map before the
// table, while setters touch only the map. Save writes the map to the table in one transaction and
// empties it only after the commit.
enum class OpenOutcome { kOk, kDamaged, kFailed };

// `db` is non-null only with kOk, and the receiver must then close it. With the other outcomes
// TryOpen has already closed the handle, and `reason` holds text for the log.
struct Opened {
  sqlite3* db = nullptr;
  OpenOutcome outcome = OpenOutcome::kFailed;
  std::string reason;
};

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff gives 11, SQLITE_CORRUPT. Busy or permission errors do not count, so a file is not moved
// aside for them.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs one statement that may return rows; the first column of the first row goes to `first`.
int Run(sqlite3* db, const char* sql, std::string* first = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool got = false;
  // Steps to the end even after the first row is kept, so that an error on a later row still
  // reaches the caller.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && !got) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *first = text ? reinterpret_cast<const char*>(text) : "";
      got = true;
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Opened TryOpen(const std::filesystem::path& file, int busyTimeoutMs) {
  Opened out;
  int rc =
      sqlite3_open_v2(file.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, const std::string& what) {
    // The message belongs to the handle, so it is read before the close. SQLite usually gives a
    // handle even when opening fails, and that one must be closed too.
    out.reason = what + ": " + (out.db ? sqlite3_errmsg(out.db) : sqlite3_errstr(code));
    out.outcome = IsDamage(code) ? OpenOutcome::kDamaged : OpenOutcome::kFailed;
    sqlite3_close_v2(out.db);
    out.db = nullptr;
    return out;
  };
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(out.db, 1);
  sqlite3_busy_timeout(out.db, busyTimeoutMs);

  // Switching a fresh file to WAL needs the file to itself. A second process opening it at the
  // same moment is told "busy" at once, without the busy handler, so the switch is tried again
  // for as long as the busy timeout allows.
  // A fresh file gets 16 KiB pages: a saved match of a hundred kilobytes then goes to the log in a
  // quarter of the writes. A file made before keeps its own page size.
  Run(out.db, "PRAGMA page_size=16384");
  std::string mode;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  while ((rc = Run(out.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK &&
         (rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (rc != SQLITE_OK) return fail(rc, "journal mode");
  // SQLite answers with the mode now in force and can return SQLITE_OK while keeping the old one.
  // That counts as a failure, not as damage, so the file stays where it is.
  if (mode != "wal") return fail(SQLITE_ERROR, "journal mode " + mode);
  // Unlike WAL mode, this setting is not kept in the file, so each connection has to set it.
  if ((rc = Run(out.db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "synchronous");

  std::string verdict;
  if ((rc = Run(out.db, "PRAGMA integrity_check", &verdict)) != SQLITE_OK)
    return fail(rc, "integrity check");
  if (verdict != "ok") {
    sqlite3_close_v2(out.db);
    out.db = nullptr;
    out.outcome = OpenOutcome::kDamaged;
    out.reason = "integrity check: " + verdict;
    return out;
  }
  // The value column has no declared type, so integers and text keep their own kind.
  if ((rc = Run(out.db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value)")) !=
      SQLITE_OK)
    return fail(rc, "create table");
  out.outcome = OpenOutcome::kOk;
  return out;
}

// Finalizes its statement on every way out of a scope. A failed prepare leaves get() null, which
// the user must check; finalizing null does nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file,
                                               std::chrono::milliseconds busyTimeout) {
  const int timeoutMs = static_cast<int>(busyTimeout.count());
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  Opened opened = TryOpen(file, timeoutMs);
  if (opened.outcome == OpenOutcome::kDamaged) {
    const auto aside = SetFileAside(file);
    if (!aside) {
      Log("store: ", file.string(), " is damaged (", opened.reason, ") and could not be set aside");
      return nullptr;
    }
    Log("store: ", file.string(), " is damaged (", opened.reason, "); set aside as ",
        aside->string(), ", starting a fresh store");
    // Tried only once more: a second damaged result ends in the failure below, not in a loop.
    opened = TryOpen(file, timeoutMs);
  }
  if (opened.outcome != OpenOutcome::kOk) {
    Log("store: cannot open ", file.string(), " (", opened.reason, ")");
    return nullptr;
  }
  return std::unique_ptr<SqliteStore>(new SqliteStore(file, opened.db));
}

SqliteStore::SqliteStore(std::filesystem::path file, sqlite3* db)
    : file_(std::move(file)), db_(db) {}

SqliteStore::~SqliteStore() {
  if (!pending_.empty()) Log("store: closing with ", pending_.size(), " unsaved changes");
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  sqlite3_close_v2(db_);
}

std::optional<SqliteStore::Value> SqliteStore::ReadStored(const std::string& key) {
  Statement select(db_, "SELECT value FROM kv WHERE key = ?1");
  sqlite3_stmt* s = select.get();
  if (!s) {
    Log("store: read failed: ", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    Log("store: read of \"", key, "\" failed: ", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  switch (sqlite3_column_type(s, 0)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(s, 0);
      // An integer outside the range of int, such as 3000000000, reads as absent instead of being
      // cut to a different number.
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
      return Value(static_cast<int>(v));
    }
    case SQLITE_TEXT: {
      // The text is fetched before its byte count, the order SQLite asks for. The count keeps text
      // with embedded zero bytes whole.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      return Value(std::string(text ? text : "", sqlite3_column_bytes(s, 0)));
    }
    default:
      return std::nullopt;
  }
}

std::optional<SqliteStore::Value> SqliteStore::Lookup(const std::string& key) {
  auto it = pending_.find(key);
  // A pending delete is found here as an empty optional and returned as such, so the old row stays
  // hidden until Save removes it.
  if (it != pending_.end()) return it->second;
  return ReadStored(key);
}

int SqliteStore::GetInt(const std::string& key, int fallback) {
  const auto v = Lookup(key);
  // Kinds are not converted: a key holding the text "5" gives the fallback.
  if (v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
  return fallback;
}

void SqliteStore::SetInt(const std::string& key, int value) {
  pending_[key] = Value(value);
}

std::string SqliteStore::GetString(const std::string& key, const std::string& fallback) {
  auto v = Lookup(key);
  if (v && std::holds_alternative<std::string>(*v)) return std::move(std::get<std::string>(*v));
  return fallback;
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
  pending_[key] = Value(value);
}

bool SqliteStore::HasKey(const std::string& key) {
  return Lookup(key).has_value();
}

void SqliteStore::DeleteKey(const std::string& key) {
  // The entry stays in the map as a deletion mark. Erasing it would let the stored row show again
  // and leave Save nothing to delete.
  pending_[key] = std::nullopt;
}

bool SqliteStore::Save() {
  if (pending_.empty()) return true;
  // IMMEDIATE takes the write lock at once (waiting up to the busy timeout for another process),
  // so the transaction never has to be abandoned half-way for a lock upgrade.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log("store: save failed to start: ", sqlite3_errmsg(db_));
    return false;
  }
  {
    if (!upsert_)
      sqlite3_prepare_v2(db_,
                         "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &upsert_, nullptr);
    if (!remove_) sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &remove_, nullptr);
    if (!upsert_ || !remove_) rc = sqlite3_errcode(db_);
    // The map holds one entry per key, the last change made to it, so the order of writing does
    // not matter. The first error ends the loop.
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
      const std::string& key = it->first;
      sqlite3_stmt* s = it->second ? upsert_ : remove_;
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (it->second) {
        if (const int* i = std::get_if<int>(&*it->second)) {
          sqlite3_bind_int(s, 2, *i);
        } else {
          const std::string& text = std::get<std::string>(*it->second);
          sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
      }
      rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      // A kept statement lets go of its bound text and of the table at once.
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log("store: save failed: ", sqlite3_errmsg(db_));
    // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is then on
    // again, and a ROLLBACK would only fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  pending_.clear();
  return true;
}

}  // namespace platform
