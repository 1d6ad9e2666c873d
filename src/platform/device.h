// SPDX-License-Identifier: GPL-3.0-or-later
// Device facts and switches: the system language, the application's version text, the device
// model name, vibration, the frame pacing the game loop follows, screen sleep, multi-touch and the
// safe area of the screen. The SDL backend is platform/sdl/sdl_device.h; FixedDevice serves tests.
#pragma once
#include <filesystem>
#include <string>

namespace platform {

// A rectangle of the window in pixels, origin bottom-left like every screen position of the game.
struct SafeArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const SafeArea&, const SafeArea&) = default;
};

class Device {
 public:
  virtual ~Device() = default;

  // The language of the user's first preferred locale, lower case ("ru", "en", "de"); "" when
  // the system names none.
  virtual std::string LanguageCode() = 0;
  // The game follows the device only as far as Russian or not.
  bool SystemLanguageIsRussian() { return LanguageCode() == "ru"; }

  // The application's version text, e.g. "1.0.0".
  virtual std::string VersionText() = 0;
  // The machine's product name, else its host name.
  virtual std::string ModelName() = 0;
  // One short pulse when the device can vibrate; nothing otherwise.
  virtual void Vibrate() = 0;

  // The frame rate the game loop paces itself to.
  virtual void SetTargetFrameRate(int framesPerSecond) = 0;
  virtual int TargetFrameRate() = 0;
  // Vertical sync: 0 off, 1 every refresh.
  virtual void SetVSyncCount(int count) = 0;
  virtual int VSyncCount() = 0;
  // False keeps the screen from dimming or sleeping while the game runs.
  virtual void SetScreenSleep(bool allowed) = 0;
  virtual bool ScreenSleepAllowed() = 0;
  // When off, the input layer follows the first finger only.
  virtual void SetMultiTouch(bool enabled) = 0;
  virtual bool MultiTouchEnabled() = 0;
  // The part of the window not covered by notches or system bars.
  virtual platform::SafeArea SafeArea() = 0;
  // Whether a touch screen exists; the touch-only first questions (finger calibration, field
  // scaling) are asked only then. Devices without a window of their own (tests, scripted runs)
  // count as touch.
  virtual bool TouchScreen() { return true; }
};

// The version of this build (the project version of the build files).
std::string ApplicationVersion();

// The device of tests: every fact is a field, every switch is remembered, pulses are counted.
// It reports this build's version, as the real device does, so pictures taken with it show the
// version players see; a test that needs another version sets the field.
class FixedDevice : public Device {
 public:
  std::string languageCode = "en";
  std::string versionText = ApplicationVersion();
  std::string modelName = "Test Device";
  platform::SafeArea safeArea{0, 0, 1080, 1920};
  int vibrations = 0;
  int targetFrameRate = 60;
  int vsyncCount = 1;
  bool screenSleepAllowed = true;
  bool multiTouchEnabled = true;
  bool touchScreen = true;

  std::string LanguageCode() override { return languageCode; }
  std::string VersionText() override { return versionText; }
  std::string ModelName() override { return modelName; }
  void Vibrate() override { ++vibrations; }
  void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
  int TargetFrameRate() override { return targetFrameRate; }
  void SetVSyncCount(int count) override { vsyncCount = count; }
  int VSyncCount() override { return vsyncCount; }
  void SetScreenSleep(bool allowed) override { screenSleepAllowed = allowed; }
  bool ScreenSleepAllowed() override { return screenSleepAllowed; }
  void SetMultiTouch(bool enabled) override { multiTouchEnabled = enabled; }
  bool MultiTouchEnabled() override { return multiTouchEnabled; }
  platform::SafeArea SafeArea() override { return safeArea; }
  bool TouchScreen() override { return touchScreen; }
};

// The language part of a locale name: "ru_RU.UTF-8" -> "ru", "en-GB" -> "en", "C" or "" -> "".
std::string LanguageOfLocale(std::string_view locale);

// The language of the POSIX locale variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, in the order
// the C library consults them); "" when none names a language.
std::string LanguageFromEnvironment();

// The machine's product name from `productNameFile` (the firmware's product name), else the
// host name, else "Unknown".
std::string MachineModelName(
    const std::filesystem::path& productNameFile = "/sys/class/dmi/id/product_name");

}  // namespace platform
