// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and sprites. A Picture is one image file (PNG or SVG) of assets/ or bytes received at
// run time; a Sprite is a rectangle of a picture with a pivot and a pixels-per-unit figure. SVG
// pictures are rasterised at the size they are drawn, PNG pictures are scaled.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"

namespace engine {

class Picture {
 public:
  enum class Kind { Png, Svg };
  // Reads a file; an unreadable or undecodable file gives nullptr and one log line naming it.
  static std::shared_ptr<Picture> FromFile(const std::string& path, std::string name);
  // Decodes bytes (PNG, JPEG or SVG); nullptr when they are not a picture.
  static std::shared_ptr<Picture> FromBytes(std::string bytes, std::string name);
  // A file read only when the picture is first needed (drawn, or its size or bytes asked for):
  // of a folder of alternatives, such as the ship sets, only the one shown costs anything. A
  // file that turns out unreadable or undecodable then gives a picture of no size that draws
  // nothing, with one log line naming it.
  static std::shared_ptr<Picture> Deferred(std::string path, std::string name);

  const std::string& name() const { return name_; }
  Kind kind() const {
    Read();
    return kind_;
  }
  // The picture's own size in pixels (an SVG's document size).
  int width() const {
    Read();
    return width_;
  }
  int height() const {
    Read();
    return height_;
  }
  const std::string& bytes() const {
    Read();
    return bytes_;
  }
  // Whether the picture's bytes are here (always, unless deferred and not needed yet).
  bool read() const;

  // The renderer keeps its rasterised textures here.
  struct Cache {
    virtual ~Cache() = default;
  };
  std::unique_ptr<Cache>& cache() const { return cache_; }

 private:
  // Takes the decoded bytes; false when they are no picture.
  bool Decode(std::string bytes);
  void Read() const {
    if (!path_.empty()) std::call_once(read_, [this] { const_cast<Picture*>(this)->ReadFile(); });
  }
  void ReadFile();
  std::string name_, bytes_;
  std::string path_;  // of a deferred picture; set once when made
  mutable std::once_flag read_;
  std::atomic<bool> file_read_{false};
  Kind kind_ = Kind::Png;
  int width_ = 0, height_ = 0;
  mutable std::unique_ptr<Cache> cache_;
};

// The size an SVG document declares in pixels (width and height, else its view box), read from
// its root tag without rasterising it; none when it gives no plain pixel size.
std::optional<std::pair<int, int>> SvgDocumentSize(std::string_view bytes);

struct Sprite {
  std::shared_ptr<Picture> picture;
  std::string name;
  Rect rect;  // pixels of the picture, origin at its lower-left corner
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  // Nine-slice borders in pixels of the picture, measured inwards from each edge. Corners stay
  // unscaled, edges stretch along their length, the centre both ways (Image::Type::Sliced).
  struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
  } border;

  // The whole picture.
  static std::shared_ptr<const Sprite> Whole(std::shared_ptr<Picture> picture,
                                             Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);
  // A rectangle of a sheet, as ship sets and icon grids are cut.
  static std::shared_ptr<const Sprite> Cut(std::shared_ptr<Picture> picture, Rect rect,
                                           Vec2 pivot = {0.5f, 0.5f}, float ppu = 100,
                                           std::string name = {});
  // The same sprite with nine-slice borders.
  static std::shared_ptr<const Sprite> WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                                  Border border);
  // The size it shows at by default, in canvas units (rect size scaled by 100 / pixelsPerUnit).
  Vec2 NativeSize() const { return rect.size() * (100.f / pixelsPerUnit); }
};
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
