// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window's OpenGL can be a real GPU, for the choice between SDL's accelerated renderer
// and our own blitters on the window's surface.
#pragma once

#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

// Whether OpenGL on this window may be a real GPU, decided without loading OpenGL: false (with the
// reason) when it forcibly rasterises in software, no GPU device exists, or the X display offers
// no direct rendering.
bool GpuLikely(SDL_Window* window, std::string* why = nullptr);
// The OpenGL renderer's name when an SDL renderer draws through an OpenGL software rasteriser
// (llvmpipe, softpipe, swrast), else empty.
std::string SoftwareGl(SDL_Renderer* renderer);

}  // namespace engine
