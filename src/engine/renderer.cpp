// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/graphic.h"
#include "engine/pixel_blend.h"
#include "engine/raster_cache.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "platform/log.h"

namespace engine {

// One rasterised picture or line of text: the texture for SDL, and in direct mode the pixels with
// each row cut into runs of alike pixels.
struct Renderer::Raster {
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;  // ARGB8888
  int w = 0, h = 0;
  // Clear runs are skipped, solid runs copied or written without blending, and only the mixed
  // runs (edges, shading) are blended pixel by pixel. Row y's runs are runs[rows[y]..rows[y+1]).
  enum class Kind : std::uint8_t { Clear, Solid, Mixed };
  struct Run {
    std::uint16_t begin, end;
    Kind kind;
  };
  std::vector<Run> runs;
  std::vector<std::uint32_t> rows;
  bool solid = false;  // every pixel has full alpha
  void Free() {
    if (texture) SDL_DestroyTexture(texture);
    if (surface) SDL_FreeSurface(surface);
    texture = nullptr;
    surface = nullptr;
    runs.clear();
    rows.clear();
  }
  void CutRuns();
};

struct Renderer::TextTexture {
  Raster raster;
  std::int64_t used = 0;     // the frame it was last drawn in
  std::int64_t used_us = 0;  // and when
};

// The rasterised sizes of one picture, kept with the picture itself.
struct Renderer::PictureTextures : Picture::Cache {
  SDL_Renderer* owner = nullptr;
  struct Entry {
    int w = 0, h = 0;
    Raster raster;
    std::int64_t used = 0;     // the frame it was last drawn in
    std::int64_t used_us = 0;  // and when
  };
  std::list<Entry> entries;  // a raster stays where it is while the frame's drawing waits
  bool failed = false;
  // The exact sizes asked for in the last frame and in this one. One picture is often shown at
  // several sizes in a frame (a ship sheet cut for each ship length, on seas and badges), and each
  // of those sizes is steady when it was asked for in the frame before too.
  std::vector<std::pair<int, int>> asked_before, asked_now;
  std::int64_t asked_frame = -10;
  bool AskedBefore(int w, int h) const {
    return std::find(asked_before.begin(), asked_before.end(), std::pair{w, h}) !=
           asked_before.end();
  }
  void Ask(std::int64_t frame, int w, int h) {
    if (asked_frame != frame) {
      if (asked_frame == frame - 1)
        asked_before.swap(asked_now);
      else
        asked_before.clear();
      asked_now.clear();
      asked_frame = frame;
    }
    if (std::find(asked_now.begin(), asked_now.end(), std::pair{w, h}) == asked_now.end())
      asked_now.emplace_back(w, h);
  }
  ~PictureTextures() override {
    for (auto& e : entries) e.raster.Free();
  }
};

struct Renderer::Caches {
  std::unordered_map<std::string, TextTexture> text;
  // Pictures holding rasters of this renderer: their textures must go before the renderer does.
  std::vector<std::weak_ptr<Picture>> pictures;
};

Renderer::Renderer(SDL_Renderer* sdl, SDL_Surface* directTarget)
    : sdl_(sdl), caches_(std::make_unique<Caches>()) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SetDirectTarget(directTarget);
  SetDrawThreads(0);
}

void Renderer::SetDirectTarget(SDL_Surface* target) {
  // 32-bit pixels with red, green and blue where the blitters put them; a window's surface has
  // no alpha of its own, and what the blitters write there is not looked at.
  const bool usable = target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                                 target->format->format == SDL_PIXELFORMAT_RGB888);
  SDL_Surface* next = usable ? target : nullptr;
  if (next != direct_) RunDirect();
  direct_ = next;
}

Renderer::~Renderer() {
  for (auto& [k, t] : caches_->text) t.raster.Free();
  for (auto& weak : caches_->pictures)
    if (auto pic = weak.lock())
      if (auto* c = dynamic_cast<PictureTextures*>(pic->cache().get()); c && c->owner == sdl_)
        pic->cache().reset();
}

SDL_Texture* Renderer::TextureOf(const Raster& r) {
  auto& raster = const_cast<Raster&>(r);
  if (!raster.texture && raster.surface) {
    raster.texture = SDL_CreateTextureFromSurface(sdl_, raster.surface);
    if (raster.texture) {
      SDL_SetTextureBlendMode(raster.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(raster.texture, SDL_ScaleModeLinear);
    }
  }
  return raster.texture;
}

namespace {
// Whether a decoded picture has full alpha in every pixel (one without alpha always has).
bool EveryPixelOpaque(SDL_Surface* surface) {
  if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < surface->h && opaque; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w && opaque; ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      Uint8 r, g, b, a;
      SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
      opaque = a == 255;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return opaque;
}
}  // namespace

// ---- direct drawing into the software surface ----

void Renderer::Raster::CutRuns() {
  runs.clear();
  rows.assign(1, 0);
  if (!surface) return;
  // Runs of clear or solid pixels shorter than this are blended with their neighbours: switching
  // runs costs more than blending a few pixels.
  constexpr int kShortest = 16;
  const auto* base = static_cast<const std::uint8_t*>(surface->pixels);
  std::vector<Run> raw;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(base + y * surface->pitch);
    raw.clear();
    for (int x = 0; x < surface->w;) {
      const std::uint32_t a = row[x] >> 24;
      const Kind kind = a == 0 ? Kind::Clear : a == 255 ? Kind::Solid : Kind::Mixed;
      int end = x + 1;
      while (end < surface->w) {
        const std::uint32_t b = row[end] >> 24;
        if ((b == 0 ? Kind::Clear : b == 255 ? Kind::Solid : Kind::Mixed) != kind) break;
        ++end;
      }
      Kind k = end - x < kShortest ? Kind::Mixed : kind;
      if (!raw.empty() && raw.back().kind == k)
        raw.back().end = static_cast<std::uint16_t>(end);
      else
        raw.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(end), k});
      x = end;
    }
    runs.insert(runs.end(), raw.begin(), raw.end());
    rows.push_back(static_cast<std::uint32_t>(runs.size()));
  }
  solid = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.kind == Kind::Solid; });
}

