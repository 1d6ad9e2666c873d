// SPDX-License-Identifier: GPL-3.0-or-later
// The store's transactions on PostgreSQL, whose BEGIN travels with the first statement: a
// transaction that fails, at its first statement or a later one, keeps nothing, and every
// connection of the store goes on serving afterwards. A turn's write, one statement there, keeps
// the table and the request's digest together or neither.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>

#include "server/store/store.h"
#include "server_fixture.h"

namespace nftest {
namespace {

using nfserver::store::Account;
using nfserver::store::Game;
using nfserver::store::ReplayedRequest;
using nfserver::store::Seat;
using nfserver::store::Store;
using nfserver::store::StoreError;

std::unique_ptr<Store> FreshPgStore() {
  const auto url = PgUrl();
  if (!url) return nullptr;
  std::string error;
  auto store = nfserver::store::OpenPgStore(MakePgDatabase(*url), error);
  EXPECT_TRUE(store) << error;
  return store;
}

#define NF_NEED_PG(store)                                                                   \
  if (!(store)) {                                                                           \
    if (std::getenv("CI")) FAIL() << "CI must set NF_TEST_PG_URL for the PostgreSQL tests"; \
    GTEST_SKIP() << "NF_TEST_PG_URL is not set: the PostgreSQL cases are skipped";          \
  }

Account Named(const std::string& login, const std::string& name) {
  Account a;
  a.login = login;
  a.playername = name;
  a.activation = 2;
  return a;
}

// More rounds than the store has connections, so that each of them is met.
constexpr int kRounds = 64;

TEST(PgTransactions, AStatementThatFailsLateKeepsNothingOfTheTransaction) {
  auto store = FreshPgStore();
  NF_NEED_PG(store);
  store->AddAccount(Named("first@example.org", "First"));
  const auto second = store->AddAccount(Named("second@example.org", "Second"));

  // The account is locked, read and then saved with a login another account holds.
  EXPECT_THROW(store->UpdateAccount(second,
                                    [](Account& a) {
                                      a.login = "first@example.org";
                                      a.playername = "Taken";
                                      return true;
                                    }),
               StoreError);
  const auto kept = store->AccountByNetindex(second);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->login, "second@example.org");
  EXPECT_EQ(kept->playername, "Second");

