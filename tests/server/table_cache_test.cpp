// SPDX-License-Identifier: GPL-3.0-or-later
// The tables a process holds parsed: the newest revision of each, never an older one over it, and
// no more of them than it was given room for, the least used going first.
#include <gtest/gtest.h>

#include "server/table/table_cache.h"

namespace {

using nfserver::table::TableCache;

std::shared_ptr<const nf::GameState> Table(int turn) {
  auto state = std::make_shared<nf::GameState>();
  state->gameTurn->gameturnindex = turn;
  return state;
}

TEST(TableCache, HoldsTheNewestRevisionOfEachTableAndNeverAnOlderOneOverIt) {
  TableCache cache(16);
  EXPECT_FALSE(cache.Find(7));
  cache.Put(7, 3, Table(3));
  cache.Put(7, 5, Table(5));
  cache.Put(7, 4, Table(4));  // a slower reader's older revision
  const auto held = cache.Find(7);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->rev, 5);
  EXPECT_EQ(held->state->gameTurn->gameturnindex, 5);
  EXPECT_FALSE(cache.Find(8));
}

TEST(TableCache, KeepsNoMoreThanItsRoomAndForgetsTheLeastUsedFirst) {
  TableCache cache(100);
  cache.Put(0, 1, Table(0));
  for (int id = 1; id < 1000; ++id) {
    cache.Put(id, 1, Table(id));
    ASSERT_TRUE(cache.Find(0)) << "a table asked for on every turn was forgotten at " << id;
  }
  int held = 0;
  for (int id = 0; id < 1000; ++id) held += cache.Find(id) ? 1 : 0;
  EXPECT_LE(held, 100);
  EXPECT_TRUE(cache.Find(999));
  EXPECT_FALSE(cache.Find(1));
}

}  // namespace