// A piece of direct drawing recorded in the frame and drawn with the others, band by band: the
// screen is cut into bands of rows drawn side by side on the drawing threads, each band drawing
// every piece in order, so the pixels are the same as drawn one piece after another.
struct Renderer::DirectOp {
  enum class Kind : std::uint8_t { Clear, Fill, Blit, Turned, Rotated };
  Kind kind = Kind::Fill;
  const Raster* raster = nullptr;
  std::uint32_t colour = 0;  // a clear's or a fill's pixel
  pixels::Paint paint;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the destination, clipped
  // A blit's source rows, in 16.16 fixed point from the unclipped top row.
  int top = 0;
  std::int64_t org_y = 0, step_y = 0;
  // A blit's column tables in the frame's numbers: the source column of every destination
  // column, and for every source column from cmin to cmax + 1 the first destination column
  // showing it.
  std::size_t columns = 0, firsts = 0;
  int cmin = 0, cmax = 0;
  bool copy = false, contiguous = false;
  // Copied from a picture without a see-through pixel: everything under it is hidden.
  bool covers = false;
  // A turned picture's tables instead: the source column (or row, when `transposed`) of every
  // destination column, and the source row (or column) of every destination row.
  bool transposed = false;
  // A picture turned by any other angle: the source position (in raster pixels) under the centre
  // of the first pixel of the first row, and how it moves a pixel right and a row down; pixels
  // whose centre falls outside the part [u0, u1) x [v0, v1) stay as they are.
  float su = 0, sv = 0, du_x = 0, dv_x = 0, du_y = 0, dv_y = 0;
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  int col_lo = 0, col_hi = 0, row_lo = 0, row_hi = 0;
};

