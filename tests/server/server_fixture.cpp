// SPDX-License-Identifier: GPL-3.0-or-later
#include "server_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include "platform/json_form.h"
#include "server/http/form.h"

#ifdef NF_SERVER_WITH_PG
#include <pqxx/pqxx>
#endif

namespace nftest {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

// Runs the real server binary as a child process and gives tests ways to reach it: form posts, raw
// sockets, its log, its database and its admin command. ServerProcess prepares arguments and
// database when constructed; Start then forks and waits until the log tells the port and /healthz
// answers, and later requests use that port. Script adds the secret and a time stamp, and its
// fields pass through FormBody, Post and Exchange. PgCluster runs a private PostgreSQL, and
// RunWhenGone leaves a process behind that cleans up if the test program dies. The helpers at the
// end build the devices, fleets and matches that tests send as JSON.
std::string FormBody(const Fields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    out += nfserver::http::EncodeUrl(k) + "=" + nfserver::http::EncodeUrl(v);
  }
  return out;
}

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a modifiable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "nfserver-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

namespace {

std::string RandomName() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  std::ostringstream out;
  out << std::hex << gen();
  return out.str();
}

}  // namespace

// FAIL and GTEST_SKIP both return from here, so on those paths no server is created. Under CI a
// missing URL is a failure, or the PostgreSQL cases could go unrun unnoticed.
void BackendTest::SetUp() {
  if (GetParam().name == "postgresql" && !PgUrl()) {
    if (std::getenv("CI")) FAIL() << "CI must set NF_TEST_PG_URL for the PostgreSQL tests";
    GTEST_SKIP() << "NF_TEST_PG_URL is not set: the PostgreSQL cases are skipped";
  }
  server = std::make_unique<ServerProcess>(GetParam(), Flags());
  ASSERT_TRUE(server->Start()) << server->Log();
}

Reply BackendTest::PollRaw(const Device& d, const std::string& id) {
  return server->Script(
      "gametable.php",
      {{"game_id", id}, {"turnscount", "0"}, {"regtoken", d.regtoken}, {"netindex", d.netindex}});
}

nf::GameState BackendTest::Poll(const Device& d, const std::string& id) {
  const auto reply = PollRaw(d, id);
  auto state = platform::json::FromText<nf::GameState>(reply.body);
  EXPECT_TRUE(state.has_value()) << reply.status << " " << reply.body;
  // An unreadable reply fails the test without ending it: the caller goes on with a default table.
  return state ? *state : nf::GameState{};
}

// The sender's login travels apart from the state, so a test can send a table under any device's
// login.
Reply BackendTest::Turn(const nf::GameState& state, const Device& sender) {
  return server->Script("gameturn.php",
                        {{"data", platform::json::ToText(state)},
                         {"turnnetdatalogin", platform::json::ToText(sender.Login())}});
}

