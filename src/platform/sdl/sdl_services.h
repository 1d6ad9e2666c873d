// SPDX-License-Identifier: GPL-3.0-or-later
// Installs the SDL-backed device facts and browser into the platform services.
#pragma once
#include "platform/sdl/sdl_device.h"

namespace platform::sdl {

// Puts an SdlDevice and an SdlBrowser into Services and returns the device, so that the window
// code can attach its window and renderer once they exist.
SdlDevice& UseSdlServices();

}  // namespace platform::sdl
