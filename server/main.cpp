// SPDX-License-Identifier: GPL-3.0-or-later
// ninefleets-server: the game server of Nine Fleets.
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "server/api/service.h"
#include "server/http/http_server.h"
#include "server/mail/mailer.h"
#include "server/store/database_lock.h"
#include "server/store/store.h"
#include "server/web/web_files.h"

namespace {

// Turns the command line into settings and then either runs the game server or, when the first
// argument is "admin", carries out one operator command on the same kind of store. The server is
// put together in a fixed order: signal mask, database lock, store, mailer, web files, listening
// socket, service. The HTTP callbacks reach the service through a pointer that is filled only
// after the port is known, so Run must come last. While Run blocks, one thread waits for a stop
// signal and two others sweep and probe; they are joined before the service goes away. Settings
// that are refused end the process through Fail.
const char* kUsage =
    "usage: ninefleets-server --listen HOST:PORT --data DIR --secret-file FILE\n"
    "         [--database postgresql://...] [--database-password-file FILE]\n"
    "         [--smtp URL --mail-from ADDR] [--smtp-password-file FILE]\n"
    "         [--limits KIND=N,...] [--keep-finished-days N]\n"
    "         [--public-url URL] [--gamename NAME] [--scorename NAME] [--min-version N]\n"
    "         [--trusted-proxy ADDR]... [--connections-per-address N] [--watch-per-minute N]\n"
    "         [--web DIR]\n"
    "       ninefleets-server --help | --version\n"
    "\n"
    "  --listen       address and port to serve on, e.g. 127.0.0.1:8080\n"
    "  --data         data directory: the SQLite database, the mail outbox, the log\n"
    "  --secret-file  file of accepted request secrets, one a line\n"
    "  --database     keep everything in PostgreSQL instead of SQLite under --data\n"
    "  --smtp         send mail through this SMTP server (smtp:// or smtps://) instead of\n"
    "                 writing .eml files into DIR/outbox/\n"
    "  --mail-from    sender address of the mails\n"
    "  --public-url   base of the links in mails (default http://HOST:PORT)\n"
    "  --gamename     accept only this game name\n"
    "  --scorename    accept only this score table name\n"
    "  --min-version  refuse free sign-ins of application versions below N (such as 1.1.0;\n"
    "                 by default the first version the server referees, 1.1.0)\n"
    "  --trusted-proxy  a load balancer in front of the server, whose PROXY protocol (v2)\n"
    "                 header or X-Forwarded-For names the client; may be given again\n"
    "  --connections-per-address  open connections one client address may hold (64)\n"
    "  --watch-per-minute  spectator requests one client address may make a minute (240;\n"
    "                 0 turns the limit off)\n"
    "  --database-password-file, --smtp-password-file\n"
    "                 files holding the passwords of the database and of the SMTP server;\n"
    "                 or NINEFLEETS_DATABASE_PASSWORD and NINEFLEETS_SMTP_PASSWORD in the\n"
    "                 environment. Passwords are never taken from the command line.\n"
    "  --limits       abuse limits per hour, e.g. guests=60,tables=30: registrations, resets\n"
    "                 and guests, tables and failed signins per client address, mails per\n"
    "                 recipient; 0 turns one off\n"
    "  --keep-finished-days  days finished tables are kept (30)\n"
    "  --web          serve the built web game in DIR at /, and write its settings.json there\n"
    "\n"
    "       ninefleets-server admin (--data DIR | --database URL) COMMAND\n"
    "  complaints                 the complaints with their tables and messages\n"
    "  rename NETINDEX NAME       rename an account\n"
    "  block NETINDEX, unblock NETINDEX\n"
    "                             a blocked account signs in as a wrong password would\n"
    "  delete NETINDEX            delete an account and everything that names it\n"
    "  limits ADDRESS             the limits an address has hit this hour\n"
    "  sweep                      delete old tables, links and guests now\n";

// Flags that tune the server's clock rules for tests and operations; not in the usage text.
const char* kHidden[] = {
    "--leave-seconds", "--creator-seconds", "--chat-seconds",     "--threads",
    "--quiet",         "--hash-threads",    "--hash-queue",       "--head-seconds",
    "--idle-seconds",  "--link-seconds",    "--database-threads", "--database-queue"};

// Returns the exit code, so that main and Admin can report and leave in one statement.
int Fail(const std::string& message) {
  std::cerr << "ninefleets-server: " << message << "\n";
  return 2;
}

// A password from its file (the first line) or else from the environment; "" for none.
bool ReadPassword(const std::map<std::string, std::string>& flags, const std::string& flag,
                  const char* variable, std::string& password, std::string& error) {
  // Cleared first, so that a true return with an empty password means that none was given.
  password.clear();
  // The flag wins over the environment, and a named file that cannot be read is an error, not a
  // reason to fall back to the variable.
  if (const auto it = flags.find(flag); it != flags.end()) {
    std::ifstream in(it->second);
    if (!in) {
      error = "cannot read " + it->second;
      return false;
    }
    // getline drops the '\n'; the loop takes off the '\r' of a file with CRLF line ends. Spaces
    // stay, as they may belong to the password.
    std::getline(in, password);
    while (!password.empty() && (password.back() == '\r' || password.back() == '\n'))
      password.pop_back();
    return true;
  }
  if (const char* env = std::getenv(variable)) password = env;
  return true;
}

// True when a URL carries a password (user:password@ or a password parameter).
bool UrlHoldsPassword(const std::string& url) {
  const auto scheme = url.find("://");
  const auto start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto end = url.find_first_of("/?#", start);
  const std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  // The last '@' parts the user from the host, so an '@' inside the user part does not cut it
  // short.
  const auto at = authority.rfind('@');
  if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
    return true;
  // Catches a password given as a query parameter; the text is looked for anywhere in the URL.
  return url.find("password=") != std::string::npos;
}

// Takes the items from left to right and writes each into limits at once. Items before a bad one
// have already been stored when it returns false, so callers must give up then. A kind named twice
// keeps its last number, and kinds not named keep their defaults.
bool ParseLimits(const std::string& text, nfserver::Settings::Limits& limits, std::string& error) {
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    // Steps over the comma. In "guests=60,tables=30" the first item ends at 9 and the next starts
    // at 10; after the last one, at is past the size and the loop ends.
    at = end + 1;
    const auto eq = item.find('=');
    // Stays -1 when there is no '=', no number or one too large for an int, and the check below
    // then refuses the item. 0 passes, because it turns a limit off.
    int value = -1;
    try {
      if (eq != std::string::npos) value = std::stoi(item.substr(eq + 1));
    } catch (...) {
    }
    const std::string kind = item.substr(0, eq);
    int* target = kind == "registrations" ? &limits.registrations
                  : kind == "resets"      ? &limits.resets
                  : kind == "mails"       ? &limits.mails
                  : kind == "guests"      ? &limits.guests
                  : kind == "tables"      ? &limits.tables
                  : kind == "signins"     ? &limits.signins
                                          : nullptr;
    if (!target || value < 0) {
      error =
          "--limits takes KIND=N,... with KIND one of registrations, resets, mails, guests, "
          "tables, signins";
      return false;
    }
    *target = value;
  }
  return true;
}

