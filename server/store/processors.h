// SPDX-License-Identifier: GPL-3.0-or-later
// The processors this process may run on: its affinity, as taskset or a service manager sets it,
// which the stores' connection counts follow like the server's thread counts.
#pragma once

#include <sched.h>

#include <algorithm>
#include <thread>

namespace nfserver::store {

inline int ProcessorsOfProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace nfserver::store
