#include "engine/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/file_text.h"
#include "platform/log.h"

namespace engine {

namespace {
bool LooksLikeSvg(const std::string& bytes) {
  std::string head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048));
  return head.find("<svg") != std::string::npos;
}
}  // namespace

std::shared_ptr<Picture> Picture::FromFile(const std::string& path, std::string name) {
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    platform::Log("engine: the picture ", name, " cannot be read");
    return nullptr;
  }
  auto pic = FromBytes(std::move(*bytes), name);
  if (!pic) platform::Log("engine: the picture ", name, " is not a picture");
  return pic;
}

std::shared_ptr<Picture> Picture::FromBytes(std::string bytes, std::string name) {
  if (bytes.empty()) return nullptr;
  auto pic = std::make_shared<Picture>();
  pic->name_ = std::move(name);
  pic->kind_ = LooksLikeSvg(bytes) ? Kind::Svg : Kind::Png;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = pic->kind_ == Kind::Svg ? IMG_LoadSVG_RW(rw) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  pic->width_ = s->w;
  pic->height_ = s->h;
  SDL_FreeSurface(s);
  pic->bytes_ = std::move(bytes);
  return pic;
}

std::shared_ptr<const Sprite> Sprite::Whole(std::shared_ptr<Picture> picture, Vec2 pivot,
                                            float ppu) {
  if (!picture) return nullptr;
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