// The SQLite database under --data.
std::string SqlitePath(const std::map<std::string, std::string>& flags) {
  // at() throws when --data is absent. Callers come here only without --database, after checking
  // that --data was given.
  return (std::filesystem::path(flags.at("--data")) / "ninefleets.sqlite").string();
}

// The store the flags name: PostgreSQL with --database, else SQLite under --data.
std::unique_ptr<nfserver::store::Store> OpenStore(const std::map<std::string, std::string>& flags,
                                                  std::string& error) {
  // --database takes precedence: with both flags, --data no longer decides where the tables are
  // kept.
  if (const auto it = flags.find("--database"); it != flags.end()) {
    const std::string& url = it->second;
    // rfind with position 0 matches only at the start of the string, so this is a prefix test.
    if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) {
      error = "--database takes a postgresql:// address";
      return nullptr;
    }
    // Command lines can be read by other users of the machine through the process list, hence the
    // refusal before anything connects.
    if (UrlHoldsPassword(url)) {
      error =
          "the --database address holds a password: give it in --database-password-file or "
          "NINEFLEETS_DATABASE_PASSWORD instead, out of sight of other users";
      return nullptr;
    }
    std::string password;
    if (!ReadPassword(flags, "--database-password-file", "NINEFLEETS_DATABASE_PASSWORD", password,
                      error))
      return nullptr;
    // The database client takes the password from its own environment variable.
    if (!password.empty()) setenv("PGPASSWORD", password.c_str(), 1);
    unsetenv("NINEFLEETS_DATABASE_PASSWORD");
    return nfserver::store::OpenPgStore(url, error);
  }
  return nfserver::store::OpenSqliteStore(SqlitePath(flags), error);
}

