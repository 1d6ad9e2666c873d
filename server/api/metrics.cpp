// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/api/metrics.h"

#include <cstdio>
#include <set>

namespace nfserver {

// The label is the path's last part, as "/multiv4/multigame/gametable.php" gives "gametable.php".
// Answered calls this when a thread's path differs from its last one.
std::string Metrics::ScriptLabel(const std::string& path) {
  if (path.rfind("/image/users/", 0) == 0) return "avatar";
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string name = path.substr(path.rfind('/') + 1);
  // A path that ends in a slash leaves nothing after it and is labelled whole: "/a/" stays "/a/",
  // which is why the slash counts as plain below.
  if (name.empty()) name = path;
  // Only characters that need no escaping inside a label's quotes.
  for (char& ch : name) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-' || ch == '/';
    if (!plain) ch = '_';
  }
  if (name.size() > 40) name = "other";
  return name;
}

// A thread takes its number on first use and keeps it. The modulo must match the size of slots_:
// the 33rd thread gets slot 0 again and shares it with the first, which the atomic add allows.
std::size_t SpreadCount::Slot() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed) % 32;
  return slot;
}

// Tells Metrics objects apart by number instead of address: a later object may be placed where a
// destroyed one was, and a thread's list in OwnShard would then match the wrong shard.
std::uint64_t Metrics::NextInstance() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Metrics::Shard& Metrics::OwnShard() {
  struct Held {
    std::uint64_t owner;
    Shard* shard;
  };
  // One list per thread for all Metrics objects, hence the owner in each entry. After a thread's
  // first count the search finds its shard without taking mutex_.
  thread_local std::vector<Held> held;
  for (const auto& h : held)
    if (h.owner == instance_) return *h.shard;
  std::lock_guard lock(mutex_);
  shards_.push_back(std::make_unique<Shard>());
  // The pointer stays good while shards_ grows, because the vector moves the unique_ptrs and not
  // the shards they own.
  held.push_back({instance_, shards_.back().get()});
  return *shards_.back();
}

std::string Metrics::Admitted(const std::string& label) {
  std::lock_guard lock(mutex_);
  if (labels_.count(label)) return label;
  // Names admitted earlier still pass once the set is full; a 65th new one becomes "other".
  if (labels_.size() >= kMaxLabels) return "other";
  labels_.insert(label);
  return label;
}

void Metrics::Answered(const std::string& path, int status, double seconds) {
  Shard& shard = OwnShard();
  {
    std::lock_guard lock(shard.mutex);
    // A thread answering the same path again reuses the label instead of building it anew.
    if (shard.last_path != path) {
      shard.last_path = path;
      shard.last_label = ScriptLabel(path);
    }
    auto it = shard.requests.find({shard.last_label, status});
    // The label may come back as "other", whose entry can exist already; emplace then returns that
    // entry unchanged, and the increment below adds to it.
    if (it == shard.requests.end())
      it = shard.requests.emplace(std::make_pair(Admitted(shard.last_label), status), 0).first;
    ++it->second;
  }
  // Finds the first bound not below the time: 0.003 s goes to index 3 (0.005), and so does exactly
  // 0.005. A time over 2.5 s ends at index 12, the extra bucket without a bound.
  std::size_t bucket = 0;
  while (bucket < kBounds.size() && seconds > kBounds[bucket]) ++bucket;
  buckets_[bucket].Add();
  count_.Add();
  // SpreadCount holds whole numbers, so the sum is kept in microseconds, with fractions dropped;
  // Text divides it back into seconds.
  micros_sum_.Add(static_cast<std::uint64_t>(seconds * 1e6));
}

std::string Metrics::Text(const Gauges& gauges) const {
  std::string out;
  out +=
      "# HELP ninefleets_requests_total Requests answered, by script and status code.\n"
      "# TYPE ninefleets_requests_total counter\n";
  {
    // Adds up the same label and status from different threads, so that each pair is written as
    // one series.
    std::map<std::pair<std::string, int>, std::uint64_t> requests;
    std::lock_guard lock(mutex_);
    for (const auto& shard : shards_) {
      std::lock_guard shard_lock(shard->mutex);
      for (const auto& [key, n] : shard->requests) requests[key] += n;
    }
    for (const auto& [key, n] : requests)
      out += "ninefleets_requests_total{script=\"" + key.first + "\",code=\"" +
             std::to_string(key.second) + "\"} " + std::to_string(n) + "\n";
  }
  out +=
      "# HELP ninefleets_request_duration_seconds Time from a request's head to its answer.\n"
      "# TYPE ninefleets_request_duration_seconds histogram\n";
  // Answered counts a request in one bucket, while the format wants each bucket to include the
  // lower ones: counts of 2, 3 and 1 are written as 2, 5 and 6.
  std::uint64_t cumulative = 0;
  char bound[32];
  // Runs one step past the last bound, for the "+Inf" bucket.
  for (std::size_t i = 0; i <= kBounds.size(); ++i) {
    cumulative += buckets_[i].Sum();
    if (i < kBounds.size()) {
      std::snprintf(bound, sizeof bound, "%g", kBounds[i]);
    } else {
      std::snprintf(bound, sizeof bound, "+Inf");
    }
    out += std::string("ninefleets_request_duration_seconds_bucket{le=\"") + bound + "\"} " +
           std::to_string(cumulative) + "\n";
  }
  char sum[64];
  std::snprintf(sum, sizeof sum, "%.6f", static_cast<double>(micros_sum_.Sum()) / 1e6);
  out += std::string("ninefleets_request_duration_seconds_sum ") + sum + "\n";
  out += "ninefleets_request_duration_seconds_count " + std::to_string(count_.Sum()) + "\n";
  // The single-valued series: each with its help and type lines, then its value.
  const auto series = [&out](const char* name, const char* help, const char* type,
                             const std::string& value) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
    out.append(name).append(" ").append(value).append("\n");
  };
  series("ninefleets_database_errors_total", "Requests and probes the database failed.", "counter",
         std::to_string(database_errors_.load(std::memory_order_relaxed)));
  series("ninefleets_database_up", "Whether the last database probe was answered.", "gauge",
         std::string(gauges.database_up ? "1" : "0"));
  series("ninefleets_connections_active", "Open client connections.", "gauge",
         std::to_string(gauges.connections));
  series("ninefleets_hashing_queue", "Sign-ins waiting for a password hashing thread.", "gauge",
         std::to_string(gauges.hashing_queue));
  series("ninefleets_database_queue", "Requests waiting for a database thread.", "gauge",
         std::to_string(gauges.database_queue));
  series("ninefleets_polls_from_memory_total", "Table polls answered without the database.",
         "counter", std::to_string(gauges.polls_from_memory));
  return out;
}

}  // namespace nfserver
