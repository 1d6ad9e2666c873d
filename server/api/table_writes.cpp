// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/api/table_writes.h"

namespace nfserver {
namespace {

// Counts the write once the call is over, however it ended.
struct Counted {
  std::function<void()> count;
  // Runs after the inner call has returned or thrown. Counting earlier would let a reader take the
  // new mark, still read the old row and hold it as current.
  ~Counted() { count(); }
};

}  // namespace

void CountedStore::DeleteAccount(std::int64_t n) {
  // Every mark also carries the shared count, so moving it outdates what is held of any table.
  Counted counted{[this] { writes_.WroteAll(); }};
  s_.DeleteAccount(n);
}

std::int64_t CountedStore::AddGame(const store::Game& game, const store::Seat& creator,
                                   const std::function<std::string(std::int64_t)>& state) {
  // A new table has nothing remembered of it yet: its id is counted all the same.
  const std::int64_t id = s_.AddGame(game, creator, state);
  // Ids 5 and 4101 share slot 5 (4101 % 4096), so adding table 4101 also outdates records of table
  // 5. If AddGame throws, there is no id to count.
  writes_.Wrote(id);
  return id;
}

bool CountedStore::SaveGame(const store::Game& game, std::int64_t expected_rev,
                            const std::vector<store::Seat>& put, const std::vector<int>& drop) {
  Counted counted{[this, id = game.id] { writes_.Wrote(id); }};
  return s_.SaveGame(game, expected_rev, put, drop);
}

void CountedStore::SaveGameOnceThen(store::Game game, std::int64_t expected_rev, std::string digest,
                                    std::int64_t now, SeatHeld sender, SaveThen then) {
  // Copied first, because the game is moved away in the call below.
  const std::int64_t id = game.id;
  s_.SaveGameOnceThen(std::move(game), expected_rev, std::move(digest), now, std::move(sender),
                      [this, id, then = std::move(then)](bool saved, std::exception_ptr error) {
                        // Counted first, since `then` may answer the request, and a poll following
                        // that answer must not match the old mark.
                        writes_.Wrote(id);
                        then(saved, error);
                      });
}

void CountedStore::AddChat(std::int64_t id, const store::ChatLine& line) {
  // Poll records keep a seat's newest chat line, so a new one must outdate them.
  Counted counted{[this, id] { writes_.Wrote(id); }};
  s_.AddChat(id, line);
}

store::SweepCounts CountedStore::Sweep(std::int64_t tables_before, std::int64_t guests_before,
                                       std::int64_t now) {
  Counted counted{[this] { writes_.WroteAll(); }};
  return s_.Sweep(tables_before, guests_before, now);
}

}  // namespace nfserver
