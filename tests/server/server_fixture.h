// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real ninefleets-server on 127.0.0.1 with a temporary data directory (SQLite, or a
// fresh PostgreSQL database when NF_TEST_PG_URL names a cluster), and speaks to it over HTTP
// the way the game's client does.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"

namespace nftest {

inline constexpr const char* kSecret = "test-secret-0123456789-abcdefghijklmn";

struct Reply {
  int status = 0;  // 0: no answer (connection failed)
  std::string body;
};

using Fields = std::vector<std::pair<std::string, std::string>>;
std::string FormBody(const Fields& fields);

// A throwaway directory removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// "sqlite" or "postgresql".
struct Backend {
  std::string name;
};

class ServerProcess {
 public:
  // Starts the server; `extra` are more flags. With the postgresql backend a new database is made
  // unless `extra` names one with --database.
  ServerProcess(const Backend& backend, std::vector<std::string> extra = {});
  ~ServerProcess();

  bool Start();  // (again) with the same data and database; waits until /healthz answers
  // The server's limit of open file descriptors, from the next Start; 0 leaves it as it is.
  void SetFdLimit(int limit) { fd_limit_ = limit; }
  void Kill();  // SIGKILL, and wait for it
  void Stop();  // SIGTERM, and wait for it
  // Later starts listen on the port of this one (a server that comes back where clients expect it).
  void KeepPort();

  unsigned short port() const { return port_; }
  // The PostgreSQL database made for this server, or "".
  const std::string& database() const { return database_; }
  const std::filesystem::path& data() const { return dir_.path(); }
  std::string Log() const;

  Reply Post(const std::string& path, const std::string& body,
             const std::string& content_type = "application/x-www-form-urlencoded") const;
  Reply Get(const std::string& target) const;
  // A script of the game's folders with secret_code first and "?timestamp=" appended.
  Reply Script(const std::string& script, Fields fields) const;
  // Bytes sent as they are; the whole answer as it came back.
  std::string Raw(const std::string& bytes) const;
  // The first column of the first row of a query on the server's database ("" for no row).
  std::string Query(const std::string& sql) const;
  // Runs `ninefleets-server admin` on this server's data or database; its output and exit code.
  std::pair<int, std::string> Admin(const std::vector<std::string>& command) const;

 private:
  TempDir dir_;
  std::vector<std::string> args_;
  std::string database_;
  unsigned short port_ = 0;
  pid_t pid_ = -1;
  int fd_limit_ = 0;
};

// A plain TCP connection to 127.0.0.1:port that reads with a time limit.
class RawConnection {
 public:
  explicit RawConnection(unsigned short port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return fd_ >= 0; }
  bool Send(const std::string& bytes);
  // What arrives within `seconds`; "" and closed() once the server has closed the connection.
  std::string Receive(double seconds);
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
};

// Runs a shell command once this test program has ended, however it ended: also when it is
// killed (a test's time limit ends it with SIGKILL, and then no destructor or TearDown runs) or
// crashes, so that a test that starts processes outside its own process tree stops them. A
// watcher of its own, outside this program's process tree and session so that what ends the
// program does not end the watcher too, waits for the end of a pipe whose writing end only this
// program holds. Disarm() once the command is not needed.
class RunWhenGone {
 public:
  explicit RunWhenGone(const std::string& command);
  ~RunWhenGone() { Disarm(); }
  RunWhenGone(const RunWhenGone&) = delete;
  RunWhenGone& operator=(const RunWhenGone&) = delete;
  void Disarm();

 private:
  std::string command_;
  int write_end_ = -1;
};

// The PostgreSQL address for tests, when the environment gives one.
std::optional<std::string> PgUrl();

// A PostgreSQL cluster of one test's own, in a temporary folder on a unix socket there, so that
// the test may stop and restart it without disturbing the others. As root it runs as the system
// user made for the test clusters.
class PgCluster {
 public:
  PgCluster();
  ~PgCluster();
  // False when PostgreSQL is not installed here.
  static bool Available();
  bool Start();
  // Stops at once, as a crash or a failover would.
  void StopImmediately();
  // The address of the cluster's own "postgres" database.
  std::string Url() const;

 private:
  bool Run(const std::string& command) const;
  TempDir dir_;
  std::string as_;  // the command prefix that runs a program as the cluster's owner
  std::unique_ptr<RunWhenGone> watcher_;  // stops the cluster when the test program is killed
};
// A new, empty database on that cluster; its address.
std::string MakePgDatabase(const std::string& base_url);

struct Device;

// A test run once per backend against a server of its own, started with Flags(). Without a
// PostgreSQL cluster the postgresql run is skipped (and fails on CI, which must have one).
class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  virtual std::vector<std::string> Flags() { return {}; }

  // The table `id` as device `d` polls it from the first turn on.
  Reply PollRaw(const Device& d, const std::string& id);
  // The same, read as a table; a failed test and an empty table when the reply is none.
  nf::GameState Poll(const Device& d, const std::string& id);
  // `state` posted as the turn of `sender`.
  Reply Turn(const nf::GameState& state, const Device& sender);

  std::unique_ptr<ServerProcess> server;
};

// The parameters of a BackendTest suite, and the name of each run.
inline auto AllBackends() {
  return ::testing::Values(Backend{"sqlite"}, Backend{"postgresql"});
}
inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param.name;
}

// One device of the game: its identity as the server gave it.
struct Device {
  std::string netindex, regtoken, gametoken;
  nf::Player AsPlayer(int seat, const std::string& name) const;
  nf::NetDataLogin Login() const;
};

Device SignInFree(const ServerProcess& server);

// Follows a mailed link (".../confirm.php?token=...") as its page's button does: a POST of the
// token with "confirm" or "refuse".
Reply DecideLink(const ServerProcess& server, const std::string& link,
                 const std::string& action = "confirm");

// A fleet of ten ships on fixed cells, and a match of `seats` seats: seat 0 for `creator`, the
// others free ("none"), the turn on seat 0.
std::shared_ptr<nf::DataField> TestFleet(int shift = 0);
nf::GameState NewMatch(const Device& creator, int seats);

// The table of a poll, with the per-poll turn clock set to 0, for byte comparisons.
std::string WithoutClock(const std::string& table);

}  // namespace nftest
