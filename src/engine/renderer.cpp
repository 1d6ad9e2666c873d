#include "engine/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <unordered_map>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/graphic.h"
#include "engine/scene.h"
#include "platform/log.h"

namespace engine {

struct Renderer::TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  std::int64_t used = 0;
};

// The rasterised sizes of one picture, kept with the picture itself.
struct Renderer::PictureTextures : Picture::Cache {
  SDL_Renderer* owner = nullptr;
  struct Entry {
    int w = 0, h = 0;
    SDL_Texture* texture = nullptr;
    std::int64_t used = 0;
  };
  std::vector<Entry> entries;
  bool failed = false;
  ~PictureTextures() override {
    for (auto& e : entries)
      if (e.texture) SDL_DestroyTexture(e.texture);
  }
};

struct Renderer::Caches {
  std::unordered_map<std::string, TextTexture> text;
};

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl), caches_(std::make_unique<Caches>()) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
  for (auto& [k, t] : caches_->text)
    if (t.texture) SDL_DestroyTexture(t.texture);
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
    SDL_FRect r{p0.x, height_ - p1.y, p1.x - p0.x, p1.y - p0.y};
    SDL_SetRenderDrawColor(sdl_, color.R8(), color.G8(), color.B8(), color.A8());
    SDL_RenderFillRectF(sdl_, &r);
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

SDL_Texture* Renderer::PictureTexture(const Sprite& sprite, float scale) {
  const Picture* pic = sprite.picture.get();
  if (!pic) return nullptr;
  auto& slot = pic->cache();
  auto* cache = dynamic_cast<PictureTextures*>(slot.get());
  if (!cache || cache->owner != sdl_) {
    slot = std::make_unique<PictureTextures>();
    cache = static_cast<PictureTextures*>(slot.get());
    cache->owner = sdl_;
  }
  if (cache->failed) return nullptr;

  int want_w = pic->width(), want_h = pic->height();
  if (pic->kind() == Picture::Kind::Svg) {
    // Rasterised at the size shown.
    // Sizes step by a quarter so that an animated scale does not rasterise every frame.
    float step = std::pow(1.25f, std::ceil(std::log(std::max(scale, 1e-3f)) / std::log(1.25f)));
    want_w = std::clamp(static_cast<int>(std::ceil(pic->width() * step)), 1, 4096);
    want_h = std::clamp(static_cast<int>(std::ceil(pic->height() * step)), 1, 4096);
  }
  for (auto& e : cache->entries)
    if (e.w == want_w && e.h == want_h) {
      e.used = frame_;
      return e.texture;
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
  SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl_, surface);
  SDL_FreeSurface(surface);
  if (!tex) {
    cache->failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  if (cache->entries.size() >= 3) {
    auto oldest = std::min_element(cache->entries.begin(), cache->entries.end(),
                                   [](auto& a, auto& b) { return a.used < b.used; });
    SDL_DestroyTexture(oldest->texture);
    cache->entries.erase(oldest);
  }
  cache->entries.push_back({want_w, want_h, tex, frame_});
  return tex;
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine& m, const Rect& local, Color color,
                          Rect uv, float rasterScale) {
  if (color.a <= 0 || local.width <= 0 || local.height <= 0) return;
  SDL_Texture* tex =
      PictureTexture(sprite, rasterScale > 0 ? rasterScale : ShownScale(sprite, m, local, uv));
  if (!tex) return;  // a missing picture leaves its object undrawn
  ++draw_calls_;
  float pw = static_cast<float>(sprite.picture->width());
  float ph = static_cast<float>(sprite.picture->height());
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  // The part of the picture in picture pixels (origin lower-left).
  float u0 = (sprite.rect.x + uv.x * sprite.rect.width) / pw;
  float u1 = (sprite.rect.x + (uv.x + uv.width) * sprite.rect.width) / pw;
  float v0 = (sprite.rect.y + uv.y * sprite.rect.height) / ph;
  float v1 = (sprite.rect.y + (uv.y + uv.height) * sprite.rect.height) / ph;
  SDL_SetTextureColorMod(tex, color.R8(), color.G8(), color.B8());
  SDL_SetTextureAlphaMod(tex, color.A8());
  if (PositiveAxisAligned(m)) {
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)),
                 static_cast<int>(std::lround((1 - v1) * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((v1 - v0) * th))};
    Vec2 p0 = m.Apply(local.min()), p1 = m.Apply(local.max());
    SDL_FRect dst{p0.x, height_ - p1.y, p1.x - p0.x, p1.y - p0.y};
    SDL_RenderCopyF(sdl_, tex, &src, &dst);
    return;
  }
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
}

void Renderer::DrawSpritePolygon(const Sprite* sprite, const Affine& m, const Rect& local,
                                 const std::vector<Vec2>& pts, Color color) {
  if (pts.size() < 3 || color.a <= 0) return;
  SDL_Texture* tex =
      sprite ? PictureTexture(*sprite, ShownScale(*sprite, m, local, {0, 0, 1, 1})) : nullptr;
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
  t.texture = SDL_CreateTextureFromSurface(sdl_, s);
  t.w = s->w;
  t.h = s->h;
  t.used = frame_;
  SDL_FreeSurface(s);
  if (!t.texture) return nullptr;
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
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
      SDL_SetTextureColorMod(t->texture, c.R8(), c.G8(), c.B8());
      SDL_SetTextureAlphaMod(t->texture, c.A8());
      float x = origin.x + (lineX[li] + run.x) * upp;
      Rect q{x, top - t->h * upp, t->w * upp, t->h * upp};
      if (aligned) {
        Vec2 p0 = m.Apply(q.min()), p1 = m.Apply(q.max());
        // Whole pixels keep the glyphs sharp.
        SDL_FRect dst{std::round(p0.x), std::round(height_ - p1.y), std::round(p1.x - p0.x),
                      std::round(p1.y - p0.y)};
        SDL_RenderCopyF(sdl_, t->texture, nullptr, &dst);
      } else {
        SDL_Vertex v[4];
        Vec2 corners[4] = {q.min(), {q.x, q.y + q.height}, q.max(), {q.x + q.width, q.y}};
        float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 0, 1};
        for (int i = 0; i < 4; ++i) {
          Vec2 s = m.Apply(corners[i]);
          v[i].position = {s.x, height_ - s.y};
          v[i].color = ToSdl(c);
          v[i].tex_coord = {us[i], vs[i]};
        }
        SDL_SetTextureColorMod(t->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(t->texture, 255);
        int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl_, t->texture, v, 4, idx, 6);
      }
    }
  }
}

void Renderer::TrimCaches() {
  auto& text = caches_->text;
  if (text.size() < 512) return;
  for (auto it = text.begin(); it != text.end();) {
    if (frame_ - it->second.used > 120) {
      SDL_DestroyTexture(it->second.texture);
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
  SDL_RenderClear(sdl_);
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
}

}  // namespace engine
