// SPDX-License-Identifier: GPL-3.0-or-later
// PostgreSQL connections for the store (libpqxx). Several server processes may share the
// database: every table write compares the row's revision, so no process needs to hold state.
#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "server/store/sql.h"
#include "server/store/store.h"

namespace nfserver::store {
namespace {

// As many as the server has worker threads, so that no request waits for a connection.
const int kConnections = std::max(8, static_cast<int>(std::thread::hardware_concurrency()) + 1);

// Counts the connections of one store made anew after a loss: once one of them reaches the
// database again, the others stop waiting out their back-off and try at once, so that a database
// that is back serves every request rather than only those that land on a lucky connection.
using Reconnects = std::shared_ptr<std::atomic<std::uint64_t>>;

class PgConnection final : public SqlConnection {
 public:
  PgConnection(std::string url, Reconnects reconnects)
      : url_(std::move(url)), reconnects_(std::move(reconnects)) {
    Connect();
  }

  Dialect Kind() const override { return Dialect::kPostgres; }

  void Prepare() override {
    try {
      for (const auto& s : Statements()) conn_->prepare(s.name, s.sql);
      prepared_ = true;
    } catch (const std::exception& e) {
      throw StoreError(std::string("cannot prepare: ") + e.what());
    }
  }

  SqlResult Run(std::string_view name, const std::vector<SqlValue>& params) override {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*n);
        values[i] = texts[i].c_str();
      } else if (const auto* t = std::get_if<std::string>(&params[i])) {
        values[i] = t->c_str();
      }
    }
    const std::string statement(name);
    if (work_) {
      // Inside a transaction a lost link fails the whole transaction; the caller answers 503.
      return AsStoreError([&] {
        return Convert(work_->exec_prepared(statement, pqxx::prepare::make_dynamic_params(values)));
      });
    }
    for (int attempt = 0;; ++attempt) {
      EnsureConnected();
      try {
        pqxx::nontransaction once(*conn_);
        return Convert(once.exec_prepared(statement, pqxx::prepare::make_dynamic_params(values)));
      } catch (const std::exception& e) {
        // The database restarted or the link dropped: outside a transaction the statement is
        // sent once more on a new connection.
        if (attempt > 0 || Open()) throw StoreError(std::string("database: ") + e.what());
      }
    }
  }

  SqlResult Literal(const std::string& sql) override {
    if (work_) return AsStoreError([&] { return Convert(work_->exec(sql)); });
    EnsureConnected();
    return AsStoreError([&] {
      pqxx::nontransaction once(*conn_);
      return Convert(once.exec(sql));
    });
  }

  void Begin() override {
    EnsureConnected();
    AsStoreError([&] { work_ = std::make_unique<pqxx::work>(*conn_); });
  }

  void Commit() override {
    auto work = std::move(work_);
    AsStoreError([&] {
      if (work) work->commit();
    });
  }

  void Rollback() override {
    auto work = std::move(work_);
    AsStoreError([&] {
      if (work) work->abort();
    });
  }

 private:
  // Runs `step`; whatever the database library throws leaves as a StoreError.
  template <class Step>
  static auto AsStoreError(Step&& step) -> decltype(step()) {
    try {
      return step();
    } catch (const StoreError&) {
      throw;
    } catch (const std::exception& e) {
      throw StoreError(std::string("database: ") + e.what());
    }
  }

  static SqlResult Convert(const pqxx::result& r) {
    SqlResult out;
    out.affected = static_cast<std::int64_t>(r.affected_rows());
    for (const auto& row : r) {
      SqlRow values;
      values.reserve(row.size());
      for (const auto& field : row) {
        if (field.is_null()) {
          values.emplace_back(std::nullopt);
        } else {
          values.emplace_back(std::string(field.c_str(), field.size()));
        }
      }
      out.rows.push_back(std::move(values));
    }
    return out;
  }

  bool Open() const { return conn_ && conn_->is_open(); }

  void Connect() {
    try {
      conn_ = std::make_unique<pqxx::connection>(url_);
    } catch (const std::exception& e) {
      conn_.reset();
      throw StoreError(std::string("cannot reach the database: ") + e.what());
    }
  }

  // A connection that is gone is made anew, the first time at once and then after waits that
  // double up to two seconds: while the database is away most requests answer at once instead
  // of each one waiting for a connection attempt that may take seconds to fail.
  void EnsureConnected() {
    if (Open()) return;
    const auto now = std::chrono::steady_clock::now();
    const auto wait = std::chrono::milliseconds(failures_ == 0 ? 0 : 125 << std::min(failures_, 4));
    const auto reconnects = reconnects_->load();
    if (!conn_ && now - last_attempt_ < wait && reconnects == seen_reconnects_)
      throw StoreError("the database is unavailable");
    last_attempt_ = now;
    seen_reconnects_ = reconnects;
    conn_.reset();
    try {
      Connect();
      if (prepared_) Prepare();
    } catch (...) {
      conn_.reset();
      ++failures_;
      throw;
    }
    if (failures_ > 0) seen_reconnects_ = ++*reconnects_;
    failures_ = 0;
  }

  std::string url_;
  std::unique_ptr<pqxx::connection> conn_;  // empty while the database cannot be reached
  std::unique_ptr<pqxx::work> work_;
  bool prepared_ = false;
  std::chrono::steady_clock::time_point last_attempt_{};
  int failures_ = 0;  // connection attempts that failed in a row
  Reconnects reconnects_;
  std::uint64_t seen_reconnects_ = 0;  // the store's count at this connection's last attempt
};

}  // namespace

std::unique_ptr<Store> OpenPgStore(const std::string& url, std::string& error) {
  // A database that does not answer is given up on after a few seconds, not the system's minutes.
  setenv("PGCONNECT_TIMEOUT", "3", 0);
  try {
    std::vector<std::unique_ptr<SqlConnection>> connections;
    const auto reconnects = std::make_shared<std::atomic<std::uint64_t>>(0);
    for (int i = 0; i < kConnections; ++i) {
      auto c = std::make_unique<PgConnection>(url, reconnects);
      if (i == 0) Migrate(*c);
      c->Prepare();
      connections.push_back(std::move(c));
    }
    return MakeSqlStore(std::make_unique<ConnectionPool>(std::move(connections)));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace nfserver::store
