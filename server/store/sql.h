// SPDX-License-Identifier: GPL-3.0-or-later
// The small SQL layer under SqlStore: named statements prepared once per connection, values
// passed as integers or text, rows read back as text.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nfserver::store {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
  std::vector<SqlRow> rows;
  std::int64_t affected = 0;
};

struct Statement {
  const char* name;
  const char* sql;  // parameters are $1, $2, ... in both dialects
};

// Every statement the store runs. Nothing else reaches the database but the schema migrations.
const std::vector<Statement>& Statements();
// Statements that only PostgreSQL runs, besides those: what SQLite cannot say in one statement.
const std::vector<Statement>& PgStatements();

enum class Dialect { kSqlite, kPostgres };

// The schema, one entry per version, in order; {ID} stands for the dialect's row id column.
const std::vector<std::string>& Migrations();

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual Dialect Kind() const = 0;
  // Runs a prepared statement by name. Throws StoreError.
  virtual SqlResult Run(std::string_view name, const std::vector<SqlValue>& params) = 0;
  // Runs literal SQL of our own (the schema only, never with outside values). Throws StoreError.
  virtual SqlResult Literal(const std::string& sql) = 0;
  // Prepares every statement of Statements(); after Migrate.
  virtual void Prepare() = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// A fixed set of connections, each used by one thread at a time.
class ConnectionPool {
 public:
  explicit ConnectionPool(std::vector<std::unique_ptr<SqlConnection>> connections);

  class Lease {
   public:
    Lease(ConnectionPool& pool, SqlConnection* c) : pool_(pool), c_(c) {}
    ~Lease() { pool_.Release(c_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlConnection* operator->() const { return c_; }
    SqlConnection& operator*() const { return *c_; }

   private:
    ConnectionPool& pool_;
    SqlConnection* c_;
  };

  Lease Acquire();

 private:
  void Release(SqlConnection* c);
  std::vector<std::unique_ptr<SqlConnection>> all_;
  std::vector<SqlConnection*> free_;
  std::mutex mutex_;
  std::condition_variable ready_;
};

// The store over a pool of SQL connections of either dialect. With a group connection, table
// writes of concurrent requests share transactions on it (SQLite, where writers take turns);
// without one, each write commits on its own (PostgreSQL, which commits writers side by side).
std::unique_ptr<class Store> MakeSqlStore(std::unique_ptr<ConnectionPool> pool,
                                          std::unique_ptr<SqlConnection> group_connection = {});

// Brings the schema of the database up to the newest version. Throws StoreError.
void Migrate(SqlConnection& c);

}  // namespace nfserver::store