// The threads that draw bands beside the calling one; started at the first frame big enough.
class Renderer::Bands {
 public:
  explicit Bands(int helpers) {
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Bands() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  // Runs job(band) for every band in [0, count) on the helpers and the calling thread, and
  // returns when all are drawn.
  void Run(int count, const std::function<void(int)>& job) {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      count_ = count;
      next_ = 0;
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    Take(job, count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void Take(const std::function<void(int)>& job, int count) {
    for (int band = next_++; band < count; band = next_++) job(band);
  }
  void Work() {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job = nullptr;
      int count = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        job = job_;
        count = count_;
      }
      Take(*job, count);
      {
        std::lock_guard lock(mutex_);
        --busy_;
      }
      done_.notify_one();
    }
  }
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
};

void Renderer::SetDrawThreads(int threads) {
  if (threads <= 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = static_cast<int>(std::clamp(cores, 1u, 4u));
  }
#ifdef __EMSCRIPTEN__
  threads = 1;  // the browser build has no threads: every band is drawn on the page's own
#endif
  if (threads == draw_threads_) return;
  RunDirect();
  bands_.reset();
  draw_threads_ = threads;
}

void Renderer::BeforeDirect() {
  if (sdl_pending_) {
    SDL_RenderFlush(sdl_);  // what SDL queued must land before our own pixels
    sdl_pending_ = false;
  }
}

void Renderer::BeforeSdl() {
  RunDirect();  // our own pixels recorded so far land before what SDL draws next
}

// The clip in SDL's top-down pixels.
static SDL_Rect DirectClip(SDL_Surface* target, const std::vector<Rect>& clips, float height) {
  SDL_Rect full{0, 0, target->w, target->h};
  if (clips.empty()) return full;
  const Rect& c = clips.back();
  int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.x + c.width));
  int y0 = static_cast<int>(std::floor(height - (c.y + c.height)));
  int y1 = static_cast<int>(std::ceil(height - c.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

// The destination rectangle of a piece, in top-down pixels, cut to the clip and the surface;
// false when nothing of it is left.
bool Renderer::ClipOp(DirectOp& op, int x0, int y0, int x1, int y1) const {
  const SDL_Rect clip = DirectClip(direct_, clips_, height_);
  op.x0 = std::max({x0, clip.x, 0});
  op.y0 = std::max({y0, clip.y, 0});
  op.x1 = std::min({x1, clip.x + clip.w, direct_->w});
  op.y1 = std::min({y1, clip.y + clip.h, direct_->h});
  return op.x0 < op.x1 && op.y0 < op.y1;
}

void Renderer::Record(const DirectOp& op) {
  ops_.push_back(op);
  op_pixels_ += std::int64_t{op.x1 - op.x0} * (op.y1 - op.y0);
}

namespace {
// How a picture tinted `mod` is painted: as it is when the tint is white, as one colour for a
// glyph mask, else multiplied.
pixels::Paint PaintOf(Color mod, bool mask) {
  const std::uint32_t r = mod.R8(), g = mod.G8(), b = mod.B8();
  using Mode = pixels::Paint::Mode;
  const Mode mode = mask ? Mode::Mask : (r & g & b) == 255 ? Mode::Plain : Mode::Tint;
  return {mode, (r << 16) | (g << 8) | b, mod.A8()};
}
// True when the matrix turns by a multiple of a quarter or mirrors, so that a rectangle stays an
// axis-aligned rectangle on the screen (a ship standing upright); rounding of the turn allowed.
bool KeepsAxes(const Affine& m) {
  const float straight = std::max(std::fabs(m.a), std::fabs(m.d));
  const float crossed = std::max(std::fabs(m.b), std::fabs(m.c));
  return crossed <= straight * 1e-5f || straight <= crossed * 1e-5f;
}
}  // namespace

void Renderer::DirectClear(std::uint32_t pixel) {
  ops_.clear();  // what was recorded before is covered
  numbers_.clear();
  DirectOp op;
  op.kind = DirectOp::Kind::Clear;
  op.colour = pixel;
  op.x1 = direct_->w;
  op.y1 = direct_->h;
  Record(op);
}

void Renderer::DirectFill(float fx0, float fy0, float fx1, float fy1, Color c) {
  const std::uint32_t sr = c.R8(), sg = c.G8(), sb = c.B8(), sa = c.A8();
  if (sa == 0) return;
  DirectOp op;
  if (!ClipOp(op, static_cast<int>(std::lround(fx0)), static_cast<int>(std::lround(fy0)),
              static_cast<int>(std::lround(fx1)), static_cast<int>(std::lround(fy1))))
    return;
  op.colour = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
  op.paint = {pixels::Paint::Mode::Plain, 0xFFFFFF, sa};
  Record(op);
}

void Renderer::DirectBlit(const Raster& raster, float sx, float sy, float sw, float sh, float fdx,
                          float fdy, float fdw, float fdh, Color mod, bool mask) {
  SDL_Surface* src = raster.surface;
  if (!src || sw <= 0 || sh <= 0 || fdw <= 0 || fdh <= 0 || mod.A8() == 0) return;
  const int dx0 = static_cast<int>(std::lround(fdx)), dy0 = static_cast<int>(std::lround(fdy));
  const int dx1 = static_cast<int>(std::lround(fdx + fdw));
  const int dy1 = static_cast<int>(std::lround(fdy + fdh));
  if (dx1 <= dx0 || dy1 <= dy0) return;
  DirectOp op;
  op.kind = DirectOp::Kind::Blit;
  op.raster = &raster;
  if (!ClipOp(op, dx0, dy0, dx1, dy1)) return;
  op.paint = PaintOf(mod, mask);
  // The nearest source pixel, in 16.16 fixed point; one to one when the sizes agree.
  const std::int64_t step_x = static_cast<std::int64_t>(sw * 65536.0 / (dx1 - dx0));
  op.step_y = static_cast<std::int64_t>(sh * 65536.0 / (dy1 - dy0));
  const std::int64_t org_x = static_cast<std::int64_t>(sx * 65536.0) + step_x / 2;
  op.org_y = static_cast<std::int64_t>(sy * 65536.0) + op.step_y / 2;
  op.top = dy0;
  const int n = op.x1 - op.x0;
  const int sw_max = src->w - 1;
  // The column tables, worked out once for all rows, so that a run of source pixels maps onto a
  // range of destination columns.
  op.columns = numbers_.size();
  for (int x = op.x0; x < op.x1; ++x)
    numbers_.push_back(std::clamp(static_cast<int>((org_x + step_x * (x - dx0)) >> 16), 0, sw_max));
  const int* columns = numbers_.data() + op.columns;
  op.cmin = columns[0];
  op.cmax = columns[n - 1];
  op.contiguous = op.cmax - op.cmin == n - 1;
  op.firsts = numbers_.size();
  for (int c = op.cmin, i = 0; c <= op.cmax + 1; ++c) {
    while (i < n && numbers_[op.columns + static_cast<std::size_t>(i)] < c) ++i;
    numbers_.push_back(i);
  }
  // Solid runs of a picture drawn untinted cover what lies under them: copied, a whole run at a
  // time where the columns run one to one (the sea tiles, the backgrounds).
  op.copy = op.paint.mode == pixels::Paint::Mode::Plain && op.paint.alpha == 255;
  op.covers = op.copy && raster.solid;
  Record(op);
}

void Renderer::DirectTurned(const Raster& raster, const Affine& m, const Rect& local,
                            const Rect& part, Color mod) {
  SDL_Surface* src = raster.surface;
  if (!src || mod.A8() == 0 || local.width <= 0 || local.height <= 0) return;
  const Affine inverse = m.Inverse();
  // The screen rectangle the local one turns into, in top-down pixels.
  Vec2 lo = m.Apply(local.min()), hi = lo;
  for (Vec2 corner :
       {Vec2{local.x, local.y + local.height}, local.max(), Vec2{local.x + local.width, local.y}}) {
    const Vec2 p = m.Apply(corner);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const int dx0 = static_cast<int>(std::lround(lo.x)), dx1 = static_cast<int>(std::lround(hi.x));
  const int dy0 = static_cast<int>(std::lround(height_ - hi.y));
  const int dy1 = static_cast<int>(std::lround(height_ - lo.y));
  DirectOp op;
  op.kind = DirectOp::Kind::Turned;
  op.raster = &raster;
  if (!ClipOp(op, dx0, dy0, dx1, dy1)) return;
  op.paint = PaintOf(mod, false);
  // The source pixel under a screen pixel's centre: the part of the raster (origin lower-left)
  // spread over the local rectangle, kept inside the part so that a sheet's neighbours never show.
  const int tw = src->w, th = src->h;
  const int col_lo = std::clamp(static_cast<int>(std::floor(part.x * tw + 0.01f)), 0, tw - 1);
  const int col_hi = std::clamp(static_cast<int>(std::ceil((part.x + part.width) * tw - 0.01f)) - 1,
                                col_lo, tw - 1);
  const int row_lo =
      std::clamp(static_cast<int>(std::floor((1 - part.y - part.height) * th + 0.01f)), 0, th - 1);
  const int row_hi =
      std::clamp(static_cast<int>(std::ceil((1 - part.y) * th - 0.01f)) - 1, row_lo, th - 1);
  const auto source = [&](float x, float y) {
    const Vec2 l = inverse.Apply({x, height_ - y});
    const float fx = (l.x - local.x) / local.width, fy = (l.y - local.y) / local.height;
    const int sx = static_cast<int>(std::floor((part.x + fx * part.width) * tw));
    const int sy = static_cast<int>(std::floor((1 - part.y - fy * part.height) * th));
    return std::pair{std::clamp(sx, col_lo, col_hi), std::clamp(sy, row_lo, row_hi)};
  };
  if (!KeepsAxes(m)) {
    // Screen to raster is affine: its value at three pixel centres gives it whole.
    const auto at = [&](float x, float y) {
      const Vec2 l = inverse.Apply({x, height_ - y});
      const float fx = (l.x - local.x) / local.width, fy = (l.y - local.y) / local.height;
      return Vec2{(part.x + fx * part.width) * tw, (1 - part.y - fy * part.height) * th};
    };
    const float x = static_cast<float>(op.x0) + 0.5f, y = static_cast<float>(op.y0) + 0.5f;
    const Vec2 base = at(x, y), right = at(x + 1, y), down = at(x, y + 1);
    op.kind = DirectOp::Kind::Rotated;
    op.su = base.x;
    op.sv = base.y;
    op.du_x = right.x - base.x;
    op.dv_x = right.y - base.y;
    op.du_y = down.x - base.x;
    op.dv_y = down.y - base.y;
    op.u0 = part.x * tw;
    op.u1 = (part.x + part.width) * tw;
    op.v0 = (1 - part.y - part.height) * th;
    op.v1 = (1 - part.y) * th;
    op.col_lo = col_lo;
    op.col_hi = col_hi;
    op.row_lo = row_lo;
    op.row_hi = row_hi;
    Record(op);
    return;
  }
  // Upright pictures pick their source column by screen column; turned ones by screen row.
  op.transposed = std::fabs(m.b) > std::fabs(m.a);
  const float mid_x = static_cast<float>(op.x0) + 0.5f, mid_y = static_cast<float>(op.y0) + 0.5f;
  op.columns = numbers_.size();
  for (int x = op.x0; x < op.x1; ++x) {
    const auto [sx, sy] = source(static_cast<float>(x) + 0.5f, mid_y);
    numbers_.push_back(op.transposed ? sy : sx);
  }
  op.firsts = numbers_.size();
  for (int y = op.y0; y < op.y1; ++y) {
    const auto [sx, sy] = source(mid_x, static_cast<float>(y) + 0.5f);
    numbers_.push_back(op.transposed ? sx : sy);
  }
  Record(op);
}

// The frame's clear leaves out what solid pictures drawn later in the frame cover anyway (the
// seas' tiles): on the software surface writing pixels is most of a frame's cost.
void Renderer::ClearAround(const DirectOp& clear, int y0, int y1) const {
  thread_local std::vector<const DirectOp*> covers;
  thread_local std::vector<std::pair<int, int>> spans;
  covers.clear();
  for (const DirectOp& op : ops_)
    if (op.covers && op.y0 < y1 && op.y1 > y0) covers.push_back(&op);
  auto* dbase = static_cast<std::uint8_t*>(direct_->pixels);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(dbase + y * direct_->pitch);
    spans.clear();
    for (const DirectOp* op : covers)
      if (op->y0 <= y && y < op->y1) spans.emplace_back(op->x0, op->x1);
    std::sort(spans.begin(), spans.end());
    int x = clear.x0;
    for (const auto& [from, to] : spans) {
      if (from > x) std::fill(row + x, row + std::min(from, clear.x1), clear.colour);
      x = std::max(x, to);
    }
    if (x < clear.x1) std::fill(row + x, row + clear.x1, clear.colour);
  }
}

void Renderer::DrawOps(int band0, int band1) const {
  auto* dbase = static_cast<std::uint8_t*>(direct_->pixels);
  const int pitch = direct_->pitch;
  thread_local std::vector<std::uint32_t> line;
  for (const DirectOp& op : ops_) {
    const int y0 = std::max(op.y0, band0), y1 = std::min(op.y1, band1);
    if (y0 >= y1) continue;
    const int n = op.x1 - op.x0;
    if (op.kind == DirectOp::Kind::Clear) {
      ClearAround(op, y0, y1);
      continue;
    }
    if (op.kind == DirectOp::Kind::Fill) {
      // A see-through fill is drawn as a row of solid pixels at its opacity.
      const bool solid = op.paint.alpha == 255;
      if (!solid) line.assign(static_cast<std::size_t>(n), op.colour);
      for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dbase + y * pitch) + op.x0;
        if (solid)
          std::fill(row, row + n, op.colour);
        else
          pixels::Over(row, line.data(), nullptr, n, op.paint);
      }
      continue;
    }
    const Raster& raster = *op.raster;
    const SDL_Surface* src = raster.surface;
    const auto* sbase = static_cast<const std::uint8_t*>(src->pixels);
    if (op.kind == DirectOp::Kind::Rotated) {
      // Each pixel takes the source pixel under its centre. Along a row the centres inside the
      // picture form one stretch: it is worked out from the row's ends (a pixel of slack each
      // side for rounding), and only it is drawn.
      line.resize(static_cast<std::size_t>(n));
      const auto within = [](float& from, float& to, float at, float step, float lo, float hi) {
        if (step == 0) {
          if (at < lo || at >= hi) to = from;
          return;
        }
        float a = (lo - at) / step, b = (hi - at) / step;
        if (a > b) std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
      };
      for (int y = y0; y < y1; ++y) {
        const float row = static_cast<float>(y - op.y0);
        const float ru = op.su + op.du_y * row, rv = op.sv + op.dv_y * row;
        float from = 0, to = static_cast<float>(n);
        within(from, to, ru, op.du_x, op.u0, op.u1);
        within(from, to, rv, op.dv_x, op.v0, op.v1);
        const int i0 = std::max(0, static_cast<int>(std::floor(from)) - 1);
        const int i1 = std::min(n, static_cast<int>(std::ceil(to)) + 1);
        if (i0 >= i1) continue;
        for (int i = i0; i < i1; ++i) {
          const float u = ru + op.du_x * static_cast<float>(i);
          const float v = rv + op.dv_x * static_cast<float>(i);
          std::uint32_t p = 0;
          if (u >= op.u0 && u < op.u1 && v >= op.v0 && v < op.v1) {
            const int sx = std::clamp(static_cast<int>(u), op.col_lo, op.col_hi);
            const int sy = std::clamp(static_cast<int>(v), op.row_lo, op.row_hi);
            p = reinterpret_cast<const std::uint32_t*>(sbase + sy * src->pitch)[sx];
          }
          line[static_cast<std::size_t>(i - i0)] = p;
        }
        auto* drow = reinterpret_cast<std::uint32_t*>(dbase + y * pitch) + op.x0 + i0;
        pixels::Over(drow, line.data(), nullptr, i1 - i0, op.paint);
      }
      continue;
    }
    if (op.kind == DirectOp::Kind::Turned) {
      // A turned or mirrored picture: each row gathered from the source, then drawn over.
      const int* across = numbers_.data() + op.columns;
      const int* down = numbers_.data() + op.firsts;
      line.resize(static_cast<std::size_t>(n));
      for (int y = y0; y < y1; ++y) {
        const int fixed = down[y - op.y0];
        if (op.transposed) {
          for (int i = 0; i < n; ++i)
            line[static_cast<std::size_t>(i)] =
                reinterpret_cast<const std::uint32_t*>(sbase + across[i] * src->pitch)[fixed];
        } else {
          const auto* srow = reinterpret_cast<const std::uint32_t*>(sbase + fixed * src->pitch);
          for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = srow[across[i]];
        }
        auto* drow = reinterpret_cast<std::uint32_t*>(dbase + y * pitch) + op.x0;
        pixels::Over(drow, line.data(), nullptr, n, op.paint);
      }
      continue;
    }
    const int sh_max = src->h - 1;
    const int* col = numbers_.data() + op.columns;
    const int* firsts = numbers_.data() + op.firsts;
    const bool cut = raster.rows.size() == static_cast<std::size_t>(src->h) + 1;
    const std::uint32_t* srow = nullptr;
    std::uint32_t* drow = nullptr;
    const auto over = [&](int i0, int i1) {
      if (op.contiguous)
        pixels::Over(drow + i0, srow + col[i0], nullptr, i1 - i0, op.paint);
      else
        pixels::Over(drow + i0, srow, col + i0, i1 - i0, op.paint);
    };
    const auto solid = [&](int i0, int i1) {
      if (!op.copy)
        over(i0, i1);
      else if (op.contiguous)
        std::memcpy(drow + i0, srow + col[i0], static_cast<std::size_t>(i1 - i0) * sizeof(*drow));
      else
        for (int i = i0; i < i1; ++i) drow[i] = srow[col[i]];
    };
    for (int y = y0; y < y1; ++y) {
      const int syi =
          std::clamp(static_cast<int>((op.org_y + op.step_y * (y - op.top)) >> 16), 0, sh_max);
      srow = reinterpret_cast<const std::uint32_t*>(sbase + syi * src->pitch);
      drow = reinterpret_cast<std::uint32_t*>(dbase + y * pitch) + op.x0;
      if (!cut) {
        over(0, n);
        continue;
      }
      const Raster::Run* run = raster.runs.data() + raster.rows[static_cast<std::size_t>(syi)];
      const Raster::Run* last = raster.runs.data() + raster.rows[static_cast<std::size_t>(syi) + 1];
      for (; run != last && run->begin <= op.cmax; ++run) {
        if (run->end <= op.cmin || run->kind == Raster::Kind::Clear) continue;
        const int i0 = firsts[std::max<int>(run->begin, op.cmin) - op.cmin];
        const int i1 = firsts[std::min<int>(run->end, op.cmax + 1) - op.cmin];
        if (i0 >= i1) continue;
        if (run->kind == Raster::Kind::Solid)
          solid(i0, i1);
        else
          over(i0, i1);
      }
    }
  }
}

