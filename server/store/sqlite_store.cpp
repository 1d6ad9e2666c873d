// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite connections for the store: WAL so that polls read while a turn is written, and
// synchronous=FULL so that an answered turn survives a crash of the machine. Writers of this
// process take turns on one lock instead of meeting SQLite's busy back-off.
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include <algorithm>
#include <thread>

#include "server/store/processors.h"
#include "server/store/sql.h"
#include "server/store/store.h"

namespace nfserver::store {
namespace {

// Twice as many as the server has database threads (one a processor the process may run on, and
// one more), so that no request waits for a connection: a reader holds one only for its
// statement, and writes go through the group.
const int kConnections = std::max(8, 2 * ProcessorsOfProcess() + 1);

class SqliteConnection final : public SqlConnection {
 public:
  SqliteConnection(const std::string& path, std::shared_ptr<std::mutex> write_lock)
      : write_lock_(std::move(write_lock)) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    Literal("PRAGMA journal_mode=WAL");
    Literal("PRAGMA synchronous=FULL");
    Literal("PRAGMA foreign_keys=ON");
    // The WAL is copied back into the database once it holds this many pages (about 40 MB)
    // rather than SQLite's thousand. The copy runs inside the commit that fills the WAL, which
    // is the group commit every waiting turn is answered from; the same few pages of the busy
    // tables are written again and again, so a longer WAL copies each of them once for many
    // commits. Measured on 64 tables taking turns: about a fifth more turns a second.
    Literal("PRAGMA wal_autocheckpoint=10000");
  }

  ~SqliteConnection() override {
    for (auto& [name, stmt] : statements_) sqlite3_finalize(stmt);
    for (auto& [sql, stmt] : controls_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  Dialect Kind() const override { return Dialect::kSqlite; }

  void Prepare() override {
    for (const auto& s : Statements()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
          SQLITE_OK)
        throw StoreError(std::string("cannot prepare ") + s.name + ": " + sqlite3_errmsg(db_));
      statements_[s.name] = stmt;
    }
  }

  SqlResult Run(std::string_view name, const std::vector<SqlValue>& params) override {
    const auto it = statements_.find(std::string(name));
    if (it == statements_.end()) throw StoreError("no statement " + std::string(name));
    sqlite3_stmt* stmt = it->second;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string key = std::string("$").append(std::to_string(i + 1));
      const int index = sqlite3_bind_parameter_index(stmt, key.c_str());
      if (index == 0) continue;
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        rc = sqlite3_bind_int64(stmt, index, *n);
      } else if (const auto* t = std::get_if<std::string>(&params[i])) {
        rc = sqlite3_bind_text(stmt, index, t->data(), static_cast<int>(t->size()),
                               SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(stmt, index);
      }
      if (rc != SQLITE_OK) throw StoreError("cannot bind: " + std::string(sqlite3_errmsg(db_)));
    }
    std::unique_lock<std::mutex> lock;
    if (!in_transaction_ && !sqlite3_stmt_readonly(stmt))
      lock = std::unique_lock<std::mutex>(*write_lock_);
    SqlResult result = Step(stmt);
    sqlite3_reset(stmt);
    return result;
  }

