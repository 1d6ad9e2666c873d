// SPDX-License-Identifier: GPL-3.0-or-later
// The game server's contract: every script under /multiv4/multilogin/ and /multiv4/multigame/,
// the cabinet pages, the mail confirmation links, the avatars and /healthz, over one Store and
// one Mailer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/http/http_server.h"
#include "server/mail/mailer.h"
#include "server/store/store.h"

namespace nfserver {

// An application version as a number that orders versions: "major.minor.patch" (each part below
// 100) is major x 10000 + minor x 100 + patch; a bare number is itself, as older clients sent it.
// None for anything else.
std::optional<int> VersionNumber(const std::string& text);

// The first client version that leaves every turn to the server's referee and reads tables with
// the other seats' ships afloat left out; older clients are refused by default.
inline constexpr const char* kRefereeClientVersion = "1.1.0";
inline constexpr int kRefereeClientNumber = 10100;

struct Settings {
  std::vector<std::string> secrets;  // accepted request secrets (one is enough)
  std::string public_url;            // base of the links in mails, without a trailing "/"
  std::string gamename;              // when set, requests naming another game are refused
  std::string scorename;             // when set, requests naming another score table are refused
  int min_version = kRefereeClientNumber;  // loginfree.php answers "1000" below it
  int leave_seconds = 15;       // a seated player who has not polled for this long is gone
  int creator_seconds = 30;     // a waiting table whose creator is silent this long closes
  int chat_seconds = 3;         // a chat line stays in its receiver's tables this long
  int link_seconds = 3600;      // mail links expire after this
  int lock_minutes = 10;        // sign-ins refused this long after too many failures
  int max_failures = 5;         // failed sign-ins within lock_minutes that lock an account
  int keep_finished_days = 30;  // finished and closed tables are deleted after this
  int guest_days = 90;          // guests unused this long are deleted
  // Abuse limits per hour, shared by every server process through the database; 0: none.
  struct Limits {
    int registrations = 5;  // per client address
    int resets = 5;         // password resets per client address
    int mails = 5;          // mails to one recipient
    int guests = 60;        // new guest identities per client address
    int tables = 30;        // tables made per client address
    int signins = 30;       // failed sign-ins per client address
  } limits;
  int watch_per_minute = 240;  // spectator requests per client address and minute; 0: none
  int hash_threads = 2;        // threads that hash passwords, off the I/O threads
  int hash_queue = 16;         // sign-ins waiting for them; beyond it 503 at once
  // Threads that run every other request, which waits for the database, off the I/O threads;
  // 0: one more than the processors, at least eight. More requests than `database_queue`
  // waiting for one are answered 503 at once.
  int database_threads = 0;
  int database_queue = 20000;
};

// Milliseconds of the wall clock; replaceable so that the rules can be tested without waiting.
using Clock = std::function<std::int64_t()>;
std::int64_t WallClockMs();

class Service {
 public:
  Service(Settings settings, store::Store& store, mail::Mailer& mailer, Clock clock = WallClockMs);
  ~Service();
  http::Response Handle(const http::Request& request);
  // The same, from an I/O thread that must not wait: /healthz and /metrics are answered before
  // this returns; requests that hash a password are answered from the hashing threads, the rest
  // from the database threads; either at once with 503 when its queue is full.
  void Handle(http::Request request, http::Reply reply);
  // Retention: deletes old tables, links, guests, limit counts and replay digests.
  void Sweep();
  // Asks the database whether it answers; /healthz tells the last result. Run every second.
  void Probe();
  // An answered request, counted for /metrics.
  void Answered(const std::string& path, int status, double seconds);
  // Where /metrics reads the number of open connections.
  void CountConnectionsWith(std::function<long()> connections);
  // Tells the service that no other server process writes its database (SQLite, under the
  // database's lock), so that it may answer the polls of tables it holds current from memory;
  // `outside_writes` counts the writes of other programs (the operator's commands). Before
  // the first request.
  void SoleWriter(std::function<std::uint64_t()> outside_writes);
  // One operator command (`ninefleets-server admin`); its output, or false with the reason.
  bool Admin(const std::vector<std::string>& command, std::string& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nfserver
