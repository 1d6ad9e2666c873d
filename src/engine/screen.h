// SPDX-License-Identifier: GPL-3.0-or-later
// Facts of the screen for screen components: size in pixels and the safe area.
#pragma once

#include "engine/math.h"

namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static Vec2 size() { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  // Dots per inch of the display, 160 when unknown.
  static float dpi() { return dpi_; }
  // The part of the screen not covered by notches and bars (the whole screen on desktops).
  static Rect safeArea() { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }
  static void Set(int width, int height, float dpi = 160) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
  }

 private:
  static inline int width_ = 1080, height_ = 1920;
  static inline float dpi_ = 160;
};

}  // namespace engine
