// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/table/table_cache.h"

#include <utility>

namespace nfserver::table {

// Tables let go of are destroyed after the lock is left: a parsed table is thousands of small
// allocations, and every request of the process passes this lock.
std::optional<TableCache::Held> TableCache::Find(std::int64_t id) {
  std::unordered_map<std::int64_t, Held> forgotten;
  std::lock_guard lock(mutex_);
  if (const auto it = recent_.find(id); it != recent_.end()) return it->second;
  const auto it = older_.find(id);
  if (it == older_.end()) return std::nullopt;
  Held held = std::move(it->second);
  older_.erase(it);
  if (recent_.size() >= half_)
    forgotten = std::exchange(older_, std::move(recent_)), recent_.clear();
  recent_[id] = held;
  return held;
}

void TableCache::Put(std::int64_t id, std::int64_t rev,
                     std::shared_ptr<const nf::GameState> state) {
  std::unordered_map<std::int64_t, Held> forgotten;
  Held replaced;
  std::lock_guard lock(mutex_);
  if (const auto it = recent_.find(id); it != recent_.end()) {
    if (it->second.rev <= rev) replaced = std::exchange(it->second, Held{rev, std::move(state)});
    return;
  }
  if (const auto it = older_.find(id); it != older_.end()) {
    if (it->second.rev > rev) return;
    replaced = std::move(it->second);
    older_.erase(it);
  }
  if (recent_.size() >= half_)
    forgotten = std::exchange(older_, std::move(recent_)), recent_.clear();
  recent_[id] = {rev, std::move(state)};
}

}  // namespace nfserver::table
