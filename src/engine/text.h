// SPDX-License-Identifier: GPL-3.0-or-later
// Text: a UTF-8 label drawn with the game's font (DejaVu Sans; the bold face for Bold). It wraps
// at the node's width, aligns in nine ways, can shrink to fit its rectangle, and understands
// <color=#RRGGBBAA>...</color> (also #RRGGBB) inside the text.
#pragma once

#include <memory>
#include <string>

#include "engine/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
 public:
  Text();
  ~Text() override;
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  int fontSize() const { return font_size_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return style_; }
  void SetFontStyle(FontStyle s);
  bool bold() const { return style_ == FontStyle::Bold; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  // Wrap at the rectangle's width (true) or let lines run past it.
  bool wrap() const { return wrap_; }
  void SetWrap(bool w);
  // Lines below the rectangle are drawn (true) or cut off.
  bool verticalOverflow() const { return vertical_overflow_; }
  void SetVerticalOverflow(bool v);
  // Shrink-to-fit: the largest size from min to max at which the text fits the rectangle.
  bool bestFit() const { return best_fit_; }
  void SetBestFit(bool on, int minSize = 10, int maxSize = 40);
  int bestFitMinSize() const { return best_min_; }
  int bestFitMaxSize() const { return best_max_; }
  float lineSpacing() const { return line_spacing_; }
  void SetLineSpacing(float s);
  bool richText() const { return rich_; }
  void SetRichText(bool r);

  // The size actually used after shrink-to-fit for the current rectangle.
  int shownFontSize() const;
  // The text as shown without tags.
  std::string plainText() const;
  // The size the text wants: its widest line unwrapped, and its height wrapped at the current
  // width.
  float preferredWidth() const;
  float preferredHeight() const;

  void Draw(Renderer& renderer, const Affine& toScreen, const Rect& local, float alpha) override;

 private:
  std::string text_;
  int font_size_ = 40;
  FontStyle style_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true, vertical_overflow_ = false, best_fit_ = false, rich_ = true;
  int best_min_ = 10, best_max_ = 40;
  float line_spacing_ = 1;
  struct Cache;
  mutable std::unique_ptr<Cache> cache_;
  const struct TextLayout& LayoutAt(int pixelSize, float wrapPixels) const;
};

}  // namespace engine