// The watcher blocks reading a pipe whose write end this program holds. However the program ends,
// SIGKILL included, the kernel closes that end, the read returns 0 and the command runs.
RunWhenGone::RunWhenGone(const std::string& command) : command_(command) {
  int fds[2];
  // O_CLOEXEC keeps the write end out of servers and shells started later; a copy living on in one
  // of them would hide the program's end from the watcher.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const char* sh_command = command_.c_str();  // made before the fork: the child only reads it
  // Forked twice: the middle process exits at once and is reaped below, so the watcher is no
  // longer this program's child and no wait here ever meets it.
  const pid_t middle = fork();
  if (middle == 0) {
    // Only calls that are safe in the child of a program with threads, up to the exec.
    if (fork() != 0) _exit(0);
    // In a session of its own the watcher is not hit by a Ctrl-C meant for the test's process
    // group.
    setsid();
    // The watcher's own copy of the write end must go, or its read would never see end of file.
    close(fds[1]);
    // Nor does it hold the program's output open, which the test's runner reads to its end.
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    char byte = 0;
    ssize_t n;
    do {
      n = read(fds[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    // 0 is end of file, so the program is gone; 1 is the byte from Disarm.
    if (n == 0) execl("/bin/sh", "sh", "-c", sh_command, static_cast<char*>(nullptr));
    _exit(0);
  }
  close(fds[0]);
  if (middle < 0) {
    close(fds[1]);
    return;
  }
  waitpid(middle, nullptr, 0);
  write_end_ = fds[1];
}

// A byte before the end tells the watcher to leave without running the command.
void RunWhenGone::Disarm() {
  if (write_end_ < 0) return;
  (void)!write(write_end_, "x", 1);
  close(write_end_);
  write_end_ = -1;
}

std::optional<std::string> PgUrl() {
  const char* url = std::getenv("NF_TEST_PG_URL");
  // A variable set to the empty string counts as not set.
  if (!url || !*url) return std::nullopt;
  return std::string(url);
}

namespace {
const char* kPgBin = "/usr/lib/postgresql/15/bin";
}

PgCluster::PgCluster() {
  // PostgreSQL refuses to run as root, so under root the folder is handed to a system user and as_
  // puts runuser before each command.
  if (geteuid() == 0) {
    if (std::system("id -u nfpgtest >/dev/null 2>&1") != 0)
      (void)std::system("useradd --system --no-create-home --shell /usr/sbin/nologin nfpgtest");
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    (void)std::system(("chown nfpgtest '" + dir_.path().string() + "'").c_str());
    as_ = "runuser -u nfpgtest -- ";
  }
  const std::string d = dir_.path().string();
  // Armed before the cluster is ever started, so no moment of its life is uncovered. Only pg_ctl
  // runs under as_; the rm runs as the test's own user.
  watcher_ = std::make_unique<RunWhenGone>(as_ + kPgBin + "/pg_ctl -D '" + d +
                                           "/data' -m immediate -w stop >/dev/null 2>&1; rm -rf '" +
                                           d + "'");
}

PgCluster::~PgCluster() {
  // Stopped first and disarmed second: if the program dies during the stop, the watcher still
  // finishes the job.
  StopImmediately();
  watcher_->Disarm();
}

bool PgCluster::Available() {
  return std::filesystem::exists(std::filesystem::path(kPgBin) / "initdb");
}

bool PgCluster::Run(const std::string& command) const {
  return std::system((as_ + command).c_str()) == 0;
}

// Can be called again after StopImmediately: initdb is skipped once the data folder exists, so the
// databases survive the restart.
bool PgCluster::Start() {
  const std::string d = dir_.path().string();
  if (!std::filesystem::exists(dir_.path() / "data") &&
      !Run(std::string(kPgBin) + "/initdb -D '" + d + "/data' -U nftest --auth=trust -E UTF8 " +
           "--locale=C.UTF-8 >'" + d + "/initdb.log' 2>&1"))
    return false;
  // With listen_addresses empty there is no TCP port, only a Unix socket in the trial's folder.
  // 5432 merely names the socket file, so clusters in different folders do not clash. -w waits
  // until the server is ready.
  return Run(std::string(kPgBin) + "/pg_ctl -D '" + d + "/data' -l '" + d + "/server.log' -w " +
             "-o \"-k " + d + " -c listen_addresses= -p 5432\" start >/dev/null");
}

// Immediate mode quits without a checkpoint, as in a crash, and the next start recovers from the
// write-ahead log. Without a postmaster.pid there is nothing to stop.
void PgCluster::StopImmediately() {
  const std::string d = dir_.path().string();
  if (std::filesystem::exists(dir_.path() / "data" / "postmaster.pid"))
    Run(std::string(kPgBin) + "/pg_ctl -D '" + d + "/data' -m immediate -w stop >/dev/null 2>&1");
}

std::string PgCluster::Url() const {
  // A host parameter that is a folder makes libpq connect through the Unix socket in it.
  return "postgresql://nftest@/postgres?host=" + dir_.path().string() + "&port=5432";
}

std::string MakePgDatabase(const std::string& base_url) {
#ifdef NF_SERVER_WITH_PG
  const std::string name = "nftest_" + RandomName();
  {
    // CREATE DATABASE cannot run inside a transaction block, hence the nontransaction.
    pqxx::connection c(base_url);
    pqxx::nontransaction n(c);
    n.exec("CREATE DATABASE " + name);
  }
  // postgresql://user@host:port/db?params: the path names the database.
  const auto scheme = base_url.find("://");
  const auto slash = base_url.find('/', scheme + 3);
  const auto query = base_url.find('?', scheme + 3);
  std::string url = base_url.substr(0, slash == std::string::npos ? query : slash) + "/" + name;
  if (query != std::string::npos) url += base_url.substr(query);
  return url;
#else
  (void)base_url;
  throw std::runtime_error("built without PostgreSQL");
#endif
}

// The database is made here and not in Start, so its URL can be handed to further processes before
// any of them runs.
ServerProcess::ServerProcess(const Backend& backend, std::vector<std::string> extra) {
  {
    // Script sends the second of these two secrets, so the tests rely on the server reading past
    // the first line. The inner block closes the file before anyone reads it.
    std::ofstream secrets(dir_.path() / "secrets");
    secrets << "an-older-secret-being-rotated-out-000\n" << kSecret << "\n";
  }
  args_ = {NF_SERVER_BINARY, "--listen",
           "127.0.0.1:0",  // the server picks a free port and tells it in its log
           "--data",         (dir_.path() / "data").string(),
           "--secret-file",  (dir_.path() / "secrets").string(),
           "--gamename",     "ninefleets",
           "--scorename",    "ninefleets_scores",
           "--min-version",  "100"};
  // A process given --database in `extra` creates none and leaves database_ empty. Its Query and
  // Admin then look in its own data folder, so ask the process that made the database instead.
  const bool named = std::find(extra.begin(), extra.end(), "--database") != extra.end();
  if (backend.name == "postgresql" && !named) {
    database_ = MakePgDatabase(*PgUrl());
    args_.push_back("--database");
    args_.push_back(database_);
  }
  for (auto& e : extra) args_.push_back(std::move(e));
}

ServerProcess::~ServerProcess() {
  Stop();
}

// Returns false when the child exits or after 200 tries 50 ms apart, at least ten seconds. After
// such a timeout the child still runs and pid_ is kept, so Log and Stop go on working.
bool ServerProcess::Start() {
  const std::string log = (dir_.path() / "server.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    // Appending keeps the log of earlier runs when the same object is started again.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    // Set in the child only, so the test program keeps its own descriptor limit.
    if (fd_limit_ > 0) {
      const rlimit limit{static_cast<rlim_t>(fd_limit_), static_cast<rlim_t>(fd_limit_)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<char*> argv;
    for (auto& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers copied from the test program; the parent notices the exit in
    // its waitpid below.
    _exit(127);
  }
  const std::string told = "listening on 127.0.0.1:";
  for (int i = 0; i < 200; ++i) {
    const std::string log_text = Log();
    // The last match, since a restarted server's log still holds the lines of earlier runs.
    const auto at = log_text.rfind(told);
    // The text after the port proves that all its digits are written: a half-written 43121 could
    // otherwise be read as 43.
    if (at != std::string::npos && log_text.find(" with ", at) != std::string::npos) {
      port_ = static_cast<unsigned short>(std::stoi(log_text.substr(at + told.size())));
      if (Get("/healthz").body == "ok") return true;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped and its pid may be reused, so Stop and Kill must not signal it any
      // more.
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Call it after a successful Start, when port_ is known: the next Start then listens on the same
// port instead of a new one.
void ServerProcess::KeepPort() {
  for (auto& a : args_)
    if (a == "127.0.0.1:0") a = "127.0.0.1:" + std::to_string(port_);
}

// Gives the server no chance to shut down. The data folder stays, so Start can bring it back on
// the same data.
void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // SIGTERM gets about five seconds, 100 waits of 50 ms, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Kill();
}

std::string ServerProcess::Log() const {
  std::ifstream in(dir_.path() / "server.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// Opens a new connection for each request. Any exception, such as a refused or cut connection,
// becomes status 0, so tests can ask a dead server without catching anything.
Reply Exchange(unsigned short port, bhttp::verb verb, const std::string& target,
               const std::string& body, const std::string& content_type) {
  Reply reply;
  try {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    bhttp::request<bhttp::string_body> req(verb, target, 11);
    req.set(bhttp::field::host, "127.0.0.1");
    if (verb == bhttp::verb::post) {
      req.set(bhttp::field::content_type, content_type);
      req.body() = body;
      req.prepare_payload();
    }
    bhttp::write(stream, req);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // Raised from Beast's smaller default, beyond which reading the answer would fail.
    parser.body_limit(64 * 1024 * 1024);
    bhttp::read(stream, buffer, parser);
    reply.status = static_cast<int>(parser.get().result_int());
    reply.body = parser.get().body();
    auto loc = parser.get().find(bhttp::field::location);
    // A redirect's target replaces its body, so tests find it in Reply::body.
    if (loc != parser.get().end()) reply.body = "Location: " + std::string(loc->value());
  } catch (const std::exception&) {
    reply.status = 0;
  }
  return reply;
}

}  // namespace

Reply ServerProcess::Post(const std::string& path, const std::string& body,
                          const std::string& content_type) const {
  return Exchange(port_, bhttp::verb::post, path, body, content_type);
}

Reply ServerProcess::Get(const std::string& target) const {
  return Exchange(port_, bhttp::verb::get, target, "", "");
}

Reply ServerProcess::Script(const std::string& script, Fields fields) const {
  // The name picks the folder: gametable.php goes to multigame, loginfree.php to multilogin.
  const bool game = script.rfind("game", 0) == 0;
  fields.insert(fields.begin(), {"secret_code", kSecret});
  // Each request its own time stamp, as the game's client sends them.
  static std::atomic<std::int64_t> ticks{638700000000000000};
  // The counter is atomic and shared by all ServerProcess objects, so requests from parallel
  // threads get different stamps too.
  const std::string path = std::string(game ? "/multiv4/multigame/" : "/multiv4/multilogin/") +
                           script + "?timestamp=" + std::to_string(++ticks);
  return Post(path, FormBody(fields));
}

// Sends the bytes as they are and reads until the server closes. The request must therefore make
// it close, or the read goes on waiting.
std::string ServerProcess::Raw(const std::string& bytes) const {
  std::string answer;
  try {
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    beast::error_code ec;
    net::write(socket, net::buffer(bytes), ec);
    char buf[4096];
    for (;;) {
      const auto n = socket.read_some(net::buffer(buf), ec);
      if (ec) break;
      answer.append(buf, n);
    }
  } catch (const std::exception&) {
  }
  return answer;
}

RawConnection::RawConnection(unsigned short port) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect leaves fd_ at -1; Send then returns false and Receive an empty string.
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the test program. A partial send counts as failure.
bool RawConnection::Send(const std::string& bytes) {
  return fd_ >= 0 &&
         send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Waits up to `seconds` for the first bytes, then returns after a 100 ms pause: Receive(5) on a
// quick answer takes about a tenth of a second. closed() turns true only through a call that reads
// the end, so call this before asking it.
std::string RawConnection::Receive(double seconds) {
  std::string out;
  if (fd_ < 0 || closed_) return out;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return out;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return out;
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    // 0 is an orderly close and a negative result an error such as a reset; both count as closed.
    if (n <= 0) {
      closed_ = true;
      return out;
    }
    out.append(buf, static_cast<std::size_t>(n));
    // One answer at a time is enough for the tests: stop once something came and then a pause.
    if (poll(&p, 1, 100) <= 0) return out;
  }
}

// Gives the first column of the first row as text. No row and NULL both give "", as does an SQLite
// error, while a PostgreSQL error throws.
std::string ServerProcess::Query(const std::string& sql) const {
  if (!database_.empty()) {
#ifdef NF_SERVER_WITH_PG
    pqxx::connection c(database_);
    pqxx::nontransaction n(c);
    const auto r = n.exec(sql);
    return r.empty() || r[0][0].is_null() ? "" : r[0][0].c_str();
#endif
  }
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open((dir_.path() / "data" / "ninefleets.sqlite").string().c_str(), &db) ==
      SQLITE_OK) {
    // The server may be holding a lock on the same file, so wait up to five seconds for it.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  // SQLite hands out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return out;
}

// Runs the admin command on the database this server uses and returns its exit code with stdout
// and stderr together. The code is -1 if the pipe could not be opened or the shell did not exit
// normally.
std::pair<int, std::string> ServerProcess::Admin(const std::vector<std::string>& command) const {
  std::string line = std::string(NF_SERVER_BINARY) + " admin";
  const auto quoted = [](const std::string& a) {
    std::string q = "'";
    // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  line += database_.empty() ? " --data " + quoted((dir_.path() / "data").string())
                            : " --database " + quoted(database_);
  for (const auto& c : command) line += " " + quoted(c);
  line += " 2>&1";
  std::string out;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return {-1, ""};
  char buf[4096];
  while (const std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

nf::Player Device::AsPlayer(int seat, const std::string& name) const {
  nf::Player p;
  p.dataplayer->playerindex = seat;
  p.dataplayer->playertype = nf::PlayerType::Online;
  p.dataplayer->playername = name;
  p.datagamescore->resultat = nf::ScoreResultat::ingame;
  *p.netdatalogin = Login();
  return p;
}

nf::NetDataLogin Device::Login() const {
  nf::NetDataLogin l;
  l.netindex = netindex;
  l.regtoken = regtoken;
  l.gametoken = gametoken;
  return l;
}

// Empty tokens ask for a new account, so each successful call adds one. Any answer but error "2"
// gives an empty Device, which callers can tell by its empty netindex.
Device SignInFree(const ServerProcess& server) {
  const auto reply = server.Script("loginfree.php", {{"netindex", ""},
                                                     {"regtoken", ""},
                                                     {"gametoken", ""},
                                                     {"netversion", "120"},
                                                     {"gamename", "ninefleets"}});
  const auto login = platform::json::FromText<nf::NetDataLogin>(reply.body);
  if (!login || login->error != "2") return {};
  return {login->netindex, login->regtoken, login->gametoken};
}

Reply DecideLink(const ServerProcess& server, const std::string& link, const std::string& action) {
  const auto q = link.find("?token=");
  // 7 is the length of "?token=". A link without it posts an empty token.
  const std::string token = q == std::string::npos ? "" : link.substr(q + 7);
  return server.Post("/multiv4/multilogin/confirm.php",
                     FormBody({{"token", token}, {"action", action}}));
}

// Ten ships with twenty decks in all, the same for every shift of equal parity, so tests can know
// the cells beforehand.
std::shared_ptr<nf::DataField> TestFleet(int shift) {
  auto field = nf::New<nf::DataField>();
  const int sizes[] = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
  for (int k = 0; k < 10; ++k) {
    nf::Ship ship;
    ship.index = k;
    ship.life = sizes[k];
    ship.direct = 0;
    // Even rows only, five ships from column 0 and five from column 6, so that no two touch. Ship
    // 0 lies on cells 0 to 3, or 1 to 4 with an odd shift; ship 7 is on row 4, column 6, cell 46.
    const int row = (k % 5) * 2;
    const int col = (k / 5) * 6 + (shift % 2);
    for (int d = 0; d < sizes[k]; ++d) ship.decks.push_back({row * 10 + col + d, -1});
    field->shipslist.push_back(ship);
  }
  field->maxStrike.assign(7, nf::MaxStrike{});
  return field;
}

// The creator takes seat 0 and the other seats hold placeholders. Neighbouring seats get fleets
// one column apart, as TestFleet shifts by the seat's parity.
nf::GameState NewMatch(const Device& creator, int seats) {
  nf::GameState state;
  for (int i = 0; i < seats; ++i) {
    nf::Player p;
    if (i == 0) {
      p = creator.AsPlayer(0, "Creator");
    } else {
      p.dataplayer->playerindex = i;
      p.dataplayer->playertype = nf::PlayerType::Online;
      p.dataplayer->playername = "...";
      p.netdatalogin->netindex = "none";
    }
    state.players->playerslist.push_back(nf::New<nf::Player>(p));
    state.dataField.push_back(TestFleet(i));
  }
  state.gameSettings->onlyfriends = false;
  // An index, not a count: two seats give 0 and three give 1, so `seats` must be at least 2.
  state.gameSettings->indexcountplayers = seats - 2;
  state.gameTurn->playerturnindex = 0;
  return state;
}

// Lets tables read at different moments be compared as text: "timestreamsecond":-42 becomes
// "timestreamsecond":0. Only the first occurrence changes, and text without the key comes back as
// it was.
std::string WithoutClock(const std::string& table) {
  const std::string key = "\"timestreamsecond\":";
  const auto at = table.find(key);
  if (at == std::string::npos) return table;
  auto end = at + key.size();
  while (end < table.size() &&
         (std::isdigit(static_cast<unsigned char>(table[end])) || table[end] == '-'))
    ++end;
  return table.substr(0, at + key.size()) + "0" + table.substr(end);
}

}  // namespace nftest
