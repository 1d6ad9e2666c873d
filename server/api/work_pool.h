// SPDX-License-Identifier: GPL-3.0-or-later
// A few threads of their own with a short queue, for work too slow for the I/O threads (password
// hashing): work that finds the queue full is refused at once instead of waiting behind it.
#pragma once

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
  WorkPool(int threads, std::size_t queue);
  ~WorkPool();  // finishes the work already queued
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // False when `queue` jobs are already waiting: the job is not taken.
  bool TrySubmit(std::function<void()> job);
  // Jobs waiting for a thread now.
  std::size_t Queued();

 private:
  void Loop();

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nfserver