// ninefleets-server admin (--data DIR | --database URL) COMMAND...
int Admin(int argc, char** argv) {
  std::map<std::string, std::string> flags;
  std::vector<std::string> command;
  // Starts at 2, past the program name and "admin".
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" || arg == "--database" || arg == "--database-password-file" ||
        arg == "--limits" || arg == "--keep-finished-days") {
      if (i + 1 >= argc) return Fail("flag " + arg + " needs a value");
      flags[arg] = argv[++i];
    } else {
      // Whatever is not one of the flags above is a word of the command, in its order, so flags
      // may stand before, between or after the words. An unknown flag therefore reaches the
      // command too and is not refused here.
      command.push_back(arg);
    }
  }
  if (!flags.count("--data") && !flags.count("--database"))
    return Fail("admin needs --data DIR or --database URL\n" + std::string(kUsage));
  // With only --database there is no data directory and so no log file to open.
  if (flags.count("--data")) platform::OpenLogFile(flags["--data"]);
  nfserver::Settings settings;
  std::string error;
  if (flags.count("--limits") && !ParseLimits(flags["--limits"], settings.limits, error))
    return Fail(error);
  try {
    if (flags.count("--keep-finished-days"))
      settings.keep_finished_days = std::stoi(flags["--keep-finished-days"]);
  } catch (...) {
    return Fail("--keep-finished-days takes a number");
  }
  auto store = OpenStore(flags, error);
  if (!store) return Fail("storage: " + error);
  // The operator's commands send no mail.
  const auto mailer = nfserver::mail::MakeOutboxMailer("/nonexistent", "ninefleets@localhost");
  // The store and the mailer are declared before the service, so they are destroyed after it.
  nfserver::Service service(settings, *store, *mailer);
  std::string out;
  // A server running on this SQLite database reads its tables afresh after our writes, even
  // those of a command that failed half-way.
  struct Announce {
    // A reference, so flags must outlive the guard; it does, being declared at the top of the
    // function.
    const std::map<std::string, std::string>& flags;
    ~Announce() {
      // Runs on each way out of the try block below, after a command that throws as well.
      // PostgreSQL needs no announcement, because the lock and its count of outside writes are
      // used only with SQLite.
      if (!flags.count("--database")) nfserver::store::AnnounceOutsideWrite(SqlitePath(flags));
    }
  } announce{flags};
  try {
    // The command's text goes to stdout on success and to stderr on failure, with exit codes 0 and
    // 2, so scripts can tell them apart.
    const bool ok = service.Admin(command, out);
    (ok ? std::cout : std::cerr) << out;
    return ok ? 0 : 2;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument selects the admin commands, which have a flag set of their own; the
  // checks below do not apply to them.
  if (argc > 1 && std::string(argv[1]) == "admin") return Admin(argc, argv);
  std::map<std::string, std::string> flags;
  const char* known[] = {"--listen",
                         "--data",
                         "--secret-file",
                         "--database",
                         "--smtp",
                         "--mail-from",
                         "--public-url",
                         "--gamename",
                         "--scorename",
                         "--min-version",
                         "--trusted-proxy",
                         "--connections-per-address",
                         "--database-password-file",
                         "--smtp-password-file",
                         "--limits",
                         "--keep-finished-days",
                         "--watch-per-minute",
                         "--web"};
  std::vector<std::string> trusted_proxies;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "ninefleets-server " << platform::ApplicationVersion() << "\n";
      return 0;
    }
    // The one flag that is stored without a value, so it is dealt with before the code that takes
    // the next argument.
    if (arg == "--quiet") {
      flags[arg].assign(1, '1');  // not = "1": GCC 12 reports a false overlap there
      continue;
    }
    bool ok = false;
    for (const char* k : known) ok |= arg == k;
    for (const char* k : kHidden) ok |= arg == k;
    if (!ok) return Fail("unknown flag " + arg + "\n" + kUsage);
    if (i + 1 >= argc) return Fail("flag " + arg + " needs a value");
    // Takes the next argument as the value, whatever it looks like. A flag given again overwrites
    // its earlier value.
    flags[arg] = argv[++i];
    // The map keeps only the last value of a flag, so the repeatable one is gathered in a list as
    // well.
    if (arg == "--trusted-proxy") trusted_proxies.push_back(flags[arg]);
  }
  // --data is needed with PostgreSQL too: the log and the mail outbox still live there.
  for (const char* required : {"--listen", "--data", "--secret-file"})
    if (!flags.count(required)) return Fail(std::string("missing ") + required + "\n" + kUsage);

  const std::string listen = flags["--listen"];
  // The last colon parts host and port, so a host with colons of its own stays whole: "::1:8080"
  // gives "::1" and 8080.
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos) return Fail("--listen needs HOST:PORT");
  nfserver::http::ServerOptions options;
  options.address = listen.substr(0, colon);
  // stoi throws both for text that is no number and for one out of an int's range; either ends in
  // the same message.
  try {
    options.port = static_cast<unsigned short>(std::stoi(listen.substr(colon + 1)));
    if (flags.count("--threads")) options.threads = std::stoi(flags["--threads"]);
    if (flags.count("--head-seconds"))
      options.head_timeout = std::chrono::seconds(std::stoi(flags["--head-seconds"]));
    if (flags.count("--idle-seconds"))
      options.idle_timeout = std::chrono::seconds(std::stoi(flags["--idle-seconds"]));
    if (flags.count("--connections-per-address"))
      options.connections_per_address = std::stoi(flags["--connections-per-address"]);
  } catch (...) {
    return Fail("bad port or thread count");
  }
  options.log_requests = !flags.count("--quiet");
  options.trusted_proxies = trusted_proxies;
  // Declared before the server but filled only after Listen, since its settings need the real
  // port. The callbacks capture this pointer by reference and so see the service once it is there;
  // none of them may run before that.
  std::unique_ptr<nfserver::Service> service;
  options.on_answer = [&service](const std::string& path, int status, double seconds) {
    service->Answered(path, status, seconds);
  };

  const std::filesystem::path data = flags["--data"];
  std::error_code ec;
  // A directory that already exists is no error, so restarts pass through here unharmed.
  std::filesystem::create_directories(data, ec);
  if (ec) return Fail("cannot make the data directory: " + ec.message());
  platform::OpenLogFile(data);

  nfserver::Settings settings;
  {
    std::ifstream in(flags["--secret-file"]);
    if (!in) return Fail("cannot read the secret file");
    std::string line;
    while (std::getline(in, line)) {
      // Strips trailing blanks and the '\r' of CRLF files, which would otherwise become part of
      // the secret. Leading blanks are kept.
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
      // Empty lines and lines starting with '#' are skipped, so a secret cannot begin with '#'.
      // The order of the file is kept, and the web game below is given the last one.
      if (!line.empty() && line[0] != '#') settings.secrets.push_back(line);
    }
    if (settings.secrets.empty()) return Fail("the secret file holds no secret");
  }
  settings.public_url = flags.count("--public-url") ? flags["--public-url"] : "";
  // Trailing slashes go, so that a path can be added to the address. A value of slashes alone ends
  // up empty and gets the default after Listen.
  while (!settings.public_url.empty() && settings.public_url.back() == '/')
    settings.public_url.pop_back();
  // Reading with [] adds a missing flag to the map with an empty value. From here on count() no
  // longer tells whether these two were given.
  settings.gamename = flags["--gamename"];
  settings.scorename = flags["--scorename"];
  try {
    if (flags.count("--min-version")) {
      // Tests the result before using it: a text that is no version is refused here and does not
      // pass as a number.
      const auto version = nfserver::VersionNumber(flags["--min-version"]);
      if (!version) return Fail("--min-version takes a version such as 1.1.0");
      settings.min_version = *version;
    }
    // Settings whose flag is absent keep the defaults of Settings. The single try covers all the
    // conversions, so the message cannot name the flag at fault.
    if (flags.count("--leave-seconds"))
      settings.leave_seconds = std::stoi(flags["--leave-seconds"]);
    if (flags.count("--creator-seconds"))
      settings.creator_seconds = std::stoi(flags["--creator-seconds"]);
    if (flags.count("--chat-seconds")) settings.chat_seconds = std::stoi(flags["--chat-seconds"]);
    if (flags.count("--hash-threads")) settings.hash_threads = std::stoi(flags["--hash-threads"]);
    if (flags.count("--hash-queue")) settings.hash_queue = std::stoi(flags["--hash-queue"]);
    if (flags.count("--database-threads"))
      settings.database_threads = std::stoi(flags["--database-threads"]);
    if (flags.count("--database-queue"))
      settings.database_queue = std::stoi(flags["--database-queue"]);
    if (flags.count("--link-seconds")) settings.link_seconds = std::stoi(flags["--link-seconds"]);
    if (flags.count("--keep-finished-days"))
      settings.keep_finished_days = std::stoi(flags["--keep-finished-days"]);
    if (flags.count("--watch-per-minute"))
      settings.watch_per_minute = std::stoi(flags["--watch-per-minute"]);
  } catch (...) {
    return Fail("a number flag holds no number");
  }
  {
    std::string error;
    if (flags.count("--limits") && !ParseLimits(flags["--limits"], settings.limits, error))
      return Fail(error);
  }

  // SIGINT and SIGTERM are taken by one thread below, so that a stop is orderly. They are
  // blocked before the store, the pools and the event loops start their threads, which inherit
  // the mask: a signal left open on any of them would end the process on the spot.
  sigset_t signals;
  // The same set serves twice: to block the signals here and for sigwait in the watcher, which
  // needs them blocked.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  // One server process per SQLite database: it answers polls from what it knows of the tables,
  // which only its own writes change.
  std::unique_ptr<nfserver::store::DatabaseLock> sole;
  // Taken before the store is opened, so a second server on the same file stops before it touches
  // the database. With PostgreSQL sole stays null, and the code below tests for that.
  if (!flags.count("--database")) {
    sole = nfserver::store::DatabaseLock::Take(SqlitePath(flags), error);
    if (!sole) return Fail(error);
  }
  auto store = OpenStore(flags, error);
  if (!store) return Fail("storage: " + error);

  const std::string from =
      flags.count("--mail-from") ? flags["--mail-from"] : "ninefleets@localhost";
  std::unique_ptr<nfserver::mail::Mailer> mailer;
  // The mailer is chosen once, at the start. A failing SMTP server does not make mails fall back
  // to the outbox.
  if (flags.count("--smtp")) {
    if (UrlHoldsPassword(flags["--smtp"]))
      return Fail(
          "the --smtp address holds a password: give it in --smtp-password-file or "
          "NINEFLEETS_SMTP_PASSWORD instead, out of sight of other users");
    std::string password;
    if (!ReadPassword(flags, "--smtp-password-file", "NINEFLEETS_SMTP_PASSWORD", password, error))
      return Fail(error);
    unsetenv("NINEFLEETS_SMTP_PASSWORD");
    mailer = nfserver::mail::MakeSmtpMailer(flags["--smtp"], from, password);
  } else {
    mailer = nfserver::mail::MakeOutboxMailer((data / "outbox").string(), from);
  }

  // The web game, when asked for: its files at /, after the game's own endpoints.
  std::unique_ptr<nfserver::web::WebFiles> web;
  // Without --web the pointer stays null and each request goes to the service.
  if (flags.count("--web")) {
    web = nfserver::web::WebFiles::Open(flags["--web"], error);
    // The settings are written before the server listens, so a folder that cannot be written stops
    // the start and does not show up later as a broken page.
    if (!web || !web->WriteSettings(
                    {settings.gamename, settings.scorename, settings.secrets.back()}, error))
      return Fail(error);
  }

  // Web files are answered on the spot, in the calling thread; the rest is moved to the service,
  // which replies when it is ready. The request is moved only after Takes has turned it down, as
  // Takes and Answer still read it.
  nfserver::http::HttpServer server(
      options, nfserver::http::AsyncHandler(
                   [&service, &web](nfserver::http::Request r, nfserver::http::Reply reply) {
                     if (web && nfserver::web::WebFiles::Takes(r)) return reply(web->Answer(r));
                     service->Handle(std::move(r), std::move(reply));
                   }));
  // Listening comes before the service is made: with port 0 the system picks the port, and only
  // now can Port() tell it for the links in mails. Requests are not served until Run.
  if (!server.Listen(error)) return Fail(error);
  // Links in mails name the port actually listened on, unless a public address is given.
  if (settings.public_url.empty())
    settings.public_url = "http://" + options.address + ":" + std::to_string(server.Port());
  // Must stand after public_url is settled and before Run, whose callbacks use the service without
  // a null check.
  service = std::make_unique<nfserver::Service>(settings, *store, *mailer);
  // The service is reset before the server is destroyed, so the reference held by this callback
  // stays valid for as long as the service can call it.
  service->CountConnectionsWith([&server] { return server.ActiveConnections(); });
  // Only with SQLite: the count of outside writes tells the service that an admin command has
  // changed tables it knows from its own writes.
  if (sole) service->SoleWriter([&sole] { return sole->OutsideWrites(); });

  // Writing to a connection the client has closed would otherwise end the process; with the signal
  // ignored, the write returns an error instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread watcher([&] {
    int sig = 0;
    // Sleeps until one of the blocked signals is pending and takes it as a plain return value.
    // Stop can thus be called from ordinary code, free of the limits of a signal handler.
    sigwait(&signals, &sig);
    platform::Log("stopping on signal ", sig);
    server.Stop();
  });
  // Detached, because joining would wait for a signal if Run ever returned without one.
  watcher.detach();

  platform::Log("listening on ", options.address, ":", server.Port(), " with ",
                flags.count("--database") ? "PostgreSQL" : "SQLite", ", mail ",
                flags.count("--smtp") ? "by SMTP" : "to the outbox");
  // Retention runs now and then every ten minutes, beside the requests.
  std::mutex sweep_mutex;
  // One mutex, one condition and one flag serve both the sweeper and the prober, so a single
  // notify_all ends both.
  std::condition_variable sweep_wake;
  bool stopping = false;
  std::thread sweeper([&] {
    std::unique_lock lock(sweep_mutex);
    while (!stopping) {
      // The lock is let go during the sweep, which may take long; otherwise the prober and the
      // shutdown below would wait for it.
      lock.unlock();
      service->Sweep();
      lock.lock();
      // The predicate is checked before sleeping, so a stop set during the sweep ends the loop at
      // once. A spurious wake-up goes back to waiting.
      sweep_wake.wait_for(lock, std::chrono::minutes(10), [&] { return stopping; });
    }
  });

  // The database is asked every second whether it answers; /healthz tells the last answer.
  std::thread prober([&] {
    std::unique_lock lock(sweep_mutex);
    // Waits first and probes afterwards, unlike the sweeper. wait_for returns false when the
    // second has passed, which leads to a probe, and true once stopping is set, which ends the
    // loop. The pause starts after each probe, so a slow database is not asked twice at a time.
    while (!sweep_wake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; })) {
      lock.unlock();
      service->Probe();
      lock.lock();
    }
  });

  // Blocks here for the life of the server, until the watcher calls Stop and the worker threads
  // have finished.
  server.Run();
  {
    // The flag is set under the mutex: otherwise a thread that had just found it false but was not
    // yet asleep could miss the notify, and the sweeper would hold up the stop for ten minutes.
    std::lock_guard lock(sweep_mutex);
    stopping = true;
  }
  sweep_wake.notify_all();
  // Both threads call into the service, so they must be gone before it is reset.
  sweeper.join();
  prober.join();
  // Sign-ins still being hashed finish while the server's connections are still there.
  service.reset();
  platform::Log("stopped");
  // The other objects go in reverse order of declaration: the server first, then the web files,
  // mailer and store, and the database lock after the store, so that no other server can take the
  // database while this one still has it open.
  return 0;
}
