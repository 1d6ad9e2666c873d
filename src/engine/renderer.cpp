#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/graphic.h"
#include "engine/scene.h"
#include "platform/log.h"

namespace engine {

// One rasterised picture or line of text: the texture for SDL, and in direct mode the pixels.
struct Renderer::Raster {
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;  // ARGB8888
  int w = 0, h = 0;
  bool opaque = false;  // every pixel of the surface has full alpha: it can be copied as it is
  void Free() {
    if (texture) SDL_DestroyTexture(texture);
    if (surface) SDL_FreeSurface(surface);
    texture = nullptr;
    surface = nullptr;
  }
};

struct Renderer::TextTexture {
  Raster raster;
  std::int64_t used = 0;
};

// The rasterised sizes of one picture, kept with the picture itself.
struct Renderer::PictureTextures : Picture::Cache {
  SDL_Renderer* owner = nullptr;
  struct Entry {
    int w = 0, h = 0;
    Raster raster;
    std::int64_t used = 0;
  };
  std::vector<Entry> entries;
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
  if (directTarget && directTarget->format->format == SDL_PIXELFORMAT_ARGB8888)
    direct_ = directTarget;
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

// ---- direct drawing into the software surface ----

namespace {
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  std::uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}
// Straight-alpha "over" of a colour 0x00RRGGBB with alpha a onto an ARGB pixel, red and blue in
// one multiply.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t rgb, std::uint32_t a) {
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (rgb & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  std::uint32_t g = (rgb & 0x00FF00u) * a + (dst & 0x00FF00u) * ia + 0x008000u;
  g = ((g + ((g >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
  const std::uint32_t da = a + Mul255(dst >> 24, ia);
  return (da << 24) | rb | g;
}
// True when every pixel of an ARGB8888 surface has full alpha.
bool Opaque(const SDL_Surface& surface) {
  const auto* base = static_cast<const std::uint8_t*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(base + y * surface.pitch);
    for (int x = 0; x < surface.w; ++x)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}
}  // namespace

void Renderer::BeforeDirect() {
  if (sdl_pending_) {
    SDL_RenderFlush(sdl_);  // what SDL queued must land before our own pixels
    sdl_pending_ = false;
  }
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

void Renderer::DirectFill(float fx0, float fy0, float fx1, float fy1, Color c) {
  const std::uint32_t sr = c.R8(), sg = c.G8(), sb = c.B8(), sa = c.A8();
  if (sa == 0) return;
  BeforeDirect();
  SDL_Rect clip = DirectClip(direct_, clips_, height_);
  int x0 = std::max({static_cast<int>(std::lround(fx0)), clip.x, 0});
  int y0 = std::max({static_cast<int>(std::lround(fy0)), clip.y, 0});
  int x1 = std::min({static_cast<int>(std::lround(fx1)), clip.x + clip.w, direct_->w});
  int y1 = std::min({static_cast<int>(std::lround(fy1)), clip.y + clip.h, direct_->h});
  if (x0 >= x1 || y0 >= y1) return;
  const std::uint32_t solid = 0xFF000000u | (sr << 16) | (sg << 8) | sb;
  auto* base = static_cast<std::uint8_t*>(direct_->pixels);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + y * direct_->pitch);
    if (sa == 255)
      std::fill(row + x0, row + x1, solid);
    else
      for (int x = x0; x < x1; ++x) row[x] = Blend(row[x], solid & 0xFFFFFFu, sa);
  }
}

void Renderer::DirectBlit(SDL_Surface* src, float sx, float sy, float sw, float sh, float fdx,
                          float fdy, float fdw, float fdh, Color mod, bool mask, bool opaque) {
  if (!src || sw <= 0 || sh <= 0 || fdw <= 0 || fdh <= 0) return;
  const std::uint32_t mr = mod.R8(), mg = mod.G8(), mb = mod.B8(), ma = mod.A8();
  if (ma == 0) return;
  BeforeDirect();
  const int dx0 = static_cast<int>(std::lround(fdx)), dy0 = static_cast<int>(std::lround(fdy));
  const int dx1 = static_cast<int>(std::lround(fdx + fdw));
  const int dy1 = static_cast<int>(std::lround(fdy + fdh));
  if (dx1 <= dx0 || dy1 <= dy0) return;
  SDL_Rect clip = DirectClip(direct_, clips_, height_);
  const int x0 = std::max({dx0, clip.x, 0}), y0 = std::max({dy0, clip.y, 0});
  const int x1 = std::min({dx1, clip.x + clip.w, direct_->w});
  const int y1 = std::min({dy1, clip.y + clip.h, direct_->h});
  if (x0 >= x1 || y0 >= y1) return;
  const bool white = mr == 255 && mg == 255 && mb == 255;
  const std::uint32_t tint = (mr << 16) | (mg << 8) | mb;
  // The nearest source pixel, in 16.16 fixed point; one to one when the sizes agree.
  const std::int64_t step_x = static_cast<std::int64_t>(sw * 65536.0 / (dx1 - dx0));
  const std::int64_t step_y = static_cast<std::int64_t>(sh * 65536.0 / (dy1 - dy0));
  const std::int64_t org_x = static_cast<std::int64_t>(sx * 65536.0) + step_x / 2;
  const std::int64_t org_y = static_cast<std::int64_t>(sy * 65536.0) + step_y / 2;
  const auto* sbase = static_cast<const std::uint8_t*>(src->pixels);
  auto* dbase = static_cast<std::uint8_t*>(direct_->pixels);
  const int sw_max = src->w - 1, sh_max = src->h - 1;
  // The source column of every destination column, worked out once for all rows.
  thread_local std::vector<int> columns;
  columns.resize(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x)
    columns[x - x0] = std::clamp(static_cast<int>((org_x + step_x * (x - dx0)) >> 16), 0, sw_max);
  // An opaque picture drawn untinted covers what lies under it: its pixels are copied, a whole
  // row at a time where its columns run one to one (the sea tiles, the backgrounds).
  const bool copy = opaque && white && ma == 255 && !mask;
  const bool contiguous =
      copy && columns.back() - columns.front() == static_cast<int>(columns.size()) - 1;
  for (int y = y0; y < y1; ++y) {
    const int syi = std::clamp(static_cast<int>((org_y + step_y * (y - dy0)) >> 16), 0, sh_max);
    const auto* srow = reinterpret_cast<const std::uint32_t*>(sbase + syi * src->pitch);
    auto* drow = reinterpret_cast<std::uint32_t*>(dbase + y * direct_->pitch) + x0;
    const int* col = columns.data();
    const int n = x1 - x0;
    if (contiguous) {
      std::memcpy(drow, srow + col[0], static_cast<std::size_t>(n) * sizeof(std::uint32_t));
      continue;
    }
    if (copy) {
      for (int i = 0; i < n; ++i) drow[i] = srow[col[i]];
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const std::uint32_t p = srow[col[i]];
      std::uint32_t a = p >> 24;
      if (a == 0) continue;
      if (ma != 255) a = Mul255(a, ma);
      std::uint32_t rgb;
      if (white) {
        rgb = p & 0xFFFFFFu;
      } else if (mask) {
        rgb = tint;  // white glyphs take the label's colour as it stands
      } else {
        rgb = (Mul255((p >> 16) & 255, mr) << 16) | (Mul255((p >> 8) & 255, mg) << 8) |
              Mul255(p & 255, mb);
      }
      drow[i] = a == 255 ? (0xFF000000u | rgb) : Blend(drow[i], rgb, a);
    }
  }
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
    SDL_FRect r{p0.x, height_ - p1.y, p1.x - p0.x, p1.y - p0.y};
    SDL_SetRenderDrawColor(sdl_, color.R8(), color.G8(), color.B8(), color.A8());
    // An opaque fill needs no blending: the software renderer then writes pixels straight.
    const bool opaque = color.A8() == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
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

  int want_w = pic->width(), want_h = pic->height();
  if (pic->kind() == Picture::Kind::Svg) {
    // Rasterised at the size shown. A size held since the last frame is drawn exactly (sharp, and
    // copied without scaling); while it keeps changing (a scale animation) sizes step by a quarter
    // so that not every frame rasterises again.
    int exact_w = std::clamp(static_cast<int>(std::lround(pic->width() * scale)), 1, 4096);
    int exact_h = std::clamp(static_cast<int>(std::lround(pic->height() * scale)), 1, 4096);
    cache->Ask(frame_, exact_w, exact_h);
    if (cache->AskedBefore(exact_w, exact_h)) {
      want_w = exact_w;
      want_h = exact_h;
    } else {
      float step = std::pow(1.25f, std::ceil(std::log(std::max(scale, 1e-3f)) / std::log(1.25f)));
      want_w = std::clamp(static_cast<int>(std::ceil(pic->width() * step)), 1, 4096);
      want_h = std::clamp(static_cast<int>(std::ceil(pic->height() * step)), 1, 4096);
    }
  }
  for (auto& e : cache->entries)
    if (e.w == want_w && e.h == want_h) {
      e.used = frame_;
      return &e.raster;
    }

  SDL_RWops* rw = SDL_RWFromConstMem(pic->bytes().data(), static_cast<int>(pic->bytes().size()));
  SDL_Surface* surface = pic->kind() == Picture::Kind::Svg ? IMG_LoadSizedSVG_RW(rw, want_w, want_h)
                                                           : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!surface) {
    platform::Log("engine: the picture ", pic->name(), " cannot be drawn: ", IMG_GetError());
    cache->failed = true;
    return nullptr;
  }
  Raster raster;
  raster.w = surface->w;
  raster.h = surface->h;
  if (direct_) {
    raster.surface = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!raster.surface) {
      cache->failed = true;
      return nullptr;
    }
    raster.opaque = Opaque(*raster.surface);
  } else {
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
  cache->entries.push_back({want_w, want_h, raster, frame_});
  return &cache->entries.back().raster;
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
      DirectBlit(raster->surface, u0 * tw, (1 - v1) * th, (u1 - u0) * tw, (v1 - v0) * th, p0.x,
                 height_ - p1.y, p1.x - p0.x, p1.y - p0.y, color, false, raster->opaque);
      return;
    }
    SDL_Texture* tex = TextureOf(*raster);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, color.R8(), color.G8(), color.B8());
    SDL_SetTextureAlphaMod(tex, color.A8());
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)),
                 static_cast<int>(std::lround((1 - v1) * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((v1 - v0) * th))};
    SDL_FRect dst{p0.x, height_ - p1.y, p1.x - p0.x, p1.y - p0.y};
    SDL_RenderCopyF(sdl_, tex, &src, &dst);
    AfterSdl();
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
  SDL_RenderGeometry(sdl_, tex, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
  AfterSdl();
}

