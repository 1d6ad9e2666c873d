// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/utc_time.h"

namespace platform {

// Breaks the time down with gmtime_r into a local tm, so concurrent calls share no buffer.
std::string UtcText(const char* format, std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace platform
