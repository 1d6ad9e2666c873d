// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/log.h"

namespace platform::sdl {
namespace {

// Answers questions about the device and applies its switches through SDL. The constructor opens
// haptics and the destructor releases them, while AttachWindow only lends the window and renderer,
// which are not destroyed here. The vsync count is kept in a member, so it can be set before or
// after a renderer is attached.
constexpr float kPulseStrength = 0.75f;
constexpr Uint32 kPulseMs = 200;

}  // namespace

SdlDevice::SdlDevice() {
  // Remembers whether the subsystem was started here, so that the destructor does not count out
  // one that was already running.
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;  // no haptics on this system
    ownsHapticSubsystem_ = true;
  }
  if (SDL_NumHaptics() > 0) {
    haptic_ = SDL_HapticOpen(0);
    // A device that opens but cannot rumble is closed at once, so a non-null haptic_ means that
    // Vibrate has something to play on.
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
}

SdlDevice::~SdlDevice() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (ownsHapticSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlDevice::AttachWindow(SDL_Window* window, SDL_Renderer* renderer) {
  window_ = window;
  renderer_ = renderer;
  // Applies the count chosen before this renderer was attached.
  if (renderer_) SDL_RenderSetVSync(renderer_, vsyncCount_ > 0 ? 1 : 0);
}

std::string SdlDevice::LanguageCode() {
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL ends the list with a null language, so an empty list gives "" and the environment is
    // asked instead. The text is copied before the list is freed.
    std::string lang = locales[0].language ? LanguageOfLocale(locales[0].language) : "";
    SDL_free(locales);
    if (!lang.empty()) return lang;
  }
  return LanguageFromEnvironment();
}

std::string SdlDevice::VersionText() {
  return ApplicationVersion();
}

std::string SdlDevice::ModelName() {
  // Looked up on the first call and kept; an empty result is looked up again next time.
  if (model_.empty()) model_ = MachineModelName();
  return model_;
}

void SdlDevice::Vibrate() {
  if (haptic_) SDL_HapticRumblePlay(haptic_, kPulseStrength, kPulseMs);
}

void SdlDevice::SetTargetFrameRate(int framesPerSecond) {
  // Keeps the rate from 1 to 1000, so 0 becomes 1 and a frame time can be worked out by division.
  targetFrameRate_ = std::clamp(framesPerSecond, 1, 1000);
}

void SdlDevice::SetVSyncCount(int count) {
  vsyncCount_ = std::max(0, count);
  // A renderer made later takes it from the hint; one that exists already is switched now.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsyncCount_ > 0 ? "1" : "0");
  if (renderer_ && SDL_RenderSetVSync(renderer_, vsyncCount_ > 0 ? 1 : 0) != 0)
    Log("device: vsync switch refused: ", SDL_GetError());
}

void SdlDevice::SetScreenSleep(bool allowed) {
  screenSleepAllowed_ = allowed;
  if (allowed)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

platform::SafeArea SdlDevice::SafeArea() {
  int w = 0;
  int h = 0;
  // The renderer's size in pixels is preferred; with neither attached the area is 0 by 0.
  if (renderer_)
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  else if (window_)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  // A desktop window has no notches or system bars inside it: the whole window is safe.
  return platform::SafeArea{0, 0, w, h};
}

bool SdlDevice::TouchScreen() {
  return SDL_GetNumTouchDevices() > 0;
}

}  // namespace platform::sdl
