#include "platform/log.h"

#include <iostream>

namespace platform {

void LogLine(std::string_view line) { std::cerr << line << '\n'; }

}  // namespace platform
