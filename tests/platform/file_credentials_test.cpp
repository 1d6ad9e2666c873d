// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_credentials.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "temp_dir.h"

namespace {

using platform::FileCredentials;
using platform::testing::TempDir;

// The mask drops the file type and the set-id and sticky bits, so the result compares directly
// with 0600. A failed stat gives 0, which matches no mode expected here, so a missing file fails
// the check instead of slipping through.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// A directory iterator yields entries in no fixed order, so the names are sorted to compare as a
// whole list. Comparing the whole list is what makes one stray file fail a test.
std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Restores the process umask when the test ends.
struct UmaskGuard {
  // umask sets the new mask and returns the old one, so this one call both applies the mask and
  // records what the destructor puts back.
  explicit UmaskGuard(mode_t mask) : previous(::umask(mask)) {}
  ~UmaskGuard() { ::umask(previous); }
  mode_t previous;
};

TEST(FileCredentials, KeepsValuesAcrossReopenInAFileOnlyTheUserCanRead) {
  TempDir dir;
  const auto file = dir / FileCredentials::kFileName;
  UmaskGuard open(0);  // even a careless umask gives no one else access
  // Capturing starts before the first store opens, so the checks at the end cover what both stores
  // log, not just the last call.
  platform::LogCapture log;
  {
    // The block ends this store's life before the file is opened again, so the values read below
    // come from disk and not from memory.
    FileCredentials creds(file);
    EXPECT_EQ(creds.Get("enterpassword"), std::nullopt);
    ASSERT_TRUE(creds.Set("enterpassword", "hunter2-пароль"));
    ASSERT_TRUE(creds.Set("regtoken", "tok-123"));
    ASSERT_TRUE(creds.Set("regtoken", "tok-456"));
    EXPECT_EQ(creds.Get("regtoken"), "tok-456");
  }
  EXPECT_EQ(ModeOf(file), 0600u);
  FileCredentials again(file);
  EXPECT_EQ(again.Get("enterpassword"), "hunter2-пароль");
  EXPECT_EQ(again.Get("regtoken"), "tok-456");
  ASSERT_TRUE(again.Erase("regtoken"));
  // Erasing a key that was never set counts as success; false is left for real failures.
  EXPECT_TRUE(again.Erase("never-set"));
  // A third store reads the file afresh, which shows that the erase reached the disk and not only
  // the memory of the store that made it.
  EXPECT_EQ(FileCredentials(file).Get("regtoken"), std::nullopt);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{FileCredentials::kFileName})
      << "no temporary file stays behind";
  // Only the start of each value is searched for, so a partly printed one is caught too; "tok-"
  // covers both tokens.
  EXPECT_FALSE(log.Contains("hunter2")) << log.Text();
  EXPECT_FALSE(log.Contains("tok-")) << log.Text();
}

TEST(FileCredentials, AFileLeftReadableByOthersIsTightened) {
  TempDir dir;
  const auto file = dir / FileCredentials::kFileName;
  // The unnamed stream closes at the end of the statement, so the text is on disk before the mode
  // changes and the store opens the file.
  std::ofstream(file) << R"({"enterpassword":"abc"})";
  ::chmod(file.c_str(), 0644);
  // Nothing is set in this test, so the tightening has to come from opening or reading the file,
  // not from rewriting it.
  FileCredentials creds(file);
  EXPECT_EQ(creds.Get("enterpassword"), "abc");
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(FileCredentials, ALeftoverTemporaryFileFromACrashIsIgnoredAndRemoved) {
  TempDir dir;
  const auto file = dir / FileCredentials::kFileName;
  ASSERT_TRUE(FileCredentials(file).Set("enterpassword", "old"));
  // What a write killed before its rename leaves: a half-written temporary file.
  std::ofstream(file.string() + ".tmp-999999999") << R"({"enterpassword":"ne)";
  FileCredentials creds(file);
  EXPECT_EQ(creds.Get("enterpassword"), "old");
  // The store has only been opened and read by now, so the leftover must go without waiting for
  // the next write.
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{FileCredentials::kFileName});
}

