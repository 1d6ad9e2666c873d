// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/sdl/sdl_device.h"
#include "temp_dir.h"

namespace {

using platform::testing::TempDir;

// Sets (or clears) environment variables for one test and puts the old values back after.
class EnvGuard {
 public:
  // Notes the old value before changing it; a null value removes the variable. The old text is
  // copied into a string because the pointer from getenv may not survive the setenv call.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvGuard() {
    // Undone newest first, so a name set twice ends at its first value: unset, then "x", then "y"
    // is saved as nothing and "x", and goes back to "x" and then to unset.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  // An empty optional means the variable did not exist, which differs from existing with no text.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The language is the part before the first separator, in lower case, and may have three letters,
// as in "fil". The neutral locales C and POSIX name no language, even with an encoding attached.
TEST(DeviceFacts, LanguageOfLocaleNames) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {{"ru_RU.UTF-8", "ru"}, {"ru", "ru"},         {"RU_ru", "ru"},
               {"en-GB", "en"},       {"de_DE@euro", "de"}, {"C", ""},
               {"POSIX", ""},         {"C.UTF-8", ""},      {"", ""},
               {"fil_PH", "fil"}};
  for (const auto& c : cases)
    EXPECT_EQ(platform::LanguageOfLocale(c.locale), c.language) << "locale " << c.locale;
}

// Both readers, the environment function and the SDL device, must agree in every case. With
// LANGUAGE "de" and LC_ALL "ru_RU.UTF-8" the answer is not Russian; with "ru:en" the first entry
// decides.
TEST(DeviceFacts, SystemLanguageFollowsThePreferredLocale) {
  const struct {
    const char* language;  // LANGUAGE, the preference list, wins when set
    const char* lcAll;
    bool russian;
  } cases[] = {{nullptr, "ru_RU.UTF-8", true},
               {nullptr, "en_US.UTF-8", false},
               {"ru:en", "en_US.UTF-8", true},
               {"de", "ru_RU.UTF-8", false}};
  for (const auto& c : cases) {
    EnvGuard env;
    // SDL lets this variable override the system's locales, so one set on the test machine would
    // hide the values under test.
    env.Set("SDL_PREFERRED_LOCALES", nullptr);
    env.Set("LANGUAGE", c.language);
    env.Set("LC_ALL", c.lcAll);
    // This and LANG are cleared so that the machine's own settings cannot decide a case.
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", nullptr);
    const std::string label = std::string(c.language ? c.language : "-") + " / " + c.lcAll;
    EXPECT_EQ(platform::LanguageFromEnvironment() == "ru", c.russian) << label;
    platform::sdl::SdlDevice device;
    EXPECT_EQ(device.SystemLanguageIsRussian(), c.russian) << "SDL device, " << label;
  }
}

TEST(DeviceFacts, ModelNameIsTheProductNameElseTheHostName) {
  TempDir dir;
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
  // it off.
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const struct {
    const char* name;
    std::optional<std::string> content;  // nothing: no such file
    std::string expected;
  } cases[] = {
      {"product name", "Galaxy S21 Ultra 5G (SM-G998B)\n", "Galaxy S21 Ultra 5G (SM-G998B)"},
      {"padded", "  ThinkPad X1  \n", "ThinkPad X1"},
      {"blank file", "\n", host},
      {"no file", std::nullopt, host}};
  for (const auto& c : cases) {
    const auto file = dir / (std::string(c.name) + ".txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // name is read.
    if (c.content) std::ofstream(file) << *c.content;
    EXPECT_EQ(platform::MachineModelName(file), c.expected) << c.name;
  }
}

TEST(DeviceFacts, VersionTextIsTheProjectVersion) {
  EXPECT_EQ(platform::ApplicationVersion(), NF_EXPECTED_VERSION);
  platform::sdl::SdlDevice device;
  EXPECT_EQ(device.VersionText(), NF_EXPECTED_VERSION);
  EXPECT_FALSE(device.ModelName().empty());
}

// Runs under SDL's dummy video driver, as the tests do everywhere.
TEST(DeviceFacts, SdlDeviceSwitchesScreenSleepAndReportsTheWindowAsSafeArea) {
  // Declared first, so it is destroyed last: the driver variable is restored only after SDL's
  // video has been shut down.
  EnvGuard env;
  // A driver already chosen by the environment is kept.
  if (!std::getenv("SDL_VIDEODRIVER")) env.Set("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The inner block ends the device's life before the window it was given is destroyed.
    platform::sdl::SdlDevice device;
    EXPECT_EQ(device.SafeArea(), (platform::SafeArea{0, 0, 0, 0})) << "no window attached yet";
    device.AttachWindow(window, nullptr);
    EXPECT_EQ(device.SafeArea(), (platform::SafeArea{0, 0, 540, 960}));

    device.SetScreenSleep(false);
    // Asks SDL itself as well as the device, so a device that only remembered the setting would
    // fail.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_FALSE(device.ScreenSleepAllowed());
    device.SetScreenSleep(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    device.SetVSyncCount(0);
    EXPECT_EQ(device.VSyncCount(), 0);
    // SDL hints are text, so the count 0 is read back as "0".
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_VSYNC), "0");
    device.SetTargetFrameRate(120);
    EXPECT_EQ(device.TargetFrameRate(), 120);
    device.SetTargetFrameRate(0);
    EXPECT_EQ(device.TargetFrameRate(), 1) << "a frame rate of zero would stall the loop";
    device.SetMultiTouch(false);
    EXPECT_FALSE(device.MultiTouchEnabled());
    device.Vibrate();  // a pulse when a haptic device exists, nothing otherwise
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
