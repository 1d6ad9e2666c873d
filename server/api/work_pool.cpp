// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/api/work_pool.h"

#include <chrono>

namespace nfserver {

WorkPool::WorkPool(int threads, std::size_t queue, int spinners)
    : capacity_(queue), spinners_(spinners) {
  for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) threads_.emplace_back([this] { Loop(); });
}

WorkPool::~WorkPool() {
  Stop();
}

void WorkPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

bool WorkPool::TrySubmit(std::function<void()> job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (stop_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(job));
    queued_.store(queue_.size(), std::memory_order_release);
    // A spinning thread takes the job without being woken.
    wake = sleeping_ > 0 && spinning_.load(std::memory_order_acquire) == 0;
  }
  if (wake) ready_.notify_one();
  return true;
}

std::size_t WorkPool::Queued() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// True when work came while this thread looked for it; false after about 50 microseconds, or at
// once when enough threads look already.
bool WorkPool::Spin() {
  if (spinning_.fetch_add(1, std::memory_order_acq_rel) >= spinners_) {
    spinning_.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  bool found = false;
  while (!found && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 64 && !found; ++i) {
      found = queued_.load(std::memory_order_acquire) > 0;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
  spinning_.fetch_sub(1, std::memory_order_acq_rel);
  return found;
}

void WorkPool::Loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      while (queue_.empty() && !stop_) {
        lock.unlock();
        const bool found = Spin();
        lock.lock();
        if (found || !queue_.empty() || stop_) continue;
        ++sleeping_;
        ready_.wait(lock);
        --sleeping_;
      }
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      queued_.store(queue_.size(), std::memory_order_release);
      // More waiting than the threads already awake take: one more is woken to help.
      if (!queue_.empty() && sleeping_ > 0 && spinning_.load(std::memory_order_acquire) == 0)
        ready_.notify_one();
    }
    job();
  }
}

}  // namespace nfserver