void Renderer::RunDirect() {
  if (ops_.empty()) return;
  BeforeDirect();
  // A few small pieces are drawn at once here; a frame's worth is shared out in bands of rows,
  // several bands a thread so that a band heavy with pictures does not hold the others up.
  constexpr std::int64_t kShared = 256 * 1024;
  constexpr int kBandRows = 32;
  if (draw_threads_ > 1 && op_pixels_ >= kShared) {
    if (!bands_) bands_ = std::make_unique<Bands>(draw_threads_ - 1);
    const int count = (direct_->h + kBandRows - 1) / kBandRows;
    const std::function<void(int)> job = [this](int band) {
      DrawOps(band * kBandRows, std::min(direct_->h, (band + 1) * kBandRows));
    };
    bands_->Run(count, job);
  } else {
    DrawOps(0, direct_->h);
  }
  ops_.clear();
  numbers_.clear();
  op_pixels_ = 0;
}

Vec2 Renderer::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

// ---- clipping ----

void Renderer::PushClip(const Rect& screen) {
  Rect r = clips_.empty() ? screen : Rect::Intersect(clips_.back(), screen);
  clips_.push_back(r);
  ApplyClip();
}

void Renderer::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

bool Renderer::ClipEmpty() const {
  return !clips_.empty() && (clips_.back().width <= 0 || clips_.back().height <= 0);
}

