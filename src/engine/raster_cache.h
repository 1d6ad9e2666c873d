// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures rasterised in an earlier run, kept in the data folder: a start then copies the main
// menu's pixels from a file instead of rasterising its SVGs again. A raster is known by the
// picture's bytes, its size and the version of this cache and of the rasteriser, so a changed
// picture, a new size or a new rasteriser simply misses. Files read back are checked whole;
// anything that does not match is a miss.
#pragma once

#include <cstdint>
#include <filesystem>

struct SDL_Surface;

namespace engine {

class Picture;

class RasterCache {
 public:
  // The folder the rasters live in (made on the first store); empty turns the cache off. A
  // folder grown past its limit loses its oldest rasters here.
  static void SetDir(std::filesystem::path dir);
  static const std::filesystem::path& Dir();
  // The raster of a picture at w x h from an earlier run, as a new ARGB8888 surface the caller
  // frees; nullptr on a miss.
  static SDL_Surface* Load(const Picture& picture, int w, int h);
  // Keeps a raster (any pixel format) for later runs; failures only mean later misses.
  static void Store(const Picture& picture, SDL_Surface* raster);
  // The cache's size limit in bytes.
  static constexpr std::uintmax_t kLimit = 64u << 20;
};

}  // namespace engine
