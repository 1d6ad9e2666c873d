// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/layout_check.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <optional>
#include <set>
#include <sstream>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/selectable.h"
#include "engine/text.h"

namespace nf {

namespace {

using engine::Rect;
using engine::Vec2;

// What is seen as shown at all: fainter than this is a fade on its way in or out.
constexpr float kShownAlpha = 0.05f;
// Opacity from which a plate hides what lies under it.
constexpr float kCoverAlpha = 0.5f;
// Stricter than kCoverAlpha: text or a control leaves the checks only under a plate this solid,
// while a half-opaque plate already counts as separating two texts.
constexpr float kHiddenAlpha = 0.9f;

// One graphic that is really on view, after fading and clipping. The pointers are borrowed from
// the scene, so an entry is good only while the scene stays as it was walked.
struct Drawn {
  const engine::Node* node = nullptr;
  const engine::Graphic* graphic = nullptr;
  const engine::Text* text = nullptr;
  Rect box;  // on screen (for a text: its ink), clipped
  float alpha = 1;
  bool underClip = false;
  bool cover = false;  // a plate that hides what it is drawn over
  // The entry's own index in Walker::drawn: it is read from the list's size just before the push,
  // and skipped graphics use up no number.
  int order = 0;
  std::string cut;  // why the text is cut, if it is
};

// The upright box around the four transformed corners. For a rotated node it is larger than the
// node itself: a 100 by 100 square turned by 45 degrees gives about 141 by 141.
Rect Bounds(const engine::Affine& m, const Rect& r) {
  const Vec2 corners[4] = {m.Apply(r.min()), m.Apply({r.x, r.y + r.height}), m.Apply(r.max()),
                           m.Apply({r.x + r.width, r.y})};
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The inner box may stick out by up to `slack` on each side, so rounding to pixels does not count
// as leaving the outer one.
bool Contains(const Rect& outer, const Rect& inner, float slack = 1) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

float Area(const Rect& r) {
  return r.width * r.height;
}

std::string Units(float v) {
  std::ostringstream out;
  out << std::lround(v);
  return out.str();
}

// Only the first line is kept, as a problem has to fit on one line of a report. Length is counted
// and cut in UTF-8 characters, not bytes, since a Cyrillic letter takes two bytes and must not be
// split.
std::string Quote(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (engine::Utf8Length(line) > 40) line = engine::Utf8Prefix(line, 40) + "...";
  return "\"" + line + "\"";
}

// A plate: a plain fill, a stretched panel picture, or a menu picture (backgrounds, cards).
bool IsPlate(const engine::Image& image) {
  // An image with no sprite is a plain fill of colour, which covers its whole box.
  const auto& sprite = image.sprite();
  if (!sprite) return true;
  if (image.type() == engine::Image::Type::Sliced) return true;
  const std::string& name = sprite->picture ? sprite->picture->name() : sprite->name;
  // rfind from position 0 can match only at the start, so this is a prefix test: "menu/card"
  // passes and "icons/menu/card" does not.
  return name.rfind("menu/", 0) == 0;
}

bool Space(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

// The word the wrapping split in two (a line ending inside a word of the text), if any: a word
// longer than its line is broken where it does not fit, which reads as a typo.
std::string BrokenWord(const std::string& source, const engine::TextLayout& layout,
                       std::size_t shown) {
  // Follows the shown lines through the source text. Spaces are trimmed on both sides, as wrapping
  // may drop them. With "hello world" laid out as "hello wo" and "rld", pos is 8 after the first
  // line, source[8] is "r", and the word around it, "world", is returned.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    std::string line;
    for (const auto& run : layout.lines[i].runs) line += run.text;
    while (!line.empty() && Space(line.back())) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && Space(line[start])) ++start;
    line = line.substr(start);
    while (pos < source.size() && Space(source[pos])) ++pos;
    if (source.compare(pos, line.size(), line) != 0) return {};  // laid out otherwise: no verdict
    pos += line.size();
    // Nothing follows the last line of the layout, and an empty line ends no word. The test is
    // against the whole layout, not `shown`, so the last visible line is still judged when more
    // lines follow it.
    if (i + 1 == layout.lines.size() || line.empty() || pos >= source.size()) continue;
    // A wrap at a space or a line break in the source is normal, and so is one right after a
    // hyphen.
    if (!Space(source[pos]) && line.back() != '-') {
      std::size_t from = source.find_last_of(" \n\t", pos);
      from = from == std::string::npos ? 0 : from + 1;
      const std::size_t to = source.find_first_of(" \n\t", pos);
      return source.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
  }
  return {};
}

// The text's ink as Text::Draw lays it out, and whether that drops lines or runs past the box.
void MeasureText(const engine::Text& text, const engine::Affine& m, const Rect& local, Drawn& out) {
  // Rotation moves part of the scale from d into c, so the length of the two together is taken.
  const float scale = std::sqrt(m.c * m.c + m.d * m.d);
  const int size = text.shownFontSize();
  // The layout is done in whole screen pixels and never below 1, so the widths and heights from
  // here on are pixels until `upp` turns them back into local units.
  const int px = std::max(1, static_cast<int>(std::lround(size * scale)));
  const float widthPx = local.width * scale;
  const engine::TextLayout layout = engine::LayoutText(
      text.text(), text.richText(), px, text.bold(), text.wrap() ? widthPx : 0, text.lineSpacing());
  if (layout.lines.empty()) return;
  const float face = engine::Fonts::LineHeight(px, text.bold());
  const float rectPx = local.height * scale;
  std::size_t count = layout.lines.size();
  if (!text.verticalOverflow() && face <= rectPx && layout.lineHeight > 0) {
    // The first line needs the height of the face, each further one a line height. With a box of
    // 100 pixels, a face of 30 and a line height of 35, (100 - 30) / 35 gives 2, plus the first
    // makes 3 lines.
    const auto fit = static_cast<std::size_t>((rectPx - face) / layout.lineHeight) + 1;
    count = std::min(count, fit);
  } else if (!text.verticalOverflow()) {
    // A box lower than one line still shows its first line.
    count = 1;
  }
  const float upp = 1.f / scale;
  const float block = (face + layout.lineHeight * static_cast<float>(count - 1)) * upp;
  // The alignment's number packs both directions, row * 3 + column: 5 is row 1 and column 2, so
  // middle and right.
  const int col = static_cast<int>(text.alignment()) % 3;
  const int row = static_cast<int>(text.alignment()) / 3;
  // Local y grows upwards: the block hangs from the upper edge, is centred, or stands on the lower
  // edge.
  const float top = row == 0   ? local.y + local.height
                    : row == 1 ? local.y + local.height / 2 + block / 2
                               : local.y + block;
  // The limits start reversed so that the first line sets them. A line wider than the box gives
  // ink outside it: 300 pixels centred in 200 run from -50 to 250.
  float left = widthPx, right = 0, widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float w = layout.lines[i].width;
    const float x = col == 0 ? 0 : col == 1 ? (widthPx - w) / 2 : widthPx - w;
    left = std::min(left, x);
    right = std::max(right, x + w);
    widest = std::max(widest, w);
  }
  out.box = Bounds(m, {local.x + left * upp, top - block, (right - left) * upp, block});
  const std::string broken = BrokenWord(text.plainText(), layout, count);
  // Only one reason is kept, with dropped lines first, then an overrun, then a broken word.
  if (count < layout.lines.size()) {
    out.cut = "shows " + std::to_string(count) + " of its " + std::to_string(layout.lines.size()) +
              " lines";
  } else if (widest > widthPx + 2) {
    // Dividing by px and multiplying by size turns pixels into the label's own units: 30 pixels
    // too many at font size 40 drawn at 20 pixels are reported as 60.
    out.cut = "runs " + Units((widest - widthPx) / px * size) + " units past its box";
  } else if (!broken.empty()) {
    out.cut = "breaks the word \"" + broken + "\" across lines";
  }
}

// Flattens the scene into a list in draw order, which the checks then query. Roots must be walked
// in draw order, and Covered and HiddenLater give a full answer only after the last of them. The
// three control lists run in parallel: index i means the same control in each.
class Walker {
 public:
  std::vector<Drawn> drawn;
  std::vector<const engine::Selectable*> controls;
  std::vector<std::pair<Rect, bool>> controlBoxes;  // screen box, under a clip
  std::vector<int> controlStarts;                   // how much was drawn before the control