// The child stores rising numbers and reports each through the pipe; the parent kills it at an
// arbitrary moment and then checks the file against the last number reported.
TEST(FileCredentials, AProcessKilledWhileWritingLeavesTheOldOrTheNewValue) {
  TempDir dir;
  const auto file = dir / FileCredentials::kFileName;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    FileCredentials creds(file);
    // Large values make the kill land inside a write more often than between two.
    for (int i = 1;; ++i) {
      // The number before the colon tells which write a value came from. _exit leaves without
      // running the exit handlers or flushing the stdio buffers copied from the parent.
      if (!creds.Set("regtoken", std::to_string(i) + ":" + std::string(200000, 't'))) _exit(4);
      // The number is sent only after Set has returned true, so every number the parent reads
      // stands for a finished write.
      if (::write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
  }
  ::close(fds[1]);
  int last = 0;
  // The parent has closed its own copy of the write end, so if the child dies early, read returns
  // 0 and the loop ends instead of blocking for good.
  for (int got = 0; got < 15 && ::read(fds[0], &last, sizeof last) == sizeof last; ++got) {
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  // A child that left through _exit was not ended by a signal, so a failed Set (code 4) or a
  // failed pipe write (code 3) is reported here rather than mistaken for the kill.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

  platform::LogCapture log;
  FileCredentials creds(file);
  const auto value = creds.Get("regtoken");
  ASSERT_TRUE(value.has_value()) << log.Text();
  const int written = std::stoi(value->substr(0, value->find(':')));
  // The file may be ahead of the pipe: with 15 as the last number read, the child may have
  // finished 16 or 17 before the signal came. Only a smaller number means a loss.
  EXPECT_GE(written, last) << "a completed write was lost";
  // Rebuilding the full value from its number rules out a cut tail or a mix of two writes.
  EXPECT_EQ(*value, std::to_string(written) + ":" + std::string(200000, 't'));
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{FileCredentials::kFileName});
}

TEST(FileCredentials, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
  // Three kinds of damage: text that does not parse, valid JSON with a value that is no string,
  // and valid JSON that is no object.
  const char* damaged[] = {"not json at all", R"({"enterpassword": 5})", "[1,2]"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // Each text gets its own folder, so the count of two at the end holds only this round's new
    // file and the one set aside.
    TempDir dir;
    const auto file = dir / FileCredentials::kFileName;
    std::ofstream(file) << text;
    platform::LogCapture log;
    FileCredentials creds(file);
    EXPECT_EQ(creds.Get("enterpassword"), std::nullopt);
    EXPECT_TRUE(log.Contains("unreadable")) << log.Text();
    ASSERT_TRUE(creds.Set("enterpassword", "fresh"));
    EXPECT_EQ(FileCredentials(file).Get("enterpassword"), "fresh");
    EXPECT_EQ(NamesIn(dir.path()).size(), 2u) << "the damaged file is kept aside";
  }
}

TEST(FileCredentials, AFailedWriteKeepsThePreviousValue) {
  TempDir dir;
  const auto file = dir / FileCredentials::kFileName;
  FileCredentials creds(file);
  ASSERT_TRUE(creds.Set("enterpassword", "first"));
  // A folder where this process's temporary file must go makes the write fail, even for root.
  const std::filesystem::path blocker = file.string() + ".tmp-" + std::to_string(::getpid());
  // The inner folder keeps the blocker from being empty, so a plain remove cannot clear it out of
  // the way.
  std::filesystem::create_directories(blocker / "inside");
  platform::LogCapture log;
  EXPECT_FALSE(creds.Set("enterpassword", "second"));
  EXPECT_TRUE(log.Contains("cannot write")) << log.Text();
  EXPECT_FALSE(log.Contains("second")) << log.Text();
  // The same store must still answer with the old value, so a failed write may not leave the new
  // one in memory; the fresh store at the end checks the same for the disk.
  EXPECT_EQ(creds.Get("enterpassword"), "first");
  std::filesystem::remove_all(blocker);
  EXPECT_EQ(FileCredentials(file).Get("enterpassword"), "first");
}

}  // namespace
