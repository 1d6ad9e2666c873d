// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/date_stamp.h"

#include <ctime>

namespace nf {

// Reads the clock once and formats it in local buffers through localtime_r, so concurrent calls
// share no result.
std::string DateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace nf
