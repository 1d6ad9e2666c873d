// SPDX-License-Identifier: GPL-3.0-or-later
// The platform log: plain lines without levels, to the log file of the data directory and, while
// the echo is on or no file is open, to stderr. Secrets are wrapped in Secret, which prints as ***
// wherever it goes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}
  const std::string& Reveal() const { return value_; }
  bool empty() const { return value_.empty(); }
  friend std::ostream& operator<<(std::ostream& out, const Secret&) { return out << "***"; }
  friend bool operator==(const Secret& a, const Secret& b) { return a.value_ == b.value_; }

 private:
  std::string value_;
};

// Writes one line to the log.
void LogLine(std::string_view line);

// Log("save ships"), Log("игра создана, id: ", id): the parts are joined without separators.
template <class... Parts>
void Log(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts);
  LogLine(line.str());
}

// The log file of the data directory, kept below `capBytes`: when a line would take it over the
// cap, the file moves to "<name>.1" (replacing an older one) and a new file starts.
inline constexpr const char* kLogFileName = "ninefleets.log";
inline constexpr std::uintmax_t kLogFileCap = 1024 * 1024;
// Starts copying every log line to `dir`/ninefleets.log. False (and stderr only) when the file
// cannot be opened.
bool OpenLogFile(const std::filesystem::path& dir, std::uintmax_t capBytes = kLogFileCap);
void CloseLogFile();
// Whether lines also go to stderr while a log file is open: on at first (the server's operators
// and the tests read them there); the game turns it off, so its terminal carries only its own
// messages. Lines with no file open always reach stderr.
void EchoLogToStderr(bool on);

// Collects the log lines written while it lives, for tests that check what reached the log.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  // True when some line holds `part`.
  bool Contains(std::string_view part) const;
  // Every line joined, one per line.
  std::string Text() const;

 private:
  friend void LogLine(std::string_view line);
  std::vector<std::string> lines_;
  LogCapture* previous_ = nullptr;
};

}  // namespace platform
