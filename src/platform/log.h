// The platform log: plain lines without levels, to stderr and to the log file of the data
// directory. Secrets are wrapped in Secret, which prints as *** wherever it goes.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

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

}  // namespace platform
