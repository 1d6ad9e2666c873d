// SPDX-License-Identifier: GPL-3.0-or-later
// Kept apart from the rest of the engine: the X headers it needs define names (None, Status,
// CursorShape) that the engine's own code uses.
#include "engine/gpu_check.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <filesystem>

namespace engine {

#ifdef __linux__
namespace {
bool AnyFile(const char* dir, const char* prefix) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().starts_with(prefix)) return true;
  return false;
}
}  // namespace
#endif

bool GpuLikely(SDL_Window* window, std::string* why) {
  const auto say = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::string(forced) != "0") return say("LIBGL_ALWAYS_SOFTWARE is set");
  if (const char* gallium = SDL_getenv("GALLIUM_DRIVER")) {
    const std::string g = gallium;
    if (g == "llvmpipe" || g == "softpipe" || g == "swrast")
      return say("GALLIUM_DRIVER names a software rasteriser");
  }
#ifdef __linux__
  // Without a GPU device node no driver can take OpenGL: Mesa would rasterise in software.
  if (!AnyFile("/dev/dri", "renderD") && !AnyFile("/dev/dri", "card") && !AnyFile("/dev", "nvidia"))
    return say("no GPU device");
#endif
#if defined(NF_ENGINE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    // A display that hands out no direct rendering (a virtual or remote X server) gives
    // OpenGL only through a software rasteriser.
    int opcode = 0, event = 0, err = 0;
    Display* d = info.info.x11.display;
    if (!XQueryExtension(d, "DRI3", &opcode, &event, &err) &&
        !XQueryExtension(d, "DRI2", &opcode, &event, &err) &&
        !XQueryExtension(d, "NV-GLX", &opcode, &event, &err))
      return say("the X display offers no direct rendering");
  }
#else
  (void)window;
#endif
  return true;
}

std::string SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
  const std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* text = get ? get(kGlRenderer) : nullptr;
  if (!text) return {};
  const std::string gl = reinterpret_cast<const char*>(text);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl.find(soft) != std::string::npos) return gl;
  return {};
}

}  // namespace engine
