// SPDX-License-Identifier: GPL-3.0-or-later
// Tables this process has read or written, kept parsed by table and revision, so that a table is
// parsed once per revision rather than once per request. Every user first reads the table's
// revision from the database and takes a held table only at that very revision, so several
// processes on one database never act on a stale one.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/game_state.h"

namespace nfserver::table {

class TableCache {
 public:
  // Holds `capacity` tables at most; those used least recently go first. A parsed table of a
  // long match takes some tens of kilobytes.
  explicit TableCache(std::size_t capacity = 1024) : half_(capacity > 2 ? capacity / 2 : 1) {}

  struct Held {
    std::int64_t rev = -1;
    std::shared_ptr<const nf::GameState> state;
  };

  // The newest revision held of the table, if any. The state is shared and never changed.
  std::optional<Held> Find(std::int64_t id);
  // Keeps the table at `rev`, unless a newer revision of it is held already.
  void Put(std::int64_t id, std::int64_t rev, std::shared_ptr<const nf::GameState> state);

 private:
  // Two generations: new entries go into `recent_`; when it is full it becomes `older_`, and
  // what the older one held and nobody asked for since is forgotten.
  const std::size_t half_;
  std::mutex mutex_;
  std::unordered_map<std::int64_t, Held> recent_, older_;
};

}  // namespace nfserver::table
