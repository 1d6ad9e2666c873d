// SPDX-License-Identifier: GPL-3.0-or-later
// The system browser through SDL_OpenURL (which hands the address to the desktop's opener as
// one argument, never through a shell).
#pragma once
#include "platform/browser.h"

namespace platform::sdl {

class SdlBrowser : public Browser {
 protected:
  bool Launch(const std::string& url) override;
};

}  // namespace platform::sdl
