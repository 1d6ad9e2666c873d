// SPDX-License-Identifier: GPL-3.0-or-later
// The game's font and the layout of text: DejaVu Sans (regular and bold) found through fontconfig
// or the standard Debian path, one face a style set to each size in turn, and the line breaking,
// alignment and colour tags that Text draws with. Needs only SDL2_ttf, no window.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts {
 public:
  // Finds and opens the font files; false with a message when no usable font exists.
  static bool Init(std::string* error = nullptr);
  // Opens the given files instead of searching (a missing bold face falls back to regular);
  // false with the same message as Init when the regular one is not usable. Shuts down first.
  static bool TryFiles(const std::string& regular, const std::string& bold,
                       std::string* error = nullptr);
  static bool Ready();
  static void Shutdown();
  // The face at a pixel size, for use at once: the next call may set it to another size.
  // nullptr when not initialised.
  static TTF_Font* Get(int pixelSize, bool bold);
  static const std::string& Path(bool bold);
  // Width in pixels of a line of text (no tags) at that size.
  static float Measure(const std::string& utf8, int pixelSize, bool bold);
  static float LineHeight(int pixelSize, bool bold);
};

struct TextRun {
  std::string text;
  Color color;
  bool tinted = false;  // a <color> tag chose this run's colour
  float x = 0, width = 0;
};
struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
};
struct TextLayout {
  std::vector<TextLine> lines;
  int pixelSize = 0;
  bool bold = false;
  float lineHeight = 0;  // distance between baselines
  float width = 0, height = 0;
};

// Splits text into coloured runs (<color=#RRGGBBAA> or #RRGGBB, </color>); other text passes.
struct StyledChar {
  std::string utf8;
  Color color;
  bool tinted = false;
};
std::vector<StyledChar> ParseRichText(const std::string& text, bool rich);
std::string StripTags(const std::string& text);
// Code points of a UTF-8 string.
std::size_t Utf8Length(const std::string& s);
// Drops the last code point.
void Utf8PopBack(std::string& s);
// The first n code points.
std::string Utf8Prefix(const std::string& s, std::size_t n);

// Lays text out at a pixel size; wrapWidth <= 0 means no wrapping. Explicit "\n" breaks lines.
TextLayout LayoutText(const std::string& text, bool rich, int pixelSize, bool bold, float wrapWidth,
                      float lineSpacing);

}  // namespace engine
