// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/file_text.h"
#include "platform/float_text.h"
#include "platform/log.h"

namespace engine {

namespace {
// Turns PNG, JPEG or SVG bytes into Picture objects and cuts Sprites out of them. FromFile and
// FromBytes decode at once, while a Deferred picture runs ReadFile on first need; both ways end in
// Decode, which keeps the encoded bytes and the size, not the pixels. For an SVG, Decode first
// tries SvgDocumentSize, which reads the root tag through Attribute and PixelLength, and it
// rasterises only when that gives nothing. Sprites share ownership of their picture, so one sheet
// can serve many cuts.
bool LooksLikeSvg(const std::string& bytes) {
  std::string head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048));
  return head.find("<svg") != std::string::npos;
}

// A picture side we take: positive and at most a few screens long.
std::optional<float> Side(float f) {
  // Written as !(f > 0) so that NaN is refused along with zero and negative sides.
  if (!(f > 0) || f > 16384) return {};
  return f;
}

// A length in plain pixels ("96" or "96px"); anything else (units, percentages) is not read here.
std::optional<float> PixelLength(std::string_view v) {
  if (v.ends_with("px")) v.remove_suffix(2);
  float f = 0;
  const auto [end, err] = platform::ReadFloat(v.data(), v.data() + v.size(), f);
  // The number must use up the whole text: "96px" has lost its suffix and reads as 96, while "50%"
  // has a character left over and gives none.
  if (err != std::errc{} || end != v.data() + v.size()) return {};
  return Side(f);
}

// The value of one attribute of a start tag, or none.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // The name must follow white space, so a search for "width" passes over the one inside
    // "stroke-width".
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    std::size_t p = at + name.size();
    if (!starts || p + 1 >= tag.size() || tag[p] != '=' ||
        (tag[p + 1] != '"' && tag[p + 1] != '\''))
      continue;
    const char quote = tag[p + 1];
    const std::size_t close = tag.find(quote, p + 2);
    if (close == std::string_view::npos) return {};
    return tag.substr(p + 2, close - p - 2);
  }
  return {};
}
}  // namespace

std::optional<std::pair<int, int>> SvgDocumentSize(std::string_view bytes) {
  // Read from the start tag of the root element, as the rasteriser reads it: width and height in
  // pixels, else the view box's size. Units and percentages are left to the rasteriser itself.
  bytes = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096));
  std::size_t open = bytes.find("<svg");
  while (open != std::string_view::npos && open + 4 < bytes.size() &&
         !std::isspace(static_cast<unsigned char>(bytes[open + 4])))
    open = bytes.find("<svg", open + 1);
  if (open == std::string_view::npos) return {};
  const std::size_t close = bytes.find('>', open);
  if (close == std::string_view::npos) return {};
  const std::string_view tag = bytes.substr(open, close - open);
  std::optional<float> w, h;
  const auto width = Attribute(tag, "width"), height = Attribute(tag, "height");
  if (width) w = PixelLength(*width);
  if (height) h = PixelLength(*height);
  // A side that is given but not in plain pixels, such as width="100%", ends the reading here
  // instead of falling back to the view box; Decode then rasterises to learn the size.
  if ((width && !w) || (height && !h)) return {};
  if (!w || !h) {
    const auto box = Attribute(tag, "viewBox");
    if (!box) return {};
    float v[4] = {};
    const char* p = box->data();
    const char* end = box->data() + box->size();
    for (float& f : v) {
      while (p < end && (*p == ' ' || *p == ',')) ++p;
      const auto [next, err] = platform::ReadFloat(p, end, f);
      if (err != std::errc{}) return {};
      p = next;
    }
    // Each missing side is filled on its own: with neither width nor height, viewBox="0 0 24 12.5"
    // gives 24 and 12.5, returned rounded up as 24 by 13.
    if (!w) w = Side(v[2]);
    if (!h) h = Side(v[3]);
    if (!w || !h) return {};
  }
  return std::pair{static_cast<int>(std::ceil(*w)), static_cast<int>(std::ceil(*h))};
}

std::shared_ptr<Picture> Picture::FromFile(const std::string& path, std::string name) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    platform::Log("engine: the picture ", name, " cannot be read");
    return nullptr;
  }
  // name is copied, not moved, because the log line below still needs it.
  auto pic = FromBytes(std::move(*bytes), name);
  if (!pic) platform::Log("engine: the picture ", name, " is not a picture");
  return pic;
}

std::shared_ptr<Picture> Picture::FromBytes(std::string bytes, std::string name) {
  auto pic = std::make_shared<Picture>();
  pic->name_ = std::move(name);
  if (!pic->Decode(std::move(bytes))) return nullptr;
  return pic;
}

std::shared_ptr<Picture> Picture::Deferred(std::string path, std::string name) {
  auto pic = std::make_shared<Picture>();
  pic->name_ = std::move(name);
  // A non-empty path_ is what marks a picture as deferred; with an empty one Read would do nothing
  // and read() would say true at once.
  pic->path_ = path.empty() ? std::string("?") : std::move(path);
  return pic;
}

bool Picture::read() const {
  return path_.empty() || file_read_.load();
}

void Picture::ReadFile() {
  auto bytes = platform::ReadWholeFile(path_);
  if (!bytes)
    platform::Log("engine: the picture ", name_, " cannot be read");
  else if (!Decode(std::move(*bytes)))
    platform::Log("engine: the picture ", name_, " is not a picture");
  // Set last, and after a failure too: once read() says true, decoding is over and the size and
  // bytes no longer change.
  file_read_ = true;
}

bool Picture::Decode(std::string bytes) {
  if (bytes.empty()) return false;
  kind_ = LooksLikeSvg(bytes) ? Kind::Svg : Kind::Png;
  // An SVG's size is in its first tag: rasterising the whole picture only to learn its size
  // would cost more than drawing it later at the size it is shown.
  if (kind_ == Kind::Svg) {
    if (auto size = SvgDocumentSize(bytes)) {
      width_ = size->first;
      height_ = size->second;
      bytes_ = std::move(bytes);
      return true;
    }
  }
  // The stream reads straight from bytes without copying them, so they may move into bytes_ only
  // after it is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = kind_ == Kind::Svg ? IMG_LoadSVG_RW(rw) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!s) return false;
  width_ = s->w;
  height_ = s->h;
  SDL_FreeSurface(s);
  bytes_ = std::move(bytes);
  return true;
}

std::shared_ptr<const Sprite> Sprite::Whole(std::shared_ptr<Picture> picture, Vec2 pivot,
                                            float ppu) {
  if (!picture) return nullptr;
  // Asking for the size makes a deferred picture read its file here; Cut asks at most for the name
  // and leaves it unread.
  Rect r{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
  std::string name = picture->name();
  return Cut(std::move(picture), r, pivot, ppu, std::move(name));
}

std::shared_ptr<const Sprite> Sprite::Cut(std::shared_ptr<Picture> picture, Rect rect, Vec2 pivot,
                                          float ppu, std::string name) {
  if (!picture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->picture = std::move(picture);
  s->rect = rect;
  s->pivot = pivot;
  // Keeps the divisor in NativeSize above zero.
  s->pixelsPerUnit = ppu > 0 ? ppu : 100;
  s->name = name.empty() ? s->picture->name() : std::move(name);
  return s;
}

std::shared_ptr<const Sprite> Sprite::WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                                 Border border) {
  if (!sprite) return nullptr;
  auto s = std::make_shared<Sprite>(*sprite);
  s->border = border;
  return s;
}

}  // namespace engine
