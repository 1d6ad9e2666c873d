// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_browser.h"

#include <SDL.h>

namespace platform::sdl {

// Passes the address to SDL and reports success when SDL_OpenURL returns 0.
bool SdlBrowser::Launch(const std::string& url) {
  return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace platform::sdl
