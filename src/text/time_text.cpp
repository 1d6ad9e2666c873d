#include "text/time_text.h"

namespace nf {

std::string MinutesSecondsText(int second) {
  if (second < 0) second = 0;
  const auto part = [](int v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
  return part(second / 60) + ":" + part(second % 60);
}

}  // namespace nf