Renderer::TextTexture* Renderer::TextTex(const std::string& text, int px, bool bold) {
  std::string key = std::to_string(px) + (bold ? "b|" : "r|") + text;
  auto it = caches_->text.find(key);
  if (it != caches_->text.end()) {
    it->second.used = frame_;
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
  if (direct_) {
    t.raster.surface = s->format->format == SDL_PIXELFORMAT_ARGB8888
                           ? s
                           : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (t.raster.surface != s) SDL_FreeSurface(s);
    if (!t.raster.surface) return nullptr;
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
          DirectBlit(t->raster.surface, 0, 0, static_cast<float>(tw), static_cast<float>(th), left,
                     up, w, h, c, true);
          continue;
        }
        SDL_Texture* tex = TextureOf(t->raster);
        if (!tex) continue;
        SDL_SetTextureColorMod(tex, c.R8(), c.G8(), c.B8());
        SDL_SetTextureAlphaMod(tex, c.A8());
        SDL_FRect dst{left, up, w, h};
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
        SDL_RenderGeometry(sdl_, tex, v, 4, idx, 6);
        AfterSdl();
      }
    }
  }
}

void Renderer::TrimCaches() {
  auto& text = caches_->text;
  if (text.size() < 512) return;
  for (auto it = text.begin(); it != text.end();) {
    if (frame_ - it->second.used > 120) {
      it->second.raster.Free();
      it = text.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- the scene ----

void Renderer::DrawNode(Node& node, const Affine& parent, const Rect& parentRect, float alpha) {
  if (!node.activeSelf() || node.IsDestroying()) return;
  const RectTransform& rt = node.rectTransform();
  Affine m = parent * RectTransform::ChildMatrix(rt, parentRect);
  Rect local = RectTransform::ChildRect(rt, parentRect);
  bool clip = false;
  for (auto& c : node.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
      alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
    else if (dynamic_cast<RectMask*>(c.get()))
      clip = true;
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
    for (auto& c : node.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
        g->Draw(*this, m, local, alpha);
    for (auto& child : node.children()) DrawNode(*child, m, local, alpha);
  }
  if (clip) PopClip();
}

void Renderer::DrawScene(Scene& scene, Color background) {
  ++frame_;
  draw_calls_ = 0;
  Vec2 out = outputSize();
  height_ = out.y;
  clips_.clear();
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawColor(sdl_, background.R8(), background.G8(), background.B8(), background.A8());
  if (direct_) {
    BeforeDirect();
    const std::uint32_t bg = SDL_MapRGBA(direct_->format, background.R8(), background.G8(),
                                         background.B8(), background.A8());
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = 0; y < direct_->h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(base + y * direct_->pitch);
      std::fill(row, row + direct_->w, bg);
    }
  } else {
    SDL_RenderClear(sdl_);
    AfterSdl();
  }
  // Canvases in sorting order; roots without a canvas draw at order 0 in root order.
  std::vector<std::pair<int, Node*>> roots;
  for (auto& r : scene.roots()) {
    auto* canvas = r->GetComponent<Canvas>();
    roots.emplace_back(canvas ? canvas->sortingOrder() : 0, r.get());
  }
  std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
  Rect screen{0, 0, scene.screenSize().x, scene.screenSize().y};
  for (auto& [order, node] : roots) DrawNode(*node, Affine{}, screen, 1.f);
  TrimCaches();
  BeforeDirect();
}

}  // namespace engine
