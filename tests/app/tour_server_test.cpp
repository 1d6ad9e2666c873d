// SPDX-License-Identifier: GPL-3.0-or-later
// Where the tour finds the game server for its online screens, and a server that cannot start.
#include "app/tour_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Lays out small file trees in a temporary folder and checks which server program the search picks
// for a given game path and PATH string. The search cases share one table and one folder, which is
// emptied before each case and removed at the end. A separate test starts a program that exits at
// once and checks the reported error.
class ServerSearch : public ::testing::Test {
 protected:
  // The process id and test name keep test processes running side by side out of each other's
  // folders; anything left there by an earlier process with the same id is cleared first.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("nf-server-search-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A file at `relative` under the test's folder, executable or not.
  fs::path Make(const std::string& relative, bool executable = true) {
    const fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written before
    // the mode is set.
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), executable ? 0755 : 0644);
    return file;
  }
  fs::path root_;
};

TEST_F(ServerSearch, TheGamesOwnTreeComesBeforePathAndOnlyRunnableAbsoluteFilesCount) {
  struct Case {
    const char* name;
    const char* game;
    std::vector<std::pair<const char*, bool>> files;  // (path, executable)
    std::string path;                                 // PATH, with @ for the test's folder
    // Relative to the test's folder, like the paths in `files`.
    const char* expected;                             // "" for none
  };
  const Case cases[] = {
      {"beside the game",
       "bin/ninefleets",
       {{"bin/ninefleets-server", true}, {"elsewhere/ninefleets-server", true}},
       "@/elsewhere",
       "bin/ninefleets-server"},
      {"an install's sbin",
       "prefix/games/ninefleets",
       {{"prefix/sbin/ninefleets-server", true}},
       "",
       "prefix/sbin/ninefleets-server"},
      {"a build tree",
       "build/src/app/ninefleets",
       {{"build/server/ninefleets-server", true}},
       "",
       "build/server/ninefleets-server"},
      {"on PATH",
       "bin/ninefleets",
       {{"tools/ninefleets-server", true}},
       "/nonexistent:@/tools",
       "tools/ninefleets-server"},
      {"not runnable",
       "bin/ninefleets",
       {{"bin/ninefleets-server", false}, {"tools/ninefleets-server", false}},
       "@/tools",
       ""},
      {"a relative PATH entry",
       "bin/ninefleets",
       {{"tools/ninefleets-server", true}},
       "tools::.",
       ""},
      {"nowhere", "bin/ninefleets", {}, "/nonexistent", ""},
  };
  for (const Case& c : cases) {
    // Leftovers would change later results: the server beside the game in the first case would
    // also be found by "on PATH", whose game lies in the same bin folder.
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path game = Make(c.game);
    for (const auto& [file, executable] : c.files) Make(file, executable);
    std::string path = c.path;
    // Every @ is expanded, so "/nonexistent:@/tools" ends in the tools folder under the test's
    // root.
    for (std::size_t at; (at = path.find('@')) != std::string::npos;)
      path.replace(at, 1, root_.string());
    // A relative entry is looked up from the working folder, so the test stands in its root.
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const fs::path found = nf::FindServerProgram(game, path);
    // The working folder belongs to the whole process, so it is put back before the next case
    // deletes the one used here.
    fs::current_path(before);
    // Both sides are resolved, so a symlinked temporary folder or a ".." in the found path does
    // not count as a difference.
    if (*c.expected)
      EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(root_ / c.expected)) << c.name;
    else
      EXPECT_TRUE(found.empty()) << c.name << ": found " << found;
  }
}

TEST(TourServer, AServerThatEndsWithoutListeningIsReported) {
  nf::TourServer server;
  std::string error;
  // /bin/false exits at once with a failure status, so the start must notice the ended process and
  // fill in `error`.
  EXPECT_FALSE(server.Start("/bin/false", error));
  EXPECT_NE(error.find("did not start listening"), std::string::npos) << error;
}

}  // namespace
