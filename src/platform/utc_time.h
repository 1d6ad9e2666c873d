// SPDX-License-Identifier: GPL-3.0-or-later
// A moment written as UTC calendar text.
#pragma once

#include <ctime>
#include <string>

namespace platform {

// `when` (now when omitted) formatted by strftime's `format` in UTC; "" when the text would not
// fit in 63 bytes.
std::string UtcText(const char* format, std::time_t when = std::time(nullptr));

}  // namespace platform
