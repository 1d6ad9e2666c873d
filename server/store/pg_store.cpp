// SPDX-License-Identifier: GPL-3.0-or-later
// PostgreSQL connections for the store (libpq). Several server processes may share the
// database: every table write compares the row's revision, so no process needs to hold state.
//
// Each round trip to the database costs both sides a wake-up or two, and on a busy cluster the
// database is the part all processes share: a transaction's BEGIN therefore travels with its
// first statement, in one round trip, instead of on its own.
#include <libpq-fe.h>
#include <sched.h>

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

// As many as the server has database threads (one more than the processors it may run on, at
// least 8), so that no request waits for a connection and the database holds no idle ones.
int Connections() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0
                             ? CPU_COUNT(&set)
                             : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(8, processors + 1);
}

// Counts the connections of one store made anew after a loss: once one of them reaches the
// database again, the others stop waiting out their back-off and try at once, so that a database
// that is back serves every request rather than only those that land on a lucky connection.
using Reconnects = std::shared_ptr<std::atomic<std::uint64_t>>;

struct ConnectionGone {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultGone {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultGone>;

std::string Trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class PgConnection final : public SqlConnection {
 public:
  PgConnection(std::string url, Reconnects reconnects)
      : url_(std::move(url)), reconnects_(std::move(reconnects)) {
    Connect();
  }

  Dialect Kind() const override { return Dialect::kPostgres; }

  void Prepare() override {
    for (const auto* list : {&Statements(), &PgStatements()})
      for (const auto& s : *list) {
        const Result r(PQprepare(conn_.get(), s.name, s.sql, 0, nullptr));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
          throw StoreError(std::string("cannot prepare ") + s.name + ": " + Message(r.get()));
      }
    prepared_ = true;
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
    if (in_transaction_) {
      // Inside a transaction a lost link fails the whole transaction; the caller answers 503.
      Result r = begun_ ? Exec(statement, values) : BeginWith(statement, values);
      return Checked(std::move(r));
    }
    for (int attempt = 0;; ++attempt) {
      EnsureConnected();
      Result r = Exec(statement, values);
      if (Succeeded(r.get())) return Convert(r.get());
      // The database restarted or the link dropped: outside a transaction the statement is
      // sent once more on a new connection.
      if (attempt > 0 || Open()) throw StoreError("database: " + Message(r.get()));
    }
  }

  SqlResult Literal(const std::string& sql) override {
    if (in_transaction_) {
      if (!begun_) SendBegin();
      return Checked(conn_ ? Result(PQexec(conn_.get(), sql.c_str())) : nullptr);
    }
    EnsureConnected();
    Result r(PQexec(conn_.get(), sql.c_str()));
    if (!Succeeded(r.get())) throw StoreError("database: " + Message(r.get()));
    return Convert(r.get());
  }

  // The BEGIN waits for the transaction's first statement, and a transaction that ran none
  // costs no round trip at all.
  void Begin() override {
    EnsureConnected();
    in_transaction_ = true;
    begun_ = false;
    failed_ = false;
  }

  void Commit() override {
    if (!in_transaction_) return;
    const bool begun = begun_, failed = failed_;
    in_transaction_ = begun_ = failed_ = false;
    if (!begun) return;
    if (failed) {
      // The database keeps nothing of a transaction one of whose statements failed.
      Result(PQexec(conn_.get(), "ROLLBACK"));
      throw StoreError("database: the transaction failed and was not kept");
    }
    const Result r(PQexec(conn_.get(), "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StoreError("database: " + Message(r.get()));
    // A transaction the database had given up answers COMMIT with ROLLBACK.
    if (std::string_view(PQcmdStatus(r.get())) != "COMMIT")
      throw StoreError("database: the transaction was rolled back");
  }

  void Rollback() override {
    if (!in_transaction_) return;
    const bool begun = begun_;
    in_transaction_ = begun_ = failed_ = false;
    if (!begun || !Open()) return;
    const Result r(PQexec(conn_.get(), "ROLLBACK"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StoreError("database: " + Message(r.get()));
  }

 private:
  static bool Succeeded(const PGresult* r) {
    if (!r) return false;
    const auto status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }

  std::string Message(const PGresult* r) const {
    std::string m = r ? Trimmed(PQresultErrorMessage(r)) : "";
    if (m.empty()) m = Trimmed(PQerrorMessage(conn_.get()));
    return m.empty() ? "no answer" : m;
  }

  Result Exec(const std::string& statement, const std::vector<const char*>& values) {
    if (!conn_) return nullptr;  // dropped in the middle of a transaction
    return Result(PQexecPrepared(conn_.get(), statement.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0));
  }

  // A statement of a transaction that failed marks the transaction, which then keeps nothing.
  SqlResult Checked(Result r) {
    if (!Succeeded(r.get())) {
      failed_ = true;
      throw StoreError("database: " + Message(r.get()));
    }
    return Convert(r.get());
  }

  void SendBegin() {
    begun_ = true;
    const Result r(PQexec(conn_.get(), "BEGIN"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      failed_ = true;
      throw StoreError("database: " + Message(r.get()));
    }
  }

  // BEGIN and the transaction's first statement in one round trip, as a pipeline.
  Result BeginWith(const std::string& statement, const std::vector<const char*>& values) {
    PGconn* c = conn_.get();
    begun_ = true;
    failed_ = true;  // until BEGIN is known to have been taken
    if (!c || PQenterPipelineMode(c) != 1) throw StoreError("database: " + Message(nullptr));
    const bool sent =
        PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQsendQueryPrepared(c, statement.c_str(), static_cast<int>(values.size()), values.data(),
                            nullptr, nullptr, 0) == 1 &&
        PQpipelineSync(c) == 1;
    // The answers come in order, each followed by an empty one: BEGIN's, the statement's, then
    // the end of the pipeline. A link that breaks answers with empty ones only.
    std::vector<Result> answers;
    bool synced = false;
    for (int empty = 0; sent && !synced && empty < 2 && answers.size() <= 2;) {
      Result r(PQgetResult(c));
      if (!r) {
        ++empty;
      } else if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) {
        synced = true;
      } else {
        empty = 0;
        answers.push_back(std::move(r));
      }
    }
    if (!synced || answers.size() != 2 || PQexitPipelineMode(c) != 1) {
      const std::string message = Message(answers.empty() ? nullptr : answers.back().get());
      // Whatever the link still holds is of no use: the connection is made anew next time.
      conn_.reset();
      throw StoreError("database: " + message);
    }
    if (PQresultStatus(answers[0].get()) != PGRES_COMMAND_OK)
      throw StoreError("database: " + Message(answers[0].get()));
    failed_ = false;
    return std::move(answers[1]);
  }

  static SqlResult Convert(const PGresult* r) {
    SqlResult out;
    out.affected = std::atoll(PQcmdTuples(const_cast<PGresult*>(r)));
    const int rows = PQntuples(r), fields = PQnfields(r);
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      SqlRow values;
      values.reserve(static_cast<std::size_t>(fields));
      for (int f = 0; f < fields; ++f) {
        if (PQgetisnull(r, i, f)) {
          values.emplace_back(std::nullopt);
        } else {
          values.emplace_back(
              std::string(PQgetvalue(r, i, f), static_cast<std::size_t>(PQgetlength(r, i, f))));
        }
      }
      out.rows.push_back(std::move(values));
    }
    return out;
  }

  bool Open() const { return conn_ && PQstatus(conn_.get()) == CONNECTION_OK; }

  void Connect() {
    conn_.reset(PQconnectdb(url_.c_str()));
    if (!conn_) throw StoreError("cannot reach the database: out of memory");
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
      const std::string message = Trimmed(PQerrorMessage(conn_.get()));
      conn_.reset();
      throw StoreError("cannot reach the database: " + message);
    }
    // The database's notices ("already exists, skipping") are not the operator's concern.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
    // Every turn rewrites its table's state, which the database compresses: lz4 costs it a
    // fraction of the processor time of the built-in method. A database without it keeps that.
    Result(PQexec(conn_.get(), "SET default_toast_compression = 'lz4'"));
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
  std::unique_ptr<PGconn, ConnectionGone> conn_;  // empty while the database cannot be reached
  bool in_transaction_ = false;                   // between Begin and Commit or Rollback
  bool begun_ = false;   // the transaction's BEGIN has gone to the database
  bool failed_ = false;  // a statement of the transaction failed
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
    for (int i = 0, n = Connections(); i < n; ++i) {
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
