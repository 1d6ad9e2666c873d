// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/log.h"
#include "temp_dir.h"

namespace {

using platform::SqliteStore;
using platform::testing::ReadFile;
using platform::testing::TempDir;

// Files of `dir` whose name holds ".corrupt-".
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos)
      out.push_back(e.path());
  return out;
}

// Reads one whole line from a pipe; false when the writer is gone.
bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  // Reads a byte at a time, since bytes read past the newline would be lost to the next call:
  // nothing is buffered between calls.
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    line.push_back(c);
  }
  return false;
}

void Report(int fd, const std::string& text) {
  const std::string line = text + "\n";
  // Number and newline go out in a single write, so the reader gets whole lines. The caller is a
  // forked child, hence _exit, which skips the exit handlers inherited from the test process.
  if (::write(fd, line.data(), line.size()) < 0) _exit(3);
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SqliteStore> Open() {
    auto store = SqliteStore::Open(file_);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The result may therefore still be null.
    EXPECT_NE(store, nullptr);
    return store;
  }
  TempDir dir_;
  // Must stay below dir_: members are initialised in declaration order and this one is built from
  // it.
  std::filesystem::path file_ = dir_ / SqliteStore::kFileName;
};

TEST_F(SqliteStoreTest, PendingValuesReadBackAtOnceAndSurviveReopenOnlyAfterSave) {
  // The explicit length carries the string past its embedded zero byte, where a plain C string
  // would end.
  const std::string awkward("строка\0с нулём", 24);
  {
    auto store = Open();
    store->SetInt("scalefield", 3);
    store->SetString("configsystem", awkward);
    store->SetString("gone", "x");
    store->DeleteKey("gone");
    EXPECT_EQ(store->GetInt("scalefield"), 3);
    EXPECT_EQ(store->GetString("configsystem"), awkward);
    EXPECT_FALSE(store->HasKey("gone"));
    // A value of the other kind reads as the fallback.
    EXPECT_EQ(store->GetInt("configsystem", -7), -7);
    EXPECT_EQ(store->GetString("scalefield", "none"), "none");
  }
  {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("scalefield")) << "a change without Save must not survive";
    store->SetInt("scalefield", 3);
    store->SetString("configsystem", awkward);
    store->SetInt("shop", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasPending());
    // These two changes are still pending when the block closes the store, so the next one must
    // show scalefield as 3 and still hold shop.
    store->DeleteKey("shop");
    store->SetInt("scalefield", 4);
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("scalefield"), 3);
  EXPECT_EQ(store->GetString("configsystem"), awkward);
  EXPECT_TRUE(store->HasKey("shop")) << "the delete was never saved";
  // GetStored returns an optional, so an absent key is distinct from an empty value.
  EXPECT_EQ(store->GetStored("configsystem"), awkward);
  EXPECT_EQ(store->GetStored("absent"), std::nullopt);
  store->DeleteKey("shop");
  ASSERT_TRUE(store->Save());
  EXPECT_FALSE(Open()->HasKey("shop"));
}

// A child saves over and over, each time one counter and a matching large value, and also
// leaves a change unsaved after each Save; it is killed at an arbitrary moment.
TEST_F(SqliteStoreTest, KilledProcessLosesOnlyWhatWasNotSaved) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // Opened after the fork, because an SQLite connection must not be carried from parent to
    // child. The fixture's Open is avoided since a test failure recorded in the child would never
    // reach the parent.
    auto store = SqliteStore::Open(file_);
    if (!store) _exit(2);
    for (int i = 1;; ++i) {
      // Cancels the change left pending by the previous pass; otherwise the next Save would commit
      // it and the final check for "unsaved" would fail.
      store->DeleteKey("unsaved");
      store->SetInt("counter", i);
      // The text starts with the counter, so a half-applied Save shows: counter 7 belongs with "7"
      // followed by the 60000 letters.
      store->SetString("blob", std::to_string(i) + std::string(60000, 'x'));
      if (!store->Save()) _exit(4);
      store->SetInt("unsaved", i);
      store->SetString("blob", "not saved");
      // Sent only after Save has returned true, so every number the parent receives stands for a
      // finished commit.
      Report(fds[1], std::to_string(i));
    }
  }
  ::close(fds[1]);
  // The parent's write end is closed by now, so ReadLine returns false if the child dies early
  // instead of waiting forever.
  std::string line;
  int reported = 0;
  while (reported < 25 && ReadLine(fds[0], line)) reported = std::stoi(line);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  // Tells the SIGKILL from the child's own exits with codes 2, 3 or 4, which would mean that
  // opening, reporting or saving failed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
  ASSERT_EQ(reported, 25);

  platform::LogCapture log;
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(SetAside(dir_.path()).empty()) << log.Text();
  const int counter = store->GetInt("counter");
  // The child keeps saving until the signal lands, so the counter may be past 25 but never below
  // it.
  EXPECT_GE(counter, reported) << "a saved value was lost";
  EXPECT_EQ(store->GetString("blob"), std::to_string(counter) + std::string(60000, 'x'))
      << "one Save must be one commit";
  EXPECT_FALSE(store->HasKey("unsaved"));
  store->SetInt("after", 1);
  EXPECT_TRUE(store->Save());
}