void Renderer::ApplyClip() {
  if (finding_cover_) return;  // nothing is drawn in that walk
  if (clips_.empty()) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  const Rect& c = clips_.back();
  int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.x + c.width));
  int y0 = static_cast<int>(std::floor(height_ - (c.y + c.height)));
  int y1 = static_cast<int>(std::ceil(height_ - c.y));
  SDL_Rect r{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
  SDL_RenderSetClipRect(sdl_, &r);
}

// ---- primitives ----

namespace {
SDL_Color ToSdl(Color c) {
  return {c.R8(), c.G8(), c.B8(), c.A8()};
}
bool PositiveAxisAligned(const Affine& m) {
  return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}
// A rectangle of SDL's top-down pixels from its edges, each rounded to the nearest pixel edge as
// our own blitters round them. SDL's software renderer cuts a rectangle's place and size to whole
// pixels apart, so two pieces meeting at a fraction of a pixel (the parts of a sliced picture)
// could leave a row between them; rounded edges shared by both pieces always meet.
SDL_FRect PixelEdges(float x0, float y0, float x1, float y1) {
  const float left = std::round(x0), top = std::round(y0);
  return {left, top, std::round(x1) - left, std::round(y1) - top};
}
}  // namespace

void Renderer::FillRect(const Affine& m, const Rect& local, Color color) {
  if (color.a <= 0) return;
  ++draw_calls_;
  if (PositiveAxisAligned(m)) {
    Vec2 p0 = m.Apply(local.min()), p1 = m.Apply(local.max());
    if (direct_) {
      DirectFill(p0.x, height_ - p1.y, p1.x, height_ - p0.y, color);
      return;
    }
    SDL_FRect r = PixelEdges(p0.x, height_ - p1.y, p1.x, height_ - p0.y);
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(sdl_, color.R8(), color.G8(), color.B8(), color.A8());
    // An opaque fill needs no blending: the software renderer then writes pixels straight.
    const bool opaque = color.A8() == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    BeforeSdl();
    SDL_RenderFillRectF(sdl_, &r);
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    AfterSdl();
    return;
  }
  std::vector<Vec2> pts{local.min(),
                        {local.x, local.y + local.height},
                        local.max(),
                        {local.x + local.width, local.y}};
  DrawSpritePolygon(nullptr, m, local, pts, color);
}

float Renderer::ShownScale(const Sprite& sprite, const Affine& m, const Rect& local,
                           const Rect& uv) {
  float sx = std::sqrt(m.a * m.a + m.b * m.b) * local.width /
             std::max(1e-3f, uv.width * sprite.rect.width);
  float sy = std::sqrt(m.c * m.c + m.d * m.d) * local.height /
             std::max(1e-3f, uv.height * sprite.rect.height);
  return std::max(sx, sy);
}

