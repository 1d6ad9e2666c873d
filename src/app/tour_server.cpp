// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tour_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Starts helper programs as child processes and builds a throwaway local game server on top of
// them. Starting the server makes a temporary folder, writes a fresh secret there, launches the
// program and polls its log until the port it chose appears; the address made from that port and
// the secret file then go into the settings of each device started afterwards, so the server must
// be started first. Children write into files in that folder, which is where the error tails and
// the mailed tokens are read from. Teardown ends the children before the folder is removed.
extern char** environ;

namespace nf {

namespace fs = std::filesystem;

namespace {

// The regular-file test is needed because a folder with search permission also passes the X_OK
// check. The error_code overload makes a missing path answer false instead of throwing.
bool Executable(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// A file that is missing or cannot be opened reads as empty text, so callers can poll a log that
// has no content yet.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last `count` lines of a file.
std::string Tail(const fs::path& file, std::size_t count) {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  // With 15 lines and a count of 10 this starts at index 5. The size test comes first because the
  // unsigned subtraction would wrap around for a file shorter than the count.
  for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
    out += "  " + lines[i] + "\n";
  return out;
}

// A secret of this run only, as text.
std::string FreshSecret() {
  unsigned char bytes[24] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  // A short read gives an empty string, which Start treats as a failure, rather than a secret
  // padded with zero bytes.
  if (!random) return {};
  static const char* kHex = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // The high half of the byte goes first: 0xa7 becomes "a7", so 24 bytes give 48 characters.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

// Succeeds only when the whole text went out in one write and the close worked too. The mode
// counts only when the file is created; an existing file keeps its permissions.
bool WriteFile(const fs::path& file, const std::string& text, mode_t mode) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace

fs::path FindServerProgram(const fs::path& game, const std::string& path) {
  const char* kName = "ninefleets-server";
  // For a game at /b/src/app/game the candidates are /b/src/app, /b/src/sbin and /b/server, tried
  // in that order before PATH.
  const fs::path here = game.parent_path();
  // Beside the game, an install's sbin beside its games folder, a build tree's server folder.
  for (const fs::path& candidate : {here / kName, here.parent_path() / "sbin" / kName,
                                    here.parent_path().parent_path() / "server" / kName})
    if (Executable(candidate)) return candidate;
  std::size_t at = 0;
  // The test includes at == size so that the last entry, even an empty one, gets its turn. With no
  // further ':' end is the size, and at then becomes size + 1, which ends the loop.
  while (at <= path.size()) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(at, end - at);
    // An empty entry of PATH would mean the working folder: a server found there is not ours.
    if (!folder.empty() && fs::path(folder).is_absolute() && Executable(fs::path(folder) / kName))
      return fs::path(folder) / kName;
    at = end + 1;
  }
  return {};
}

// True means that the fork worked, not that the program runs: a child that fails in chdir or
// execve exits with 127, which shows up later as Running() returning false. There is no PATH
// search, and a relative program path is resolved after the change to `dir`.
bool ChildProcess::Start(const std::vector<std::string>& args, const fs::path& dir,
                         const fs::path& output, std::string& error) {
  // The object tracks a single pid, so an earlier child has to be ended before its pid is
  // overwritten.
  Stop();
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child's environment: ours, with SDL kept away from any window or sound device.
  std::vector<std::string> env;
  // Inherited values of both variables are dropped first, so the child sees one definition of
  // each.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16))
      env.emplace_back(*e);
  env.emplace_back("SDL_VIDEODRIVER=dummy");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  // The pointers are taken only once env is complete, since a growing vector may move its strings
  // and leave earlier pointers dangling.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Opened before the fork, so a relative path means the parent's working folder and a failure can
  // still be reported. Close-on-exec drops these descriptors in the child, while the dup2 copies
  // on 0, 1 and 2 stay open.
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    error = "cannot open " + output.string();
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    return false;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec from here on.
#ifndef __EMSCRIPTEN__  // the browser build starts no processes (its fork always fails)
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // If the parent died before prctl took effect, no death signal would come. The child then has
    // a new parent, so its parent pid no longer matches the one saved before the fork.
    if (::getppid() != parent) ::_exit(127);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  ::close(in);
  if (pid < 0) {
    error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
    return false;
  }
  pid_ = pid;
  return true;
}

// Also collects a child that has ended: waitpid gives 0 only while it is still running. Otherwise
// the pid is forgotten, because the system may reuse it and a later kill would hit another
// process.
bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

void ChildProcess::Stop() {
  if (!Running()) return;
  ::kill(pid_, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught, so this wait may block; it collects the child and leaves no zombie.
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

TourServer::~TourServer() {
  // Devices end before the server they talk to, and everything ends before the folder they write
  // into is deleted.
  for (auto& device : devices_) device->Stop();
  server_.Stop();
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

bool TourServer::Start(const fs::path& program, std::string& error) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "ninefleets-tour.XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder";
    return false;
  }
  // Set as soon as the folder exists, so the destructor removes it even when a later step fails.
  // mkdtemp has filled in the X's inside pattern itself.
  dir_ = pattern;
  secret_ = FreshSecret();
  if (secret_.empty() || !WriteFile(dir_ / "secret.txt", secret_ + "\n", 0600)) {
    error = "cannot write the request secret";
    return false;
  }
  const fs::path log = dir_ / "server.txt";
  // Port 0 lets the system pick a free port, which is then learned from the log.
  if (!server_.Start({program.string(), "--listen", "127.0.0.1:0", "--data",
                      (dir_ / "server").string(), "--secret-file", (dir_ / "secret.txt").string(),
                      "--gamename", kGameName, "--scorename", kScoreName, "--min-version", "0"},
                     dir_, log, error))
    return false;
  // The server says where it listens once it does.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    const std::string said = ReadText(log);
    const std::string mark = "listening on 127.0.0.1:";
    if (const auto at = said.find(mark); at != std::string::npos) {
      std::size_t end = at + mark.size();
      while (end < said.size() && said[end] >= '0' && said[end] <= '9') ++end;
      const std::string port = said.substr(at + mark.size(), end - at - mark.size());
      if (!port.empty() && port != "0") {
        host_ = "http://127.0.0.1:" + port + "/";
        return true;
      }
    }
    // A server that has already exited will never print its port, so the wait ends early instead
    // of using up the 20 seconds.
    if (!server_.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error = program.string() + " did not start listening:\n" + Tail(log, 10);
  return false;
}

bool TourServer::StartDevice(const fs::path& game, const std::string& script, std::string& error,
                             const std::string& name) {
  const fs::path dir = dir_ / name;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string settings = std::string("{\"host\": \"") + host_ +
                               "\", \"secretfile\": \"../secret.txt\", \"gamename\": \"" +
                               kGameName + "\", \"scorename\": \"" + kScoreName + "\"}\n";
  if (ec || !WriteFile(dir / "settings.json", settings, 0600) ||
      !WriteFile(dir / "script.txt", script, 0600)) {
    error = "cannot prepare the folder of the device " + name;
    return false;
  }
  // Recorded before the start, so Tails covers a device that fails to launch. The pointer is
  // needed because ChildProcess can be neither copied nor moved within a vector.
  devices_.push_back(std::make_unique<ChildProcess>());
  deviceNames_.push_back(name);
  return devices_.back()->Start(
      {game.string(), "--headless", "--real-time", "--seed", "5", "--lang", "en", "--data",
       dir.string(), "--script", (dir / "script.txt").string()},
      dir, dir / "output.txt", error);
}

std::optional<std::string> TourServer::MailedToken(const std::string& login) const {
  // A missing outbox only sets ec and leaves the loop without entries, so the answer is nullopt,
  // the same as when no mail matches.
  std::error_code ec;
  std::optional<std::string> newest;
  fs::file_time_type when{};
  for (const auto& entry : fs::directory_iterator(dir_ / "server" / "outbox", ec)) {
    if (entry.path().extension() != ".eml") continue;
    const std::string mail = ReadText(entry.path());
    if (mail.find(login) == std::string::npos) continue;
    const std::string mark = "confirm.php?token=";
    const auto at = mail.find(mark);
    if (at == std::string::npos) continue;
    std::size_t end = at + mark.size();
    while (end < mail.size() && (std::isalnum(static_cast<unsigned char>(mail[end])) ||
                                 mail[end] == '-' || mail[end] == '_'))
      ++end;
    const auto time = entry.last_write_time(ec);
    // On equal file times the entry visited later wins.
    if (!newest || time >= when) {
      newest = mail.substr(at + mark.size(), end - at - mark.size());
      when = time;
    }
  }
  return newest;
}

std::string TourServer::Tails() const {
  std::string text = "the game server's last lines:\n" + Tail(dir_ / "server.txt", 12);
  for (const auto& name : deviceNames_)
    text += "the device " + name + "'s last lines:\n" + Tail(dir_ / name / "output.txt", 12);
  return text;
}

}  // namespace nf
