// SPDX-License-Identifier: GPL-3.0-or-later
// Threads of their own with a bounded queue, for work that must not run on the I/O threads (work
// that waits for the database, password hashing): work that finds the queue full is refused at
// once instead of waiting behind it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nfserver {

class WorkPool {
 public:
  // Up to `spinners` idle threads look for new work a few microseconds before they sleep: under
  // a stream of short jobs a thread is rarely put to sleep and woken again for each.
  WorkPool(int threads, std::size_t queue, int spinners = 0);
  ~WorkPool();  // Stop()
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // False when `queue` jobs are already waiting: the job is not taken.
  bool TrySubmit(std::function<void()> job);
  // Jobs waiting for a thread now.
  std::size_t Queued();
  // Takes no more work, finishes the work already queued and ends the threads. Work submitted
  // meanwhile, by the jobs themselves too, is refused.
  void Stop();

 private:
  void Loop();
  bool Spin();

  const std::size_t capacity_;
  const int spinners_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::atomic<std::size_t> queued_{0};
  std::atomic<int> spinning_{0};
  int sleeping_ = 0;  // under mutex_
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nfserver