const Renderer::Raster* Renderer::PictureRaster(const Sprite& sprite, float scale) {
  const Picture* pic = sprite.picture.get();
  if (!pic) return nullptr;
  auto& slot = pic->cache();
  auto* cache = dynamic_cast<PictureTextures*>(slot.get());
  if (!cache || cache->owner != sdl_) {
    slot = std::make_unique<PictureTextures>();
    cache = static_cast<PictureTextures*>(slot.get());
    cache->owner = sdl_;
    auto& list = caches_->pictures;
    std::erase_if(list, [](const std::weak_ptr<Picture>& w) { return w.expired(); });
    list.push_back(sprite.picture);
  }
  if (cache->failed) return nullptr;
  if (pic->bytes().empty()) {  // a deferred file that turned out unreadable, logged as it was read
    cache->failed = true;
    return nullptr;
  }

  int want_w = pic->width(), want_h = pic->height();
  bool exact = false;  // a size meant to stay, worth keeping for later runs
  if (pic->kind() == Picture::Kind::Svg) {
    // Rasterised at the size shown. A picture that was not drawn in the last frame, or a size
    // held since then, is drawn exactly (sharp, and copied without scaling), so a new screen is
    // right in its first frame; while its size keeps changing (a scale animation) sizes step by
    // a quarter so that not every frame rasterises again.
    int exact_w = std::clamp(static_cast<int>(std::lround(pic->width() * scale)), 1, 4096);
    int exact_h = std::clamp(static_cast<int>(std::lround(pic->height() * scale)), 1, 4096);
    cache->Ask(frame_, exact_w, exact_h);
    if (cache->asked_before.empty() || cache->AskedBefore(exact_w, exact_h)) {
      want_w = exact_w;
      want_h = exact_h;
      exact = true;
    } else {
      float step = std::pow(1.25f, std::ceil(std::log(std::max(scale, 1e-3f)) / std::log(1.25f)));
      want_w = std::clamp(static_cast<int>(std::ceil(pic->width() * step)), 1, 4096);
      want_h = std::clamp(static_cast<int>(std::ceil(pic->height() * step)), 1, 4096);
    }
  }
  for (auto& e : cache->entries)
    if (e.w == want_w && e.h == want_h) {
      e.used = frame_;
      e.used_us = Time::Microseconds();
      return &e.raster;
    }

  // A steady size may have been rasterised by an earlier run already.
  SDL_Surface* surface = exact ? RasterCache::Load(*pic, want_w, want_h) : nullptr;
  if (!surface) {
    SDL_RWops* rw = SDL_RWFromConstMem(pic->bytes().data(), static_cast<int>(pic->bytes().size()));
    surface = pic->kind() == Picture::Kind::Svg ? IMG_LoadSizedSVG_RW(rw, want_w, want_h)
                                                : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!surface) {
      platform::Log("engine: the picture ", pic->name(), " cannot be drawn: ", IMG_GetError());
      cache->failed = true;
      return nullptr;
    }
    if (exact) RasterCache::Store(*pic, surface);
  }
  Raster raster;
  raster.w = surface->w;
  raster.h = surface->h;
  if (direct_) {
    raster.surface = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? surface
                         : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (raster.surface != surface) SDL_FreeSurface(surface);
    if (!raster.surface) {
      cache->failed = true;
      return nullptr;
    }
    raster.CutRuns();
  } else {
    raster.solid = EveryPixelOpaque(surface);
    raster.texture = SDL_CreateTextureFromSurface(sdl_, surface);
    SDL_FreeSurface(surface);
    if (!raster.texture) {
      cache->failed = true;
      return nullptr;
    }
    SDL_SetTextureBlendMode(raster.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(raster.texture, SDL_ScaleModeLinear);
  }
  // Keep every size drawn in this frame or the last; beyond that, drop the least recently used
  // sizes while the picture holds more than 16 sizes or more pixels than a few screens.
  constexpr std::size_t kMaxSizes = 16;
  constexpr std::int64_t kMaxPixels = 16 * 1024 * 1024;
  const auto pixels = [&] {
    std::int64_t n = std::int64_t{raster.w} * raster.h;
    for (const auto& e : cache->entries) n += std::int64_t{e.w} * e.h;
    return n;
  };
  while (!cache->entries.empty() && (cache->entries.size() >= kMaxSizes || pixels() > kMaxPixels)) {
    auto oldest = std::min_element(cache->entries.begin(), cache->entries.end(),
                                   [](auto& a, auto& b) { return a.used < b.used; });
    if (oldest->used >= frame_ - 1) break;
    oldest->raster.Free();
    cache->entries.erase(oldest);
  }
  cache->entries.push_back({want_w, want_h, raster, frame_, Time::Microseconds()});
  return &cache->entries.back().raster;
}

bool Renderer::HidesOutput(const Sprite* sprite, const Affine& m, const Rect& local, Color color) {
  if (color.A8() < 255 || !PositiveAxisAligned(m) || local.width <= 0 || local.height <= 0)
    return false;
  const Vec2 p0 = m.Apply(local.min()), p1 = m.Apply(local.max());
  if (p0.x > 0 || p0.y > 0 || p1.x < width_ || p1.y < height_) return false;
  if (!clips_.empty()) {
    const Rect& c = clips_.back();
    if (c.x > 0 || c.y > 0 || c.x + c.width < width_ || c.y + c.height < height_) return false;
  }
  if (!sprite) return true;
  // The raster it is drawn from, at the size it is drawn: that one is wanted in this frame anyway.
  const Raster* raster = PictureRaster(*sprite, ShownScale(*sprite, m, local, {0, 0, 1, 1}));
  return raster && raster->solid;
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine& m, const Rect& local, Color color,
                          Rect uv, float rasterScale) {
  if (color.a <= 0 || local.width <= 0 || local.height <= 0) return;
  const Raster* raster =
      PictureRaster(sprite, rasterScale > 0 ? rasterScale : ShownScale(sprite, m, local, uv));
  if (!raster) return;  // a missing picture leaves its object undrawn
  ++draw_calls_;
  const float pw = static_cast<float>(sprite.picture->width());
  const float ph = static_cast<float>(sprite.picture->height());
  const int tw = raster->w, th = raster->h;
  // The part of the picture in picture pixels (origin lower-left).
  float u0 = (sprite.rect.x + uv.x * sprite.rect.width) / pw;
  float u1 = (sprite.rect.x + (uv.x + uv.width) * sprite.rect.width) / pw;
  float v0 = (sprite.rect.y + uv.y * sprite.rect.height) / ph;
  float v1 = (sprite.rect.y + (uv.y + uv.height) * sprite.rect.height) / ph;
  if (PositiveAxisAligned(m)) {
    Vec2 p0 = m.Apply(local.min()), p1 = m.Apply(local.max());
    if (direct_ && raster->surface) {
      DirectBlit(*raster, u0 * tw, (1 - v1) * th, (u1 - u0) * tw, (v1 - v0) * th, p0.x,
                 height_ - p1.y, p1.x - p0.x, p1.y - p0.y, color);
      return;
    }
    SDL_Texture* tex = TextureOf(*raster);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, color.R8(), color.G8(), color.B8());
    SDL_SetTextureAlphaMod(tex, color.A8());
    // The part of the raster by its rounded edges too, so that neighbouring parts of one
    // picture take neighbouring pixels of it.
    const int sx0 = static_cast<int>(std::lround(u0 * tw));
    const int sy0 = static_cast<int>(std::lround((1 - v1) * th));
    SDL_Rect src{sx0, sy0, static_cast<int>(std::lround(u1 * tw)) - sx0,
                 static_cast<int>(std::lround((1 - v0) * th)) - sy0};
    const SDL_FRect dst = PixelEdges(p0.x, height_ - p1.y, p1.x, height_ - p0.y);
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    BeforeSdl();
    SDL_RenderCopyF(sdl_, tex, &src, &dst);
    AfterSdl();
    return;
  }
  if (direct_ && raster->surface) {
    DirectTurned(*raster, m, local, {u0, v0, u1 - u0, v1 - v0}, color);
    return;
  }
  SDL_Texture* tex = TextureOf(*raster);
  if (!tex) return;
  SDL_Vertex v[4];
  Vec2 corners[4] = {local.min(),
                     {local.x, local.y + local.height},
                     local.max(),
                     {local.x + local.width, local.y}};
  float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
  for (int i = 0; i < 4; ++i) {
    Vec2 s = m.Apply(corners[i]);
    v[i].position = {s.x, height_ - s.y};
    v[i].color = ToSdl(color);  // geometry takes its colour from the vertices
    v[i].tex_coord = {us[i], 1 - vs[i]};
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  int idx[6] = {0, 1, 2, 0, 2, 3};
  BeforeSdl();
  SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
  AfterSdl();
}

