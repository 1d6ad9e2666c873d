// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text.h"

#include <algorithm>
#include <cmath>

#include "engine/font.h"
#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

namespace {

// Whether every word of `plain` fits `width` pixels whole at `px`: shrink-to-fit takes no size at
// which wrapping would have to break a word across lines while a smaller one keeps it whole.
bool WordsFit(const std::string& plain, int px, bool bold, float width) {
  for (std::size_t i = 0; i < plain.size();) {
    // Clamping npos to the size ends the loop after the last word; without it j + 1 would wrap to
    // 0 and start again.
    const std::size_t j = std::min(plain.find_first_of(" \n", i), plain.size());
    if (j > i && Fonts::Measure(plain.substr(i, j - i), px, bold) > width + 0.5f) return false;
    i = j + 1;
  }
  return true;
}

}  // namespace

// Holds two independent answers, each stored with the inputs it is compared by. The -1 values
// match no real font size, so the first lookup of each misses and computes.
struct Text::Cache {
  // The last layout made, and the last shrink-to-fit answer.
  std::string text;
  int px = -1;
  float wrap = -1;
  bool bold = false, rich = true;
  float spacing = 1;
  TextLayout layout;
  // best fit
  std::string fit_text;
  Vec2 fit_rect{-1, -1};
  int fit_key_min = -1, fit_key_max = -1;
  bool fit_bold = false, fit_wrap = true;
  float fit_scale = 0;
  int fit_size = 0;
  // Screen pixels per reference unit where the text was last drawn; 0 before its first drawing.
  float scale = 0;
};

Text::Text() : cache_(std::make_unique<Cache>()) {
  SetColor(Color::Bytes(50, 50, 50));
}
// Defined here because unique_ptr needs the complete Cache to delete it, and the header only
// declares that type.
Text::~Text() = default;

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  RequestRedraw();
}
void Text::SetFontSize(int size) {
  if (size == font_size_) return;
  font_size_ = std::max(1, size);
  RequestRedraw();
}
void Text::SetFontStyle(FontStyle s) {
  style_ = s;
  RequestRedraw();
}
void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  RequestRedraw();
}
void Text::SetWrap(bool w) {
  wrap_ = w;
  RequestRedraw();
}
void Text::SetVerticalOverflow(bool v) {
  vertical_overflow_ = v;
  RequestRedraw();
}
void Text::SetBestFit(bool on, int minSize, int maxSize) {
  best_fit_ = on;
  best_min_ = std::max(1, minSize);
  // Keeps the range from being empty: a call with 20 and 10 gives 20 to 20.
  best_max_ = std::max(best_min_, maxSize);
  RequestRedraw();
}
void Text::SetLineSpacing(float s) {
  line_spacing_ = s;
  RequestRedraw();
}
void Text::SetRichText(bool r) {
  rich_ = r;
  RequestRedraw();
}

std::string Text::plainText() const {
  return rich_ ? StripTags(text_) : text_;
}

// Lays the text out again only when an input differs from the stored one. The reference is to the
// single stored layout, so a later call with other inputs overwrites what it shows.
const TextLayout& Text::LayoutAt(int px, float wrap) const {
  Cache& c = *cache_;
  if (c.px != px || c.wrap != wrap || c.text != text_ || c.bold != bold() || c.rich != rich_ ||
      c.spacing != line_spacing_) {
    c.layout = LayoutText(text_, rich_, px, bold(), wrap, line_spacing_);
    c.px = px;
    c.wrap = wrap;
    c.text = text_;
    c.bold = bold();
    c.rich = rich_;
    c.spacing = line_spacing_;
  }
  return c.layout;
}