  // A node's own graphics are recorded before its children, so a child lies above its parent.
  // `alpha` and `clip` are passed by value: what a group or mask changes reaches the node and its
  // subtree but not its siblings.
  void Walk(const engine::Node& node, const engine::Affine& parent, const Rect& parentRect,
            float alpha, std::optional<Rect> clip) {
    if (!node.activeSelf() || node.IsDestroying()) return;
    const engine::RectTransform& rt = node.rectTransform();
    const engine::Affine m = parent * engine::RectTransform::ChildMatrix(rt, parentRect);
    const Rect local = engine::RectTransform::ChildRect(rt, parentRect);
    bool masks = false;
    for (const auto& c : node.components()) {
      if (!c->isActiveAndEnabled()) continue;
      // Nested groups multiply, so 0.5 inside 0.5 gives 0.25, unless a group ignores its parents
      // and starts afresh.
      if (auto* g = dynamic_cast<const engine::CanvasGroup*>(c.get()))
        alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
      else if (dynamic_cast<const engine::RectMask*>(c.get()))
        masks = true;
    }
    if (alpha <= kShownAlpha) return;
    const Rect screen = Bounds(m, local);
    // A mask inside a mask can only narrow the visible area, hence the intersection.
    if (masks) clip = clip ? Rect::Intersect(*clip, screen) : screen;
    if (clip && (clip->width <= 0 || clip->height <= 0)) return;

    // A second pass, because a group or mask may stand after the graphic in the component list and
    // must already be counted here.
    for (const auto& c : node.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* s = dynamic_cast<const engine::Selectable*>(c.get())) {
        controls.push_back(s);
        controlBoxes.emplace_back(clip ? Rect::Intersect(*clip, screen) : screen, clip.has_value());
        // The index of the last entry drawn before this control, or -1 when there is none;
        // HiddenLater starts looking at the entry after it.
        controlStarts.push_back(static_cast<int>(drawn.size()) - 1);
      }
      auto* g = dynamic_cast<const engine::Graphic*>(c.get());
      if (!g) continue;
      Drawn d;
      d.node = &node;
      d.graphic = g;
      d.alpha = alpha * g->color().a * g->tint().a;
      d.underClip = clip.has_value();
      d.order = static_cast<int>(drawn.size());
      if (auto* t = dynamic_cast<const engine::Text*>(g)) {
        if (t->plainText().empty()) continue;
        d.text = t;
        MeasureText(*t, m, local, d);
        if (Area(d.box) <= 0) continue;
      } else {
        // Anything but text is taken to fill its node's whole rectangle. A Filled image may draw
        // only part of it, so it never counts as a cover.
        d.box = screen;
        if (auto* image = dynamic_cast<const engine::Image*>(g))
          d.cover = IsPlate(*image) && image->type() != engine::Image::Type::Filled;
      }
      if (clip) d.box = Rect::Intersect(*clip, d.box);
      // Graphics that are transparent themselves or clipped away are left out, but the node's
      // children are still walked.
      if (d.alpha <= kShownAlpha || Area(d.box) <= 0) continue;
      drawn.push_back(std::move(d));
    }
    for (const auto& child : node.children()) Walk(*child, m, local, alpha, clip);
  }

