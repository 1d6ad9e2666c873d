// ninefleets-server: the game server of Nine Fleets.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "server/api/service.h"
#include "server/http/http_server.h"
#include "server/mail/mailer.h"
#include "server/store/store.h"

namespace {

const char* kUsage =
    "usage: ninefleets-server --listen HOST:PORT --data DIR --secret-file FILE\n"
    "         [--database postgresql://...] [--smtp URL --mail-from ADDR]\n"
    "         [--public-url URL] [--gamename NAME] [--scorename NAME] [--min-version N]\n"
    "         [--trusted-proxy ADDR]... [--connections-per-address N]\n"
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
    "  --min-version  refuse free sign-ins of application versions below N\n"
    "  --trusted-proxy  a load balancer in front of the server, whose PROXY protocol (v2)\n"
    "                 header or X-Forwarded-For names the client; may be given again\n"
    "  --connections-per-address  open connections one client address may hold (64)\n";

// Flags that tune the server's clock rules for tests and operations; not in the usage text.
const char* kHidden[] = {"--leave-seconds", "--creator-seconds", "--chat-seconds",
                         "--threads",       "--quiet",           "--hash-threads",
                         "--hash-queue",    "--head-seconds",    "--idle-seconds"};

int Fail(const std::string& message) {
  std::cerr << "ninefleets-server: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> flags;
  const char* known[] = {"--listen",      "--data",          "--secret-file",
                         "--database",    "--smtp",          "--mail-from",
                         "--public-url",  "--gamename",      "--scorename",
                         "--min-version", "--trusted-proxy", "--connections-per-address"};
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
    if (arg == "--quiet") {
      flags[arg] = "1";
      continue;
    }
    bool ok = false;
    for (const char* k : known) ok |= arg == k;
    for (const char* k : kHidden) ok |= arg == k;
    if (!ok) return Fail("unknown flag " + arg + "\n" + kUsage);
    if (i + 1 >= argc) return Fail("flag " + arg + " needs a value");
    flags[arg] = argv[++i];
    if (arg == "--trusted-proxy") trusted_proxies.push_back(flags[arg]);
  }
  for (const char* required : {"--listen", "--data", "--secret-file"})
    if (!flags.count(required)) return Fail(std::string("missing ") + required + "\n" + kUsage);

  const std::string listen = flags["--listen"];
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos) return Fail("--listen needs HOST:PORT");
  nfserver::http::ServerOptions options;
  options.address = listen.substr(0, colon);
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

  const std::filesystem::path data = flags["--data"];
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return Fail("cannot make the data directory: " + ec.message());
  platform::OpenLogFile(data);

  nfserver::Settings settings;
  {
    std::ifstream in(flags["--secret-file"]);
    if (!in) return Fail("cannot read the secret file");
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
      if (!line.empty() && line[0] != '#') settings.secrets.push_back(line);
    }
    if (settings.secrets.empty()) return Fail("the secret file holds no secret");
  }
  settings.public_url = flags.count("--public-url") ? flags["--public-url"] : "http://" + listen;
  while (!settings.public_url.empty() && settings.public_url.back() == '/')
    settings.public_url.pop_back();
  settings.gamename = flags["--gamename"];
  settings.scorename = flags["--scorename"];
  try {
    if (flags.count("--min-version")) settings.min_version = std::stoi(flags["--min-version"]);
    if (flags.count("--leave-seconds"))
      settings.leave_seconds = std::stoi(flags["--leave-seconds"]);
    if (flags.count("--creator-seconds"))
      settings.creator_seconds = std::stoi(flags["--creator-seconds"]);
    if (flags.count("--chat-seconds")) settings.chat_seconds = std::stoi(flags["--chat-seconds"]);
    if (flags.count("--hash-threads")) settings.hash_threads = std::stoi(flags["--hash-threads"]);
    if (flags.count("--hash-queue")) settings.hash_queue = std::stoi(flags["--hash-queue"]);
  } catch (...) {
    return Fail("a number flag holds no number");
  }

  std::string error;
  std::unique_ptr<nfserver::store::Store> store;
  if (flags.count("--database")) {
    const std::string url = flags["--database"];
    if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0)
      return Fail("--database takes a postgresql:// address");
    store = nfserver::store::OpenPgStore(url, error);
  } else {
    store = nfserver::store::OpenSqliteStore((data / "ninefleets.sqlite").string(), error);
  }
  if (!store) return Fail("storage: " + error);

  const std::string from =
      flags.count("--mail-from") ? flags["--mail-from"] : "ninefleets@localhost";
  auto mailer = flags.count("--smtp")
                    ? nfserver::mail::MakeSmtpMailer(flags["--smtp"], from)
                    : nfserver::mail::MakeOutboxMailer((data / "outbox").string(), from);

  std::unique_ptr<nfserver::Service> service;
  nfserver::http::HttpServer server(
      options, nfserver::http::AsyncHandler(
                   [&service](nfserver::http::Request r, nfserver::http::Reply reply) {
                     service->Handle(std::move(r), std::move(reply));
                   }));
  if (!server.Listen(error)) return Fail(error);
  // Links in mails name the port actually listened on, unless a public address is given.
  if (settings.public_url.empty())
    settings.public_url = "http://" + options.address + ":" + std::to_string(server.Port());
  service = std::make_unique<nfserver::Service>(settings, *store, *mailer);

  // Signals are taken by one thread, so that a stop is orderly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::thread watcher([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    platform::Log("stopping on signal ", sig);
    server.Stop();
  });
  watcher.detach();

  platform::Log("listening on ", options.address, ":", server.Port(), " with ",
                flags.count("--database") ? "PostgreSQL" : "SQLite", ", mail ",
                flags.count("--smtp") ? "by SMTP" : "to the outbox");
  server.Run();
  // Sign-ins still being hashed finish while the server's connections are still there.
  service.reset();
  platform::Log("stopped");
  return 0;
}
