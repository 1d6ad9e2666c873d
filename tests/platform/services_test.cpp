// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/file_credentials.h"
#include "platform/log.h"
#include "platform/sdl/sdl_browser.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sqlite_store.h"
#include "temp_dir.h"

namespace {

using platform::Services;
using platform::testing::TempDir;

// Checks how Services swaps the backends behind its static accessors: in-memory ones, a data
// folder on disk, and SDL. The accessors are shared by the whole process, so a backend chosen in
// one test would reach the next; for that reason the last installation in each test is UseMemory.
// Values go in through the accessors and are checked either through them again or by opening the
// files they should have produced.
TEST(Services, UseMemoryInstallsFreshTestBackends) {
  Services::UseMemory();
  Services::Store().SetInt("adsopencount", 2);
  ASSERT_TRUE(Services::Browser().Open("https://maker.example"));
  Services::Device().Vibrate();
  platform::Settings settings;
  settings.Set(platform::Setting::kHost, "https://games.example/");
  Services::SetSettings(settings);
  EXPECT_EQ(Services::Settings().Host(), "https://games.example/");
  Services::UseMemory();
  EXPECT_FALSE(Services::Settings().HasHost());
  EXPECT_FALSE(Services::Store().HasKey("adsopencount"));
  // The accessors return a general interface, so a cast to the test double is needed to read what
  // it recorded. A null result means another backend is installed, and the ASSERT stops before it
  // is dereferenced.
  auto* browser = dynamic_cast<platform::RecordingBrowser*>(&Services::Browser());
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->opened.empty());
  auto* device = dynamic_cast<platform::FixedDevice*>(&Services::Device());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->vibrations, 0);
}

TEST(Services, UseDataDirKeepsStoreCredentialsAndLogInTheUsersFolder) {
  TempDir dir;
  const auto data = dir / "ninefleets";
  ASSERT_TRUE(Services::UseDataDir(data));
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits: 040700 & 0777
  // is 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the data folder is the user's alone";
  Services::Store().SetString("configsystem", "{}");
  // Store changes stay pending until Save, so without it the reopened database would not hold
  // configsystem.
  ASSERT_TRUE(Services::Store().Save());
  ASSERT_TRUE(Services::Credentials().Set("enterpassword", "pw"));
  platform::Log("services test line");
  // Moves off the data folder first, so that the checks below read the files themselves and not
  // the live backends.
  Services::UseMemory();
  platform::CloseLogFile();

  EXPECT_EQ(platform::SqliteStore::Open(data / platform::SqliteStore::kFileName)
                ->GetString("configsystem"),
            "{}");
  EXPECT_EQ(
      platform::FileCredentials(data / platform::FileCredentials::kFileName).Get("enterpassword"),
      "pw");
  EXPECT_TRUE(std::filesystem::exists(data / platform::kLogFileName));
}

TEST(Services, UseSdlServicesInstallsTheSdlDeviceAndBrowser) {
  platform::sdl::SdlDevice& device = platform::sdl::UseSdlServices();
  EXPECT_EQ(&Services::Device(), &device);
  EXPECT_NE(dynamic_cast<platform::sdl::SdlBrowser*>(&Services::Browser()), nullptr);
  Services::UseMemory();
}

TEST(Services, AStoreThatCannotOpenFallsBackToMemory) {
  TempDir dir;
  std::filesystem::create_directories(dir /
                                      platform::SqliteStore::kFileName);  // a folder in its place
  platform::LogCapture log;
  EXPECT_FALSE(Services::UseDataDir(dir.path()));
  platform::CloseLogFile();
  EXPECT_TRUE(log.Contains("nothing will be kept")) << log.Text();
  // After the failed call the store must still accept, save and return values, so callers can go
  // on without a special case.
  Services::Store().SetInt("scalefield", 1);
  EXPECT_TRUE(Services::Store().Save());
  EXPECT_EQ(Services::Store().GetInt("scalefield"), 1);
  Services::UseMemory();
}

}  // namespace
