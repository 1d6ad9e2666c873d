// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace {

using platform::testing::ReadFile;
using platform::testing::TempDir;

TEST(Log, SecretsPrintAsStars) {
  platform::LogCapture log;
  // The pieces are joined without a separator, so the spaces are part of the literals. A secret of
  // seven characters prints as three stars, so its length is not given away either.
  platform::Log("sign in ", "player7", " password ", platform::Secret("hunter2"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "sign in player7 password ***");
}

TEST(Log, TheLogFileRotatesWhenItWouldPassItsCap) {
  TempDir dir;
  constexpr std::uintmax_t kCap = 2000;
  ASSERT_TRUE(platform::OpenLogFile(dir.path(), kCap));
  for (int i = 0; i < 100; ++i) platform::Log("line number ", i, " of the rotation test");
  // The file is closed before its size and contents are read, so everything logged is on disk by
  // then.
  platform::CloseLogFile();

  const auto file = dir / platform::kLogFileName;
  const auto older = dir / (std::string(platform::kLogFileName) + ".1");
  ASSERT_TRUE(std::filesystem::exists(older));
  EXPECT_LE(std::filesystem::file_size(file), kCap);
  EXPECT_LE(std::filesystem::file_size(older), kCap);
  const std::string current = ReadFile(file);
  EXPECT_NE(current.find("line number 99 of the rotation test\n"), std::string::npos);
  // The first line can be gone from the older file only if a second rotation replaced that file,
  // so the hundred lines must pass the cap at least twice.
  EXPECT_EQ(ReadFile(older).find("line number 0 "), std::string::npos)
      << "only one older file is kept";

  // Reopening appends, and a file already over the cap starts afresh.
  ASSERT_TRUE(platform::OpenLogFile(dir.path(), 10));
  // The message alone is longer than the cap of 10, so a line that can never fit is still written,
  // to a fresh file, instead of being dropped.
  platform::Log("after reopen");
  platform::CloseLogFile();
  EXPECT_NE(ReadFile(file).find("after reopen"), std::string::npos);
  EXPECT_EQ(ReadFile(file).find("line number 99"), std::string::npos);
}

TEST(Log, AFolderThatCannotHoldTheFileLeavesStderrOnly) {
  TempDir dir;
  // A regular file stands where the folder is expected, so opening fails whatever permissions the
  // user has.
  std::ofstream(dir / "plain") << "x";
  EXPECT_FALSE(platform::OpenLogFile(dir / "plain"));
  platform::LogCapture log;
  platform::Log("still logged");
  EXPECT_TRUE(log.Contains("still logged"));
}

// With the echo off, as the game runs, a log line goes to the log file only; without a file to
// hold it, it still reaches stderr, so nothing is lost.
TEST(Log, WithTheEchoOffLinesGoToTheFileAlone) {
  TempDir dir;
  ASSERT_TRUE(platform::OpenLogFile(dir.path()));
  // The echo setting outlasts the test and has to be switched back below. It is turned off only
  // after the ASSERT above, so an early return there leaves it on.
  platform::EchoLogToStderr(false);
  ::testing::internal::CaptureStderr();
  platform::Log("kept in the file");
  // Closing the file is what sends the next line to stderr although the echo is off.
  platform::CloseLogFile();
  platform::Log("no file to hold it");
  const std::string err = ::testing::internal::GetCapturedStderr();
  platform::EchoLogToStderr(true);
  // The exact comparison shows both that the first line stayed out of stderr and that the second
  // came through with nothing added.
  EXPECT_EQ(err, "no file to hold it\n");
  EXPECT_NE(ReadFile(dir / platform::kLogFileName).find("kept in the file\n"), std::string::npos);

  ::testing::internal::CaptureStderr();
  platform::Log("echoed");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "echoed\n") << "the echo is on by default";
}

}  // namespace
