// SPDX-License-Identifier: GPL-3.0-or-later
// The server's counters for monitoring, served at /metrics in the Prometheus text format:
// requests by script and status code, a latency histogram, database errors, open connections
// and the queues of the hashing and database threads. Counting is cheap enough to do on every
// request.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nfserver {

// A count that many threads add to at once without sharing one cache line between them.
class SpreadCount {
 public:
  void Add(std::uint64_t n = 1) { slots_[Slot()].n.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t Sum() const {
    std::uint64_t sum = 0;
    for (const auto& s : slots_) sum += s.n.load(std::memory_order_relaxed);
    return sum;
  }

 private:
  static std::size_t Slot();  // the calling thread's
  struct alignas(64) Padded {
    std::atomic<std::uint64_t> n{0};
  };
  std::array<Padded, 32> slots_{};
};

class Metrics {
 public:
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

  // One answered request: its path, status code and time from its head to its answer.
  void Answered(const std::string& path, int status, double seconds);
  void DatabaseError() { database_errors_.fetch_add(1, std::memory_order_relaxed); }

  struct Gauges {
    long connections = 0;                 // open client connections
    long hashing_queue = 0;               // sign-ins waiting for a hashing thread
    long database_queue = 0;              // requests waiting for a database thread
    bool database_up = false;             // the last probe's result
    std::uint64_t polls_from_memory = 0;  // table polls answered without the database
  };
  std::string Text(const Gauges& gauges) const;

  // The label a path is counted under: its script's name, "avatar" for the pictures of
  // players. Outside paths are only counted by name up to a fixed number of names, so a client
  // inventing paths cannot grow the table; the rest are "other".
  static std::string ScriptLabel(const std::string& path);

 private:
  static constexpr std::size_t kMaxLabels = 64;
  // Each thread counts its answers apart, so that the threads answering at once share no lock
  // and no cache line; /metrics adds them up.
  struct Shard {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::uint64_t> requests;
    std::string last_path, last_label;  // the label of the path counted last
  };
  Shard& OwnShard();
  // A label this thread has not counted before: one of the kMaxLabels names, or "other".
  std::string Admitted(const std::string& label);
  const std::uint64_t instance_ = NextInstance();
  static std::uint64_t NextInstance();
  mutable std::mutex mutex_;  // guards the two below
  std::vector<std::unique_ptr<Shard>> shards_;
  std::set<std::string> labels_;
  std::array<SpreadCount, kBounds.size() + 1> buckets_{};
  SpreadCount count_;
  SpreadCount micros_sum_;
  std::atomic<std::uint64_t> database_errors_{0};
};

}  // namespace nfserver