  for (int i = 0; i < kRounds; ++i) {
    const std::string name = "Second " + std::to_string(i);
    ASSERT_TRUE(store->UpdateAccount(second, [&](Account& a) {
      a.playername = name;
      return true;
    }));
    ASSERT_EQ(store->AccountByNetindex(second)->playername, name);
  }
}

TEST(PgTransactions, ATransactionWhoseFirstStatementFailsLeavesEveryConnectionServing) {
  auto store = FreshPgStore();
  NF_NEED_PG(store);
  Game bad;
  bad.gamename = "\xff\xfe";  // not UTF-8: the database refuses the table's first statement
  Seat creator;
  creator.netindex = "1";
  // A string, not the bare literal: GCC 12's optimiser took that assignment here for a read of
  // memory not yet set and failed the Release build.
  creator.placeholder = std::string("{}");
  for (int i = 0; i < kRounds; ++i)
    EXPECT_THROW(store->AddGame(bad, creator, [](std::int64_t) { return std::string("{}"); }),
                 StoreError);

  Game good;
  good.gamename = "ninefleets";
  for (int i = 0; i < kRounds; ++i) {
    const auto id = store->AddGame(
        good, creator, [](std::int64_t id) { return "{\"table\":" + std::to_string(id) + "}"; });
    const auto read = store->GameById(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state, "{\"table\":" + std::to_string(id) + "}");
    EXPECT_EQ(store->SeatsOf(id).size(), 1u);
  }
}

TEST(PgTransactions, ATurnsWriteKeepsTheTableAndItsDigestTogetherOrNeither) {
  auto store = FreshPgStore();
  NF_NEED_PG(store);
  Seat creator;
  creator.netindex = "1";
  creator.gametoken = "token";
  creator.placeholder = std::string("{}");
  Game made;
  made.gamename = "ninefleets";
  const auto id = store->AddGame(made, creator, [](std::int64_t) { return std::string("{}"); });
  struct Outcome {
    bool saved = false, replayed = false, failed = false;
  };
  const auto save = [&](std::int64_t table, std::int64_t rev, const std::string& state,
                        const std::string& digest, std::int64_t now,
                        Store::SeatHeld sender = {0, "token"}) {
    Game next = store->GameById(id).value_or(Game{});
    next.id = table;
    next.state = state;
    Outcome o;
    store->SaveGameOnceThen(next, rev, digest, now, sender,
                            [&](bool saved, std::exception_ptr error) {
                              o.saved = saved;
                              try {
                                if (error) std::rethrow_exception(error);
                              } catch (const ReplayedRequest&) {
                                o.replayed = true;
                              } catch (...) {
                                o.failed = true;
                              }
                            });
    EXPECT_FALSE(o.failed);
    return o;
  };
  const auto stored = [&] { return store->GameById(id).value_or(Game{}); };
  const std::int64_t now = 1'700'000'000'000;
  const std::int64_t window = 10 * 60 * 1000;

  // Taken: the table moves on by one revision and its digest counts as seen.
  auto o = save(id, 1, "{\"turn\":1}", "first", now);
  EXPECT_TRUE(o.saved && !o.replayed);
  EXPECT_EQ(stored().rev, 2);
  EXPECT_EQ(stored().state, "{\"turn\":1}");
  // Written against the revision it was read at, now gone: refused by the revision alone, and
  // its new digest is not counted, so the turn may be refereed again and taken.
  o = save(id, 1, "{\"turn\":7}", "stale", now);
  EXPECT_FALSE(o.saved || o.replayed);
  EXPECT_TRUE(store->FirstSeen("stale", now));
  // A digest seen within the window, at the table's own revision: nothing of the write is kept.
  o = save(id, 2, "{\"turn\":8}", "first", now + 1000);
  EXPECT_TRUE(o.replayed && !o.saved);
  EXPECT_EQ(stored().rev, 2);
  EXPECT_EQ(stored().state, "{\"turn\":1}");
  // A digest seen before the window counts as new.
  EXPECT_TRUE(store->FirstSeen("long ago", now - window - 1000));
  o = save(id, 2, "{\"turn\":2}", "long ago", now);
  EXPECT_TRUE(o.saved && !o.replayed);
  EXPECT_EQ(stored().rev, 3);
  EXPECT_FALSE(store->FirstSeen("long ago", now + 1000));
  // The sender's seat no longer held by the token the caller read (its account deleted, say):
  // refused as a write that came first, and nothing counted. Seat -1 asks for no such check.
  o = save(id, 3, "{\"turn\":9}", "seat gone", now, {0, "another token"});
  EXPECT_FALSE(o.saved || o.replayed);
  o = save(id, 3, "{\"turn\":9}", "seat gone", now, {1, "token"});
  EXPECT_FALSE(o.saved || o.replayed);
  EXPECT_TRUE(store->FirstSeen("seat gone", now));
  EXPECT_EQ(stored().rev, 3);
  o = save(id, 3, "{\"turn\":3}", "no seat", now, {-1, ""});
  EXPECT_TRUE(o.saved && !o.replayed);
  EXPECT_EQ(stored().rev, 4);
  // No such table: nothing written, nothing counted.
  o = save(id + 1000, 4, "{}", "nowhere", now);
  EXPECT_FALSE(o.saved || o.replayed);
  EXPECT_TRUE(store->FirstSeen("nowhere", now));
  EXPECT_EQ(stored().rev, 4);
}

}  // namespace
}  // namespace nftest
