// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/raster_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/sprite.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The file: this magic, the width and the height (32 bits each, this machine's byte order), then
// the rows of ARGB8888 pixels without padding.
constexpr char kMagic[8] = {'N', 'F', 'R', 'A', 'S', 'T', 'R', '1'};
// 16 bytes: the magic, then 4 each for width and height. Load and Store both rely on this layout,
// so a change to it needs a new magic.
constexpr std::size_t kHeader = sizeof(kMagic) + 8;
constexpr int kLargest = 4096;

// Built on the first call and empty until SetDir assigns it; Load and Store both return early
// while it is empty.
fs::path& Folder() {
  static fs::path dir;
  return dir;
}

// Takes the running hash and returns it updated, so chained calls hash several pieces as one byte
// sequence; their order is part of the key.
std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;  // FNV-1a
  }
  return h;
}

fs::path FileOf(const Picture& picture, int w, int h) {
  std::uint64_t key = 14695981039346656037ull;
  key = Mix(key, kMagic, sizeof(kMagic));
  const SDL_version* rasteriser = IMG_Linked_Version();
  const int numbers[] = {w, h, rasteriser->major, rasteriser->minor, rasteriser->patch};
  key = Mix(key, numbers, sizeof(numbers));
  key = Mix(key, picture.bytes().data(), picture.bytes().size());
  char name[32];
  // 16 hex digits and ".raster" make 23 characters, which fit the buffer with the terminator.
  // Prune picks its files by this extension.
  std::snprintf(name, sizeof(name), "%016llx.raster", static_cast<unsigned long long>(key));
  return Folder() / name;
}

// Oldest first until the folder is back under three quarters of the limit.
void Prune(const fs::path& dir) {
  std::error_code ec;
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Entry> files;
  std::uintmax_t total = 0;
  // A folder not made yet sets ec and yields an end iterator, so nothing is listed and the total
  // stays 0.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != ".raster") continue;
    const auto size = e.file_size(ec);
    if (ec) continue;
    files.push_back({e.path(), e.last_write_time(ec), size});
    total += size;
  }
  if (total <= RasterCache::kLimit) return;
  std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.time < b.time; });
  for (const auto& f : files) {
    // With the 64 MiB limit, removal starts above 64 MiB and stops at 48 MiB, which leaves room
    // for new rasters before the next prune.
    if (total <= RasterCache::kLimit / 4 * 3) break;
    // A file that cannot be removed still counts towards the total, so the loop goes on to newer
    // ones.
    if (fs::remove(f.path, ec)) total -= f.size;
  }
}
}  // namespace

void RasterCache::SetDir(fs::path dir) {
  Folder() = std::move(dir);
  if (!Folder().empty()) Prune(Folder());
}

const fs::path& RasterCache::Dir() {
  return Folder();
}

SDL_Surface* RasterCache::Load(const Picture& picture, int w, int h) {
  if (Folder().empty() || w <= 0 || h <= 0 || w > kLargest || h > kLargest) return nullptr;
  const fs::path file = FileOf(picture, w, h);
  std::error_code ec;
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  // A 100 x 50 raster must be exactly 16 + 400 * 50 = 20016 bytes. A missing file fails here too,
  // before a surface is allocated.
  if (fs::file_size(file, ec) != kHeader + row * static_cast<std::size_t>(h) || ec) return nullptr;
  std::ifstream in(file, std::ios::binary);
  char header[kHeader];
  if (!in.read(header, kHeader) || std::memcmp(header, kMagic, sizeof(kMagic)) != 0) return nullptr;
  std::uint32_t fw = 0, fh = 0;
  std::memcpy(&fw, header + sizeof(kMagic), 4);
  std::memcpy(&fh, header + sizeof(kMagic) + 4, 4);
  if (fw != static_cast<std::uint32_t>(w) || fh != static_cast<std::uint32_t>(h)) return nullptr;
  // Straight into the surface's rows: no copy of a whole picture on the way.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h && in; ++y)
    in.read(static_cast<char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
            static_cast<std::streamsize>(row));
  // Rejects a short read as well as bytes left after the last row; the surface is still owned
  // here, so it is freed before the miss is reported.
  if (!in || in.peek() != std::char_traits<char>::eof()) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  // A raster used again counts as new for the pruning.
  fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
  return s;
}

void RasterCache::Store(const Picture& picture, SDL_Surface* raster) {
  if (Folder().empty() || !raster || raster->w > kLargest || raster->h > kLargest) return;
  // The raster stays the caller's; a converted copy belongs to this function and is freed below.
  SDL_Surface* argb = raster->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? raster
                          : SDL_ConvertSurfaceFormat(raster, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return;
  std::error_code ec;
  fs::create_directories(Folder(), ec);
  ec.clear();
  // Named by the raster's own size, so Load finds it only when asked for exactly that width and
  // height.
  const fs::path file = FileOf(picture, argb->w, argb->h);
  // Written beside and renamed over, so another run never reads half a file.
  fs::path part = file;
  // The process id keeps two runs from writing the same part file, and the changed extension hides
  // it from Prune.
  part += ".part" + std::to_string(::getpid());
  {
    // The inner scope closes the stream, flushing its buffer, before the rename.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    const std::uint32_t w = static_cast<std::uint32_t>(argb->w);
    const std::uint32_t h = static_cast<std::uint32_t>(argb->h);
    out.write(kMagic, sizeof(kMagic));
    out.write(reinterpret_cast<const char*>(&w), 4);
    out.write(reinterpret_cast<const char*>(&h), 4);
    for (int y = 0; y < argb->h; ++y)
      out.write(
          static_cast<const char*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
          static_cast<std::streamsize>(argb->w) * 4);
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (argb != raster) SDL_FreeSurface(argb);
  if (!ec) fs::rename(part, file, ec);
  if (ec) fs::remove(part, ec);
}

}  // namespace engine