void Renderer::DrawSpritePolygon(const Sprite* sprite, const Affine& m, const Rect& local,
                                 const std::vector<Vec2>& pts, Color color) {
  if (pts.size() < 3 || color.a <= 0) return;
  const Raster* raster =
      sprite ? PictureRaster(*sprite, ShownScale(*sprite, m, local, {0, 0, 1, 1})) : nullptr;
  SDL_Texture* tex = raster ? TextureOf(*raster) : nullptr;
  if (sprite && !tex) return;
  ++draw_calls_;
  std::vector<SDL_Vertex> v(pts.size());
  std::vector<int> idx;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vec2 s = m.Apply(pts[i]);
    v[i].position = {s.x, height_ - s.y};
    v[i].color = ToSdl(color);
    if (sprite) {
      float fx = local.width > 0 ? (pts[i].x - local.x) / local.width : 0;
      float fy = local.height > 0 ? (pts[i].y - local.y) / local.height : 0;
      float pw = static_cast<float>(sprite->picture->width());
      float ph = static_cast<float>(sprite->picture->height());
      float u = (sprite->rect.x + fx * sprite->rect.width) / pw;
      float vv = (sprite->rect.y + fy * sprite->rect.height) / ph;
      v[i].tex_coord = {u, 1 - vv};
    }
  }
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    idx.push_back(0);
    idx.push_back(static_cast<int>(i));
    idx.push_back(static_cast<int>(i + 1));
  }
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  BeforeSdl();
  SDL_RenderGeometry(sdl_, tex, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
  AfterSdl();
}

Renderer::TextTexture* Renderer::TextTex(const std::string& text, int px, bool bold) {
  std::string key = std::to_string(px) + (bold ? "b|" : "r|") + text;
  auto it = caches_->text.find(key);
  if (it != caches_->text.end()) {
    it->second.used = frame_;
    it->second.used_us = Time::Microseconds();
    return &it->second;
  }
  TTF_Font* font = Fonts::Get(px, bold);
  if (!font || text.empty()) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  TextTexture t;
  t.raster.w = s->w;
  t.raster.h = s->h;
  t.used = frame_;
  t.used_us = Time::Microseconds();
  if (direct_) {
    t.raster.surface = s->format->format == SDL_PIXELFORMAT_ARGB8888
                           ? s
                           : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (t.raster.surface != s) SDL_FreeSurface(s);
    if (!t.raster.surface) return nullptr;
    t.raster.CutRuns();
  } else {
    t.raster.texture = SDL_CreateTextureFromSurface(sdl_, s);
    SDL_FreeSurface(s);
    if (!t.raster.texture) return nullptr;
    SDL_SetTextureBlendMode(t.raster.texture, SDL_BLENDMODE_BLEND);
  }
  return &(caches_->text[key] = t);
}

void Renderer::DrawTextLayout(const TextLayout& layout, const Affine& m, Vec2 origin, float upp,
                              const std::vector<float>& lineX, Color color, std::size_t lineCount) {
  const bool aligned = PositiveAxisAligned(m);
  for (std::size_t li = 0; li < std::min(lineCount, layout.lines.size()); ++li) {
    const TextLine& line = layout.lines[li];
    float top = origin.y - layout.lineHeight * static_cast<float>(li) * upp;
    for (const TextRun& run : line.runs) {
      // A colour tag replaces the label's colour; the label's opacity still applies.
      Color c =
          run.tinted ? Color{run.color.r, run.color.g, run.color.b, run.color.a * color.a} : color;
      if (c.a <= 0.002f || run.text.empty()) continue;
      TextTexture* t = TextTex(run.text, layout.pixelSize, layout.bold);
      if (!t) continue;
      ++draw_calls_;
      const float x = origin.x + (lineX[li] + run.x) * upp;
      const int tw = t->raster.w, th = t->raster.h;
      Rect q{x, top - th * upp, tw * upp, th * upp};
      if (aligned) {
        Vec2 p0 = m.Apply(q.min()), p1 = m.Apply(q.max());
        // Whole pixels keep the glyphs sharp.
        const float left = std::round(p0.x), up = std::round(height_ - p1.y);
        const float w = std::round(p1.x - p0.x), h = std::round(p1.y - p0.y);
        if (direct_ && t->raster.surface) {
          DirectBlit(t->raster, 0, 0, static_cast<float>(tw), static_cast<float>(th), left, up, w,
                     h, c, true);
          continue;
        }
        SDL_Texture* tex = TextureOf(t->raster);
        if (!tex) continue;
        SDL_SetTextureColorMod(tex, c.R8(), c.G8(), c.B8());
        SDL_SetTextureAlphaMod(tex, c.A8());
        SDL_FRect dst{left, up, w, h};
        BeforeSdl();
        SDL_RenderCopyF(sdl_, tex, nullptr, &dst);
        AfterSdl();
      } else {
        SDL_Texture* tex = TextureOf(t->raster);
        if (!tex) continue;
        SDL_Vertex v[4];
        Vec2 corners[4] = {q.min(), {q.x, q.y + q.height}, q.max(), {q.x + q.width, q.y}};
        float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
        for (int i = 0; i < 4; ++i) {
          Vec2 s = m.Apply(corners[i]);
          v[i].position = {s.x, height_ - s.y};
          v[i].color = ToSdl(c);
          v[i].tex_coord = {us[i], vs[i]};
        }
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        int idx[6] = {0, 1, 2, 0, 2, 3};
        BeforeSdl();
        SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
        AfterSdl();
      }
    }
  }
}

