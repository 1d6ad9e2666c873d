// SPDX-License-Identifier: GPL-3.0-or-later
// Device facts and switches through SDL: preferred locales, haptic pulses, the screen saver and
// the window's drawable size. The game loop reads the frame rate and vsync from here.
#pragma once
#include <string>

#include "platform/device.h"

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_Haptic;

namespace platform::sdl {

class SdlDevice : public Device {
 public:
  // Opens the first haptic device when there is one; works without any SDL video.
  SdlDevice();
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // The window whose safe area is asked for, and the renderer that takes the vsync switch. Either
  // may be null (before the window exists, or after it is gone).
  void AttachWindow(SDL_Window* window, SDL_Renderer* renderer);

  std::string LanguageCode() override;
  std::string VersionText() override;
  std::string ModelName() override;
  void Vibrate() override;
  void SetTargetFrameRate(int framesPerSecond) override;
  int TargetFrameRate() override { return targetFrameRate_; }
  void SetVSyncCount(int count) override;
  int VSyncCount() override { return vsyncCount_; }
  void SetScreenSleep(bool allowed) override;
  bool ScreenSleepAllowed() override { return screenSleepAllowed_; }
  void SetMultiTouch(bool enabled) override { multiTouch_ = enabled; }
  bool MultiTouchEnabled() override { return multiTouch_; }
  platform::SafeArea SafeArea() override;
  bool TouchScreen() override;

  bool HasHaptic() const { return haptic_ != nullptr; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  _SDL_Haptic* haptic_ = nullptr;
  bool ownsHapticSubsystem_ = false;
  std::string model_;
  int targetFrameRate_ = 60;
  int vsyncCount_ = 1;
  bool screenSleepAllowed_ = true;
  bool multiTouch_ = true;
};

}  // namespace platform::sdl
