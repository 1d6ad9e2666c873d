// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_services.h"

#include <memory>

#include "platform/sdl/sdl_browser.h"
#include "platform/services.h"

namespace platform::sdl {

// Installs the SDL device and browser. The reference is taken before the pointer is moved away;
// Services owns the device from then on, so the reference dangles once another device is set.
SdlDevice& UseSdlServices() {
  auto device = std::make_unique<SdlDevice>();
  SdlDevice& installed = *device;
  Services::SetDevice(std::move(device));
  Services::SetBrowser(std::make_unique<SdlBrowser>());
  return installed;
}

}  // namespace platform::sdl