void Renderer::TrimCaches() {
  // Rasters of pictures and lines of text not drawn for a few seconds go (a screen left, a match
  // over); what this frame drew stays however long ago its last frame was.
  constexpr std::int64_t kUnusedUs = 5'000'000;
  const std::int64_t now = Time::Microseconds();
  const auto stale = [&](std::int64_t used, std::int64_t used_us) {
    return used < frame_ && now - used_us >= kUnusedUs;
  };
  auto& text = caches_->text;
  for (auto it = text.begin(); it != text.end();) {
    if (stale(it->second.used, it->second.used_us)) {
      it->second.raster.Free();
      it = text.erase(it);
    } else {
      ++it;
    }
  }
  auto& pictures = caches_->pictures;
  std::erase_if(pictures, [](const std::weak_ptr<Picture>& w) { return w.expired(); });
  for (auto& weak : pictures) {
    auto pic = weak.lock();
    auto* cache = pic ? dynamic_cast<PictureTextures*>(pic->cache().get()) : nullptr;
    if (!cache || cache->owner != sdl_) continue;
    std::erase_if(cache->entries, [&](PictureTextures::Entry& e) {
      if (!stale(e.used, e.used_us)) return false;
      e.raster.Free();
      return true;
    });
  }
}

std::size_t Renderer::rasterCount() const {
  std::size_t n = caches_->text.size();
  for (const auto& weak : caches_->pictures)
    if (auto pic = weak.lock())
      if (auto* cache = dynamic_cast<PictureTextures*>(pic->cache().get());
          cache && cache->owner == sdl_)
        n += cache->entries.size();
  return n;
}

// ---- the scene ----

void Renderer::DrawNode(Node& node, const Affine& parent, const Rect& parentRect, float alpha,
                        int depth) {
  if (!node.activeSelf() || node.IsDestroying()) return;
  // Screens and full-screen panels sit near the root: looking for a cover through every node of
  // a busy screen would cost more each frame than it saves.
  constexpr int kCoverDepth = 4;
  if (finding_cover_ && depth > kCoverDepth) return;
  const RectTransform& rt = node.rectTransform();
  Affine m = parent * RectTransform::ChildMatrix(rt, parentRect);
  Rect local = RectTransform::ChildRect(rt, parentRect);
  bool clip = false;
  // The node and all its parents are active here, so a component only has to be enabled.
  for (auto& c : node.components()) {
    if (!c->enabled() || c->IsDestroying()) continue;
    const unsigned roles = c->roles();
    if (roles & Component::kCanvasGroup) {
      const auto* g = static_cast<const CanvasGroup*>(c.get());
      alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
    } else if (roles & Component::kRectMask) {
      clip = true;
    }
  }
  if (alpha <= 0.002f) return;
  if (clip) {
    Vec2 corners[4] = {m.Apply(local.min()), m.Apply({local.x, local.y + local.height}),
                       m.Apply(local.max()), m.Apply({local.x + local.width, local.y})};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (auto& p : corners) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    PushClip({x0, y0, x1 - x0, y1 - y0});
  }
  if (!ClipEmpty()) {
    for (auto& c : node.components()) {
      if (!(c->roles() & Component::kGraphic) || !c->enabled() || c->IsDestroying()) continue;
      auto* graphic = static_cast<Graphic*>(c.get());
      if (finding_cover_) {
        if (graphic->HidesOutput(*this, m, local, alpha)) cover_ = graphic;
        continue;
      }
      if (beneath_cover_) {
        if (graphic != cover_) continue;
        beneath_cover_ = false;
      }
      graphic->Draw(*this, m, local, alpha);
    }
    for (auto& child : node.children()) DrawNode(*child, m, local, alpha, depth + 1);
  }
  if (clip) PopClip();
}

void Renderer::DrawScene(Scene& scene, Color background) {
  ++frame_;
  draw_calls_ = 0;
  Vec2 out = outputSize();
  width_ = out.x;
  height_ = out.y;
  clips_.clear();
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Canvases in sorting order; roots without a canvas draw at order 0 in root order.
  std::vector<std::pair<int, Node*>> roots;
  for (auto& r : scene.roots()) {
    auto* canvas = r->GetComponent<Canvas>();
    roots.emplace_back(canvas ? canvas->sortingOrder() : 0, r.get());
  }
  std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
  Rect screen{0, 0, scene.screenSize().x, scene.screenSize().y};
  // A full-screen opaque layer (a menu over the battle) hides all that lies beneath it: the first
  // walk finds the topmost one near the root, the second draws from it on. Pictures hidden so are
  // neither drawn nor rasterised.
  cover_ = nullptr;
  finding_cover_ = true;
  for (auto& [order, node] : roots) DrawNode(*node, Affine{}, screen, 1.f, 0);
  finding_cover_ = false;
  beneath_cover_ = cover_ != nullptr;
  clips_.clear();
  SDL_SetRenderDrawColor(sdl_, background.R8(), background.G8(), background.B8(), background.A8());
  if (direct_) {
    if (!cover_)
      DirectClear(SDL_MapRGBA(direct_->format, background.R8(), background.G8(), background.B8(),
                              background.A8()));
  } else {
    SDL_RenderClear(sdl_);
    AfterSdl();
  }
  for (auto& [order, node] : roots) DrawNode(*node, Affine{}, screen, 1.f, 0);
  beneath_cover_ = false;
  RunDirect();
  BeforeDirect();
  TrimCaches();
}

}  // namespace engine