int Text::shownFontSize() const {
  if (!best_fit_ || !Fonts::Ready()) return font_size_;
  Rect r = rectTransform().rect();
  Cache& c = *cache_;
  if (c.fit_text == text_ && c.fit_rect == r.size() && c.fit_key_min == best_min_ &&
      c.fit_key_max == best_max_ && c.fit_bold == bold() && c.fit_wrap == wrap_ &&
      c.fit_scale == c.scale)
    return c.fit_size;
  // Once drawn, a size fits when it fits as drawn: at the screen's whole pixel size, whose
  // rounding and hinting can make a text wider or taller than at the reference size.
  const float scale = c.scale;
  const std::string plain = wrap_ ? plainText() : std::string();
  auto fits = [&](int size) {
    if (scale <= 0) {
      if (wrap_ && !WordsFit(plain, size, bold(), r.width)) return false;
      TextLayout l = LayoutText(text_, rich_, size, bold(), wrap_ ? r.width : 0, line_spacing_);
      return l.height <= r.height + 0.5f && (wrap_ || l.width <= r.width + 0.5f);
    }
    // The same rounding as in Draw: size 15 at scale 1.25 is 18.75, so it is measured at 19
    // pixels, against a rectangle scaled by 1.25 as well.
    const int px = std::max(1, static_cast<int>(std::lround(size * scale)));
    if (wrap_ && !WordsFit(plain, px, bold(), r.width * scale)) return false;
    TextLayout l = LayoutText(text_, rich_, px, bold(), wrap_ ? r.width * scale : 0, line_spacing_);
    if (l.lines.empty()) return true;
    const float face = Fonts::LineHeight(px, bold());
    const float block = face + l.lineHeight * static_cast<float>(l.lines.size() - 1);
    // As drawn: a line shows only when it fits whole.
    return block <= r.height * scale && (wrap_ || l.width <= r.width * scale + 0.5f);
  };
  // The search relies on smaller sizes fitting whenever a larger one does. best starts at the
  // minimum, which is the answer even when nothing fits. From 10 to 40, with 22 the largest that
  // fits, it tries 25, 17, 21, 23 and 22.
  int lo = best_min_, hi = best_max_, best = best_min_;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  c.fit_text = text_;
  c.fit_rect = r.size();
  c.fit_key_min = best_min_;
  c.fit_key_max = best_max_;
  c.fit_bold = bold();
  c.fit_wrap = wrap_;
  c.fit_scale = scale;
  c.fit_size = best;
  return best;
}

float Text::preferredWidth() const {
  if (!Fonts::Ready()) return 0;
  return LayoutText(text_, rich_, font_size_, bold(), 0, line_spacing_).width;
}

float Text::preferredHeight() const {
  if (!Fonts::Ready()) return 0;
  float wrap = wrap_ ? rectTransform().rect().width : 0;
  return LayoutText(text_, rich_, font_size_, bold(), wrap, line_spacing_).height;
}

void Text::Draw(Renderer& renderer, const Affine& m, const Rect& local, float alpha) {
  if (text_.empty() || !Fonts::Ready()) return;
  engine::Color c = color() * tint();
  c.a *= alpha;
  if (c.a <= 0.002f) return;
  float scale = std::sqrt(m.c * m.c + m.d * m.d);
  if (scale <= 1e-4f) return;
  // Must come before shownFontSize, which fits the text at this stored scale.
  cache_->scale = scale;
  int size = shownFontSize();
  int px = std::max(1, static_cast<int>(std::lround(size * scale)));
  float wrap_px = wrap_ ? local.width * scale : 0;
  const TextLayout& layout = LayoutAt(px, wrap_px);
  if (layout.lines.empty()) return;
  float upp = 1.f / scale;

  float face = Fonts::LineHeight(px, bold());
  float rect_px = local.height * scale;
  std::size_t count = layout.lines.size();
  if (!vertical_overflow_ && face <= rect_px && layout.lineHeight > 0) {
    // The first line takes face and each further one lineHeight: with 100 pixels, a face of 24 and
    // a line height of 30, 76 / 30 gives 2, and 1 more makes 3 lines, 84 pixels high.
    std::size_t fit = static_cast<std::size_t>((rect_px - face) / layout.lineHeight) + 1;
    count = std::min(count, fit);
  } else if (!vertical_overflow_) {
    // Even when no whole line fits, the first one is still drawn.
    count = 1;
  }
  float block = (face + layout.lineHeight * static_cast<float>(count - 1)) * upp;
  // Relies on TextAnchor listing its values row by row, left to right: LowerCenter is 7, so column
  // 1 and row 2.
  int col = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;
  // y grows upwards, so a block of 40 centred in a height of 100 from y = 0 has its top at 50 + 20
  // = 70.
  float top = row == 0   ? local.y + local.height
              : row == 1 ? local.y + local.height / 2 + block / 2
                         : local.y + block;
  std::vector<float> line_x(count);
  float width_px = local.width * scale;
  for (std::size_t i = 0; i < count; ++i) {
    float w = layout.lines[i].width;
    // These offsets are in screen pixels, unlike top. They turn negative when a centred or
    // right-aligned line is wider than the rectangle, so that it sticks out on the left.
    line_x[i] = col == 0 ? 0 : col == 1 ? (width_px - w) / 2 : width_px - w;
  }
  renderer.DrawTextLayout(layout, m, {local.x, top}, upp, line_x, c, count);
}

}  // namespace engine