  SqlResult Literal(const std::string& sql) override {
    // The short statements of transactions and savepoints come again and again: they are
    // prepared once.
    if (sql.size() < 64) {
      auto& stmt = controls_[sql];
      if (!stmt) {
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
            SQLITE_OK) {
          controls_.erase(sql);
          throw StoreError(std::string("bad SQL: ") + sqlite3_errmsg(db_));
        }
        if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
          sqlite3_finalize(stmt);  // more than one statement: run by the general way below
          stmt = nullptr;
        }
      }
      if (stmt) {
        sqlite3_reset(stmt);
        SqlResult result = Step(stmt);
        sqlite3_reset(stmt);
        return result;
      }
    }
    SqlResult last;
    const char* tail = sql.c_str();
    while (tail && *tail) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db_, tail, -1, &stmt, &tail) != SQLITE_OK)
        throw StoreError(std::string("bad schema SQL: ") + sqlite3_errmsg(db_));
      if (!stmt) continue;  // whitespace or a comment
      try {
        last = Step(stmt);
      } catch (...) {
        sqlite3_finalize(stmt);
        throw;
      }
      sqlite3_finalize(stmt);
    }
    return last;
  }

  void Begin() override {
    transaction_lock_ = std::unique_lock<std::mutex>(*write_lock_);
    try {
      Literal("BEGIN IMMEDIATE");
    } catch (...) {
      transaction_lock_.unlock();
      throw;
    }
    in_transaction_ = true;
  }

  void Commit() override { End("COMMIT"); }
  void Rollback() override { End("ROLLBACK"); }

 private:
  void End(const char* sql) {
    in_transaction_ = false;
    try {
      Literal(sql);
    } catch (...) {
      if (transaction_lock_.owns_lock()) transaction_lock_.unlock();
      throw;
    }
    if (transaction_lock_.owns_lock()) transaction_lock_.unlock();
  }

  SqlResult Step(sqlite3_stmt* stmt) {
    SqlResult result;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw StoreError("database: " + why);
      }
      const int n = sqlite3_column_count(stmt);
      SqlRow row;
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          row.emplace_back(
              std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
        }
      }
      result.rows.push_back(std::move(row));
    }
    result.affected = sqlite3_changes(db_);
    return result;
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::unordered_map<std::string, sqlite3_stmt*> controls_;  // short literal statements
  std::shared_ptr<std::mutex> write_lock_;
  std::unique_lock<std::mutex> transaction_lock_;
  bool in_transaction_ = false;
};

// SQLite keeps a row's values one after another, so a value stored after a table's state (about
// 10 KB, on pages of its own) is reached only by reading the state's pages too. The revision and
// phase that every request reads come first, the state last: a database made with another
// order is rebuilt once, its id counter kept so that no table id is ever given twice.
void PutStateLast(SqlConnection& c) {
  // The columns as they are (name, type, not null, default, key), and the indexes to make again.
  const auto columns = c.Literal(
      "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('games') ORDER BY "
      "cid");
  if (columns.rows.empty() || columns.rows.back()[0].value_or("") == "state") return;
  std::string definitions, state, names;
  for (const auto& row : columns.rows) {
    const std::string name = row[0].value_or("");
    std::string definition = "\"" + name + "\" " + row[1].value_or("");
    if (row[4].value_or("0") != "0") definition += " PRIMARY KEY AUTOINCREMENT";
    if (row[2].value_or("0") != "0") definition += " NOT NULL";
    if (row[3]) definition += " DEFAULT " + *row[3];
    if (name == "state") {
      state = definition;
      continue;
    }
    definitions += definition + ",\n";
    names += "\"" + name + "\", ";
  }
  definitions += state;
  names += "\"state\"";
  const auto indexes = c.Literal(
      "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'games' AND sql IS NOT "
      "NULL");
  c.Begin();
  try {
    c.Literal("CREATE TABLE games_new (\n" + definitions + "\n)");
    c.Literal("INSERT INTO games_new (" + names + ") SELECT " + names + " FROM games");
    c.Literal("DELETE FROM sqlite_sequence WHERE name = 'games_new'");
    c.Literal(
        "INSERT INTO sqlite_sequence (name, seq) SELECT 'games_new', seq FROM sqlite_sequence "
        "WHERE name = 'games'");
    c.Literal("DROP TABLE games");
    c.Literal("ALTER TABLE games_new RENAME TO games");
    for (const auto& row : indexes.rows) c.Literal(row[0].value_or(""));
    c.Commit();
  } catch (...) {
    try {
      c.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
  // Each connection is used by one thread at a time, and SQLite's memory statistics would take
  // one global lock on every allocation: both are turned off before SQLite starts.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  if (!configured) {
    error = "SQLite cannot start";
    return nullptr;
  }
  try {
    auto lock = std::make_shared<std::mutex>();
    std::vector<std::unique_ptr<SqlConnection>> connections;
    for (int i = 0; i < kConnections; ++i) {
      auto c = std::make_unique<SqliteConnection>(path, lock);
      if (i == 0) {
        Migrate(*c);
        PutStateLast(*c);
      }
      c->Prepare();
      connections.push_back(std::move(c));
    }
    auto group = std::make_unique<SqliteConnection>(path, lock);
    group->Prepare();
    return MakeSqlStore(std::make_unique<ConnectionPool>(std::move(connections)), std::move(group));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace nfserver::store
