// SPDX-License-Identifier: GPL-3.0-or-later
// The tour's own game server, for the online screens: the server program found beside the game
// (in its build tree or its install) or on PATH, started on a free local port with its database,
// request secret and mail outbox in a temporary folder, and a second scripted game device that
// plays against the tour through it. Both are child processes stopped when the tour ends, on
// failure too, and killed by the system should the tour itself die.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nf {

// The server program for a game program at `game`: beside it, in an install's sbin next to its
// games folder, in the build tree's server folder; else the first in `path` (PATH's folders,
// separated by ':'). Empty when there is none.
std::filesystem::path FindServerProgram(const std::filesystem::path& game, const std::string& path);

// A program run as a child: its output into a file, the wall clock for its waits.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // Runs `args` (the program first, no shell) in `dir` with standard output and error into
  // `output` and SDL kept off any display or sound device.
  bool Start(const std::vector<std::string>& args, const std::filesystem::path& dir,
             const std::filesystem::path& output, std::string& error);
  bool Running();
  // Asks it to end, and kills it when it has not ended within a few seconds.
  void Stop();

 private:
  pid_t pid_ = -1;
};

class TourServer {
 public:
  TourServer() = default;
  TourServer(const TourServer&) = delete;
  TourServer& operator=(const TourServer&) = delete;
  ~TourServer();

  static constexpr const char* kGameName = "ninefleets";
  static constexpr const char* kScoreName = "ninefleets_scores";

  // Makes the folder, the secret and starts `program`, waiting on the wall clock until it
  // listens. False with the reason (and the server's own words) otherwise.
  bool Start(const std::filesystem::path& program, std::string& error);
  // "http://127.0.0.1:PORT/"
  const std::string& Host() const { return host_; }
  const std::string& Secret() const { return secret_; }

  // Starts another game device (the program `game`) that runs `script` against this server on
  // the wall clock, in English, with its own data folder `name` (one folder per device).
  bool StartDevice(const std::filesystem::path& game, const std::string& script, std::string& error,
                   const std::string& name = "device");

  // The link token of the newest registration mail to `login` in the server's outbox.
  std::optional<std::string> MailedToken(const std::string& login) const;

  // The last lines the server and the device wrote, for a failure's message.
  std::string Tails() const;

 private:
  std::filesystem::path dir_;
  std::string host_, secret_;
  ChildProcess server_;
  std::vector<std::unique_ptr<ChildProcess>> devices_;
  std::vector<std::string> deviceNames_;
};

}  // namespace nf