TEST_F(SqliteStoreTest, DamagedFileIsSetAsideAndAFreshStoreWorks) {
  struct Case {
    const char* name;
    bool garbage;  // a file that is not a database at all, else a database with a broken page
  };
  for (const Case c : {Case{"not a database", true}, Case{"broken page", false}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / SqliteStore::kFileName;
    if (c.garbage) {
      std::ofstream(file) << std::string(5000, 'z');
    } else {
      {
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        // About 150000 bytes of values, enough to spread the data over many pages, so that there
        // are pages after the first to break.
        for (int i = 0; i < 300; ++i)
          store->SetString("key" + std::to_string(i), std::string(500, 'v'));
        ASSERT_TRUE(store->Save());
      }
      // The pages after the first (the table's root page and the index's), at the page size the
      // file header gives (two bytes, big-endian, at offset 16).
      const std::string header = ReadFile(file).substr(0, 100);
      ASSERT_EQ(header.size(), 100u);
      // Header bytes 0x10 and 0x00 give (16 << 8) | 0 = 4096. The casts matter because a plain
      // char may be signed and a byte from 0x80 up would turn negative.
      const int page =
          (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
      // Opening for both reading and writing keeps the existing content; an output stream alone
      // would truncate the file.
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      // Starts at the second page and leaves the header intact, so the file still looks like a
      // database and the damage has to be found further in.
      f.seekp(page);
      const std::string junk(2 * static_cast<std::size_t>(page), '\x5a');
      f.write(junk.data(), junk.size());
    }
    // Taken before Open, which moves the damaged file away, so that the copy set aside can be
    // compared byte for byte.
    const std::string before = ReadFile(file);

    platform::LogCapture log;
    auto store = SqliteStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains("set aside")) << log.Text();
    const auto aside = SetAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), before) << "the damaged file is kept as it was";
    EXPECT_FALSE(store->HasKey("key1"));
    store->SetString("configsystem", "{}");
    ASSERT_TRUE(store->Save());
    // Closes the store first, so that the value below is read from the file by a new one.
    store.reset();
    EXPECT_EQ(SqliteStore::Open(file)->GetString("configsystem"), "{}");
  }
}

TEST_F(SqliteStoreTest, TwoProcessesWritingOneFileKeepEverySave) {
  constexpr int kWriters = 2;
  constexpr int kSaves = 150;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    children[w] = ::fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      auto store = SqliteStore::Open(file_);
      if (!store) _exit(2);
      for (int i = 0; i < kSaves; ++i) {
        // Each writer has its own keys, such as w0_17, so a save lost to the other process later
        // reads as the fallback -1.
        store->SetInt("w" + std::to_string(w) + "_" + std::to_string(i), i);
        // Both writers fight over this one key; whichever commits last wins.
        store->SetString("shared", std::string(2000, static_cast<char>('a' + w)));
        if (!store->Save()) _exit(4);
      }
      // Without this the child would continue the parent's loop, fork again and run the rest of
      // the test.
      _exit(0);
    }
  }
  // Both writers must be finished before the file is examined, and a failed open or save shows in
  // the exit status.
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
  }
  platform::LogCapture log;
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(SetAside(dir_.path()).empty()) << log.Text();
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kSaves; ++i)
      EXPECT_EQ(store->GetInt("w" + std::to_string(w) + "_" + std::to_string(i), -1), i);
  const std::string shared = store->GetString("shared");
  ASSERT_EQ(shared.size(), 2000u);
  // The value must come whole from one writer, never a mixture of a's and b's.
  EXPECT_TRUE(shared == std::string(2000, 'a') || shared == std::string(2000, 'b'));
}

TEST_F(SqliteStoreTest, ASecondStoreSeesWhatTheFirstSaved) {
  auto first = Open();
  auto second = Open();
  first->SetString("savestates_0_0", "{\"a\":1}");
  EXPECT_FALSE(second->HasKey("savestates_0_0"));
  ASSERT_TRUE(first->Save());
  // The second store was opened before the save, so it has to look into the database when read and
  // not rely on a copy made at opening.
  EXPECT_EQ(second->GetString("savestates_0_0"), "{\"a\":1}");
}

TEST_F(SqliteStoreTest, ASaveBlockedByAnotherWriterFailsAndKeepsItsChanges) {
  // The short wait lets the blocked Save give up after about 50 ms.
  auto store = SqliteStore::Open(file_, std::chrono::milliseconds(50));
  ASSERT_NE(store, nullptr);
  // Another connection (as another process would) holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait for the first write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetString("shop", "{\"coins\":5}");
  platform::LogCapture log;
  EXPECT_FALSE(store->Save());
  EXPECT_TRUE(log.Contains("save failed")) << log.Text();
  EXPECT_EQ(store->GetString("shop"), "{\"coins\":5}") << "the change is still pending";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The lock is free again, and the same pending change is saved without being set a second time.
  EXPECT_TRUE(store->Save());
  store.reset();
  EXPECT_EQ(Open()->GetString("shop"), "{\"coins\":5}");
}

TEST(SqliteStoreOpen, ADirectoryThatCannotHoldTheFileGivesNothing) {
  TempDir dir;
  std::ofstream(dir / "plain") << "a file, not a folder";
  platform::LogCapture log;
  // "plain" is an ordinary file, so no folder or database can be made beneath it.
  EXPECT_EQ(SqliteStore::Open(dir / "plain" / SqliteStore::kFileName), nullptr);
  EXPECT_TRUE(log.Contains("cannot open")) << log.Text();
}

}  // namespace
