// SPDX-License-Identifier: GPL-3.0-or-later
#include "commerce/count_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/services.h"
#include "platform/sqlite_store.h"

namespace nf {
namespace {

// Exercises two limited counters kept in the global store: notShow answers true until its limit is
// used up, Show answers false until its limit is passed. Each test begins with a fresh memory
// store, so counts cannot leak between tests, and the restart test swaps in a SQLite file instead.
class CountAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<platform::MemoryStore>();
    // The raw pointer is taken before the move hands the store over, and is usable only while that
    // store stays installed.
    store_ = store.get();
    platform::Services::SetStore(std::move(store));
  }
  void TearDown() override { platform::Services::UseMemory(); }

  // Answers are kept in call order, because each call may change the counter the next one reads.
  std::vector<bool> Calls(bool (*operation)(const std::string&, int), const std::string& key,
                          int maxvalue, int calls) {
    std::vector<bool> answers;
    for (int i = 0; i < calls; ++i) answers.push_back(operation(key, maxvalue));
    return answers;
  }

  platform::MemoryStore* store_ = nullptr;
};

TEST_F(CountAccessTest, NotShowIsTrueForTheFirstCallsOnly) {
  const struct {
    int maxvalue;
    std::vector<bool> answers;
  } cases[] = {
      {0, {false, false}}, {1, {true, false, false, false}}, {3, {true, true, true, false, false}}};
  for (const auto& c : cases) {
    const std::string key = "key" + std::to_string(c.maxvalue);
    EXPECT_EQ(Calls(&CountAccess::notShow, key, c.maxvalue, static_cast<int>(c.answers.size())),
              c.answers)
        << "maxvalue " << c.maxvalue;
    // The default of -1 tells a missing key from a stored 0, so limit 0 must leave no entry, while
    // five calls with limit 3 leave 3.
    EXPECT_EQ(store_->GetInt(key, -1), c.maxvalue == 0 ? -1 : c.maxvalue)
        << "the counter stops at the limit and is not written when nothing changes";
  }
}

TEST_F(CountAccessTest, ShowIsFalseUntilTheLimitIsPassed) {
  const auto answers = Calls(&CountAccess::Show, "adsopencount", CountAccess::countopen, 100);
  for (int call = 1; call <= 100; ++call) {
    // Calls 1 to 81 raise the counter to 81 and answer false; call 82 is the first to find it
    // there.
    EXPECT_EQ(answers[static_cast<std::size_t>(call - 1)], call >= 82) << "call " << call;
  }
  EXPECT_EQ(store_->GetInt("adsopencount"), 81) << "the counter never goes past the limit + 1";
}

TEST_F(CountAccessTest, KeysCountApartAndEveryChangeIsSaved) {
  EXPECT_TRUE(CountAccess::notShow("scalefield", 1));
  const int savesAfterFirst = store_->saves();
  EXPECT_GE(savesAfterFirst, 1) << "a counter change is flushed at once";
  EXPECT_TRUE(CountAccess::notShow("showcalibrate", 1)) << "another key has its own counter";
  EXPECT_FALSE(CountAccess::notShow("scalefield", 1));
  EXPECT_EQ(store_->GetInt("scalefield"), 1);
  EXPECT_EQ(store_->GetInt("showcalibrate"), 1);
}

TEST_F(CountAccessTest, StoredCountSurvivesARestart) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("nf-count-access-" + std::to_string(::getpid()));
  // A leftover database with the same process id would already hold a count and fail the fresh
  // installation check.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "store.db";
  {
    auto store = platform::SqliteStore::Open(file);
    ASSERT_TRUE(store);
    platform::Services::SetStore(std::move(store));
    EXPECT_TRUE(CountAccess::notShow("scalefield", 1)) << "fresh installation";
    platform::Services::UseMemory();  // closes the file, as quitting does
  }
  auto reopened = platform::SqliteStore::Open(file);
  ASSERT_TRUE(reopened);
  platform::Services::SetStore(std::move(reopened));
  EXPECT_FALSE(CountAccess::notShow("scalefield", 1)) << "after a restart";
  // Drops the SQLite store before its directory is deleted.
  platform::Services::UseMemory();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nf