  // Whether a plate drawn after `from` (and before `to`, when given) hides `area`.
  bool Covered(const Rect& area, int from, int to, float opacity) const {
    // A negative `to` means up to the end of the list. Both ends are exclusive, so neither of two
    // compared texts is tested as a plate.
    const int end = to < 0 ? static_cast<int>(drawn.size()) : to;
    for (int i = from + 1; i < end; ++i) {
      const Drawn& d = drawn[static_cast<std::size_t>(i)];
      // One plate has to hold the whole area by itself; several that cover it only together do not
      // count.
      if (d.cover && d.alpha >= opacity && Contains(d.box, area)) return true;
    }
    return false;
  }
  bool HiddenLater(const Rect& area, int from) const {
    return Covered(area, from, -1, kHiddenAlpha);
  }
};

}  // namespace

const char* KindName(LayoutProblem::Kind kind) {
  switch (kind) {
    case LayoutProblem::Kind::CutText:
      return "cut text";
    case LayoutProblem::Kind::TextOffScreen:
      return "text off screen";
    case LayoutProblem::Kind::TextOverlap:
      return "overlap";
    case LayoutProblem::Kind::SmallTarget:
      return "small target";
    case LayoutProblem::Kind::TargetOffScreen:
      return "control off screen";
    case LayoutProblem::Kind::LowContrast:
      return "low contrast";
    case LayoutProblem::Kind::Missing:
      return "missing picture";
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind is not named here.
  return "problem";
}

std::string Describe(const LayoutProblem& p) {
  return std::string(KindName(p.kind)) + ": " + p.node + ": " + p.detail;
}

namespace {

// Walks the app's scene in draw order: canvases by sorting order, then roots in order.
void WalkScene(engine::App& app, Walker& walker) {
  std::vector<std::pair<int, const engine::Node*>> roots;
  for (const auto& r : app.scene().roots()) {
    auto* canvas = r->GetComponent<engine::Canvas>();
    // A root without a canvas sorts as order 0.
    roots.emplace_back(canvas ? canvas->sortingOrder() : 0, r.get());
  }
  // The sort has to be stable: roots of equal order keep their scene order, which decides which is
  // on top.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const Vec2 size = app.screenSize();
  const Rect screen{0, 0, size.x, size.y};
  for (const auto& [order, node] : roots) walker.Walk(*node, {}, screen, 1.f, std::nullopt);
}

// Relative luminance and contrast ratio of two colours, as the web's accessibility rules count.
float Luminance(float r, float g, float b) {
  // Undoes the sRGB curve, as luminance is a weighted sum of linear light; channels run from 0 to
  // 1.
  auto lin = [](float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}
float Contrast(float a, float b) {
  // The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, equal
  // luminances give 1.
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

bool InsideDisabledControl(const engine::Node& node) {
  // Starts at the node itself and climbs, so a label is found to be dimmed by a disabled button
  // several levels above it.
  for (const engine::Node* n = &node; n; n = n->parent())
    if (auto* s = n->GetComponent<engine::Selectable>(); s && !s->IsInteractable()) return true;
  return false;
}

}  // namespace

// The screenshot has to match the app's present scene and screen size, because the boxes from the
// walk are used directly as pixel positions. A picture that cannot be loaded or converted gives an
// empty list.
std::vector<LayoutProblem> CheckContrast(engine::App& app, const std::string& screenshot) {
  std::vector<LayoutProblem> out;
  SDL_Surface* loaded = IMG_Load(screenshot.c_str());
  if (!loaded) return out;
  // RGBA32 puts the bytes in the order R, G, B, A on every platform, which the pixel reads below
  // count on.
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!pixels) return out;
  Walker walker;
  WalkScene(app, walker);
  const float height = app.screenSize().y;
  for (const Drawn& t : walker.drawn) {
    // A label with colour tags has more than one ink, so no single ratio would describe it.
    if (!t.text || t.alpha < 0.95f || t.text->text().find("<color") != std::string::npos) continue;
    if (InsideDisabledControl(*t.node)) continue;
    // Anything drawn later over the label (a popup, a dialog's shade) makes the pixels lie.
    bool overdrawn = false;
    for (std::size_t i = static_cast<std::size_t>(t.order) + 1;
         i < walker.drawn.size() && !overdrawn; ++i) {
      const Drawn& d = walker.drawn[i];
      // Other texts and the label's own descendants do not count as overdrawing.
      if (!d.text && !d.node->IsChildOf(t.node) && Area(Rect::Intersect(d.box, t.box)) > 0)
        overdrawn = true;
    }
    if (overdrawn) continue;
    const int x0 = std::max(0, static_cast<int>(t.box.x));
    const int x1 = std::min(pixels->w, static_cast<int>(t.box.x + t.box.width));
    // Screen y grows upwards but picture rows count from the top. In a height of 1920, a box at y
    // 100 and 40 tall covers rows 1780 to 1820.
    const int y0 = std::max(0, static_cast<int>(height - (t.box.y + t.box.height)));
    const int y1 = std::min(pixels->h, static_cast<int>(height - t.box.y));
    if (x1 - x0 < 4 || y1 - y0 < 4) continue;
    const engine::Color ink = t.text->color() * t.text->tint();
    const float inkL = Luminance(ink.r, ink.g, ink.b);
    // The ground is what differs most from the ink: the farther half of the pixels of the box.
    std::vector<float> ground;
    const auto* base = static_cast<const std::uint8_t*>(pixels->pixels);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Rows are stepped by the pitch, as a surface may pad them beyond width * 4.
        const std::uint8_t* p = base + y * pixels->pitch + x * 4;
        ground.push_back(Luminance(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f));
      }
    std::sort(ground.begin(), ground.end(),
              [inkL](float a, float b) { return std::abs(a - inkL) < std::abs(b - inkL); });
    // The middle of the farther half: of 1000 sorted pixels, number 750. Glyph pixels and their
    // soft edges gather at the near end. The size test above leaves at least 16 pixels, so the
    // index is valid.
    const float groundL = ground[ground.size() * 3 / 4];
    const float ratio = Contrast(inkL, groundL);
    // For example ink at 0.5 on ground at 0.3 gives 0.55 / 0.35, reported as 1.6:1.
    if (ratio < kMinContrast) {
      std::ostringstream detail;
      detail << Quote(t.text->plainText()) << " stands out only " << std::fixed
             << std::setprecision(1) << ratio << ":1 from what is under it";
      out.push_back({LayoutProblem::Kind::LowContrast, t.node->Path(), detail.str()});
    }
  }
  SDL_FreeSurface(pixels);
  return out;
}

std::vector<LayoutProblem> CheckLayout(engine::App& app) {
  Walker walker;
  WalkScene(app, walker);
  const Vec2 size = app.screenSize();
  const Rect screen{0, 0, size.x, size.y};

  std::vector<LayoutProblem> out;
  // Points into walker.drawn, which must not grow any more. Draw order is kept, which the overlap
  // check needs to tell the upper text from the lower.
  std::vector<const Drawn*> texts;
  for (const Drawn& d : walker.drawn)
    if (d.text && !walker.HiddenLater(d.box, d.order)) texts.push_back(&d);

  for (const Drawn* t : texts) {
    const std::string path = t->node->Path();
    const std::string what = Quote(t->text->plainText());
    if (!t->cut.empty()) out.push_back({LayoutProblem::Kind::CutText, path, what + " " + t->cut});
    // Text inside a mask may be scrolled partly out of view, so only unclipped text is held to the
    // screen's edges.
    if (!t->underClip && !Contains(screen, t->box, 2))
      out.push_back({LayoutProblem::Kind::TextOffScreen, path, what + " leaves the screen"});
  }

  // Two texts over each other: the later one drawn on the earlier with no plate between them.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Drawn& a = *texts[i];
      const Drawn& b = *texts[j];
      const Rect both = Rect::Intersect(a.box, b.box);
      const float lineA = a.box.height, lineB = b.box.height;
      // Boxes that merely touch are let through: up to 3 pixels of width, or a quarter of the
      // lower box's height, so 10 pixels for boxes 40 and 60 tall.
      if (both.width <= 3 || both.height <= 0.25f * std::min(lineA, lineB)) continue;
      // A shadow or outline: the same words drawn twice on almost the same place.
      if (a.text->plainText() == b.text->plainText() &&
          Area(both) >= 0.7f * std::min(Area(a.box), Area(b.box)))
        continue;
      // A plate drawn between the two, such as a popup's panel, already hides the earlier text
      // here.
      if (walker.Covered(both, a.order, b.order, kCoverAlpha)) continue;
      out.push_back({LayoutProblem::Kind::TextOverlap, b.node->Path(),
                     Quote(b.text->plainText()) + " is drawn over " + Quote(a.text->plainText()) +
                         " of " + a.node->Path()});
    }
  }

  // Controls: tall enough for a finger and on the screen.
  const float scale = app.canvasComponent().scaleFactor();
  std::set<const engine::Node*> seen;
  for (std::size_t i = 0; i < walker.controls.size(); ++i) {
    const engine::Selectable& control = *walker.controls[i];
    const auto& [box, clipped] = walker.controlBoxes[i];
    if (!control.IsInteractable() || Area(box) <= 0) continue;
    // A node with several selectable components is judged once.
    if (!seen.insert(&control.node()).second) continue;
    // A control fully under a later plate is not on view now.
    int order = walker.controlStarts[i];
    // Moves the start past everything the control and its descendants draw, so that its own plates
    // are not taken for something hiding it. The list is in draw order, so the last match is the
    // topmost.
    for (const Drawn& d : walker.drawn)
      if (d.node == &control.node() || d.node->IsChildOf(&control.node())) order = d.order;
    if (walker.HiddenLater(box, order)) continue;
    const std::string path = control.node().Path();
    const Rect full = control.rectTransform().ScreenRect();
    // Screen pixels divided by the canvas scale are reference units, with half a unit allowed for
    // rounding: at scale 0.5, 45 pixels are 90 units and too small, while 48 are 96 and pass.
    if (!clipped && full.height / scale < kMinTouchTarget - 0.5f)
      out.push_back({LayoutProblem::Kind::SmallTarget, path,
                     "is " + Units(full.height / scale) + " units tall"});
    if (!clipped && !Contains(screen, full, 2))
      out.push_back({LayoutProblem::Kind::TargetOffScreen, path, "leaves the screen"});
  }
  return out;
}

std::vector<LayoutProblem> MissingPictureProblems(const std::vector<std::string>& logLines) {
  std::vector<LayoutProblem> out;
  std::set<std::string> names;
  // The folder wording also contains the plain one, so it has to be looked for first; otherwise
  // "folder " would become part of the name.
  const std::string picture = "the picture ", folder = "the picture folder ";
  for (const std::string& line : logLines) {
    // The last match is taken, so a name that contains these words itself stays whole.
    const auto end = line.rfind(" is missing");
    if (end == std::string::npos) continue;
    std::string name;
    if (auto at = line.find(folder); at != std::string::npos)
      name = line.substr(at + folder.size(), end - at - folder.size()) + "/";
    else if (auto at2 = line.find(picture); at2 != std::string::npos)
      name = line.substr(at2 + picture.size(), end - at2 - picture.size());
    // A picture asked for many times is reported once, and lines that carry neither wording are
    // passed over.
    if (name.empty() || !names.insert(name).second) continue;
    // There is no node to name here, so the picture's name takes its place; a folder's ends in a
    // slash.
    out.push_back({LayoutProblem::Kind::Missing, name, "was asked for and is not in the assets"});
  }
  return out;
}

}  // namespace nf
