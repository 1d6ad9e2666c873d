// SPDX-License-Identifier: GPL-3.0-or-later
// Rect transforms, the canvas scale and text layout that screens rely on.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/layout_group.h"
#include "engine/text.h"

namespace {

using namespace engine;

// The expected scale in each case is the smaller of width / 1080 and height / 1920, so the tighter
// side decides. At 1920x1080 that is min(1.78, 0.5625) = 0.5625, and the canvas becomes about 3413
// units wide rather than leaving side margins.
TEST(Layout, CanvasKeepsTheReferenceAreaVisibleAtAnyWindowSize) {
  App app(AppOptions::Headless(540, 960));
  Node& bottom_bar = app.canvas().AddChild("bar");
  auto& rt = bottom_bar.rectTransform();
  rt.SetAnchors({0, 0}, {1, 0});
  rt.SetPivot({0.5f, 0});
  // With anchors spanning the full width, the x size is relative to the parent: -100 means canvas
  // width less 100 units. The centred pivot splits that evenly into 50 a side.
  rt.SetSizeDelta({-100, 200});  // 50 units in from each side
  rt.SetAnchoredPosition({0, 20});
  const struct {
    int w, h;
    float scale;
  } cases[] = {{540, 960, 0.5f},
               {1080, 1920, 1},
               {1920, 1080, 0.5625f},
               {300, 2000, 300 / 1080.f},
               {1, 1, 1 / 1920.f}};
  for (const auto& c : cases) {
    app.Resize(c.w, c.h);
    float k = app.canvasComponent().scaleFactor();
    EXPECT_NEAR(k, c.scale, 1e-5) << c.w << "x" << c.h;
    // The canvas covers the whole window in pixels whatever the scale, so the bar is measured from
    // the window's own edges.
    Rect canvas = app.canvas().rectTransform().ScreenRect();
    EXPECT_NEAR(canvas.width, c.w, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(canvas.height, c.h, 0.01) << c.w << "x" << c.h;
    Rect bar = rt.ScreenRect();
    EXPECT_NEAR(bar.x, 50 * k, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bar.width, c.w - 100 * k, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bar.y, 20 * k, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(bar.height, 200 * k, 0.01) << c.w << "x" << c.h;
  }
}

// The parents differ in rotation and scale, so an equal world place needs different local values.
// The position is captured by value before the move because the item's own transform changes with
// it.
TEST(Layout, WorldPositionSurvivesAMoveToAnotherParent) {
  App app(AppOptions::Headless(540, 960));
  Node& a = app.canvas().AddChild("a");
  a.rectTransform().SetAnchoredPosition({200, 300});
  a.rectTransform().SetLocalScale({2, 2, 1});
  a.rectTransform().SetLocalRotationZ(30);
  Node& b = app.canvas().AddChild("b");
  b.rectTransform().SetAnchoredPosition({-100, -50});
  Node& item = a.AddChild("item");
  item.rectTransform().SetAnchoredPosition({10, 20});
  Vec3 before = item.rectTransform().position();
  Vec3 scale_before = item.rectTransform().lossyScale();
  item.SetParent(&b, true);
  EXPECT_EQ(item.parent(), &b);
  Vec3 after = item.rectTransform().position();
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  // The factor 2 came from a; under the unscaled b the item has to carry it in its own local
  // scale.
  EXPECT_NEAR(item.rectTransform().lossyScale().x, scale_before.x, 1e-5);
  // Without keeping the world place, the local placement stays.
  item.SetParent(&a, false);
  // The item still holds the offset it had under b, now read against a. In x, 10 and 20 scaled by
  // 2 and turned 30 degrees give about -2.7, so a's 200 makes 197.3, and b's -100 makes the offset
  // about 297.3.
  EXPECT_NEAR(item.rectTransform().anchoredPosition().x,
              b.rectTransform().InverseTransformPoint(before.xy()).x, 1e-3);
}

TEST(Layout, OffsetsAndSizeWithAnchors) {
  App app(AppOptions::Headless(540, 960));
  Node& panel = app.canvas().AddChild("panel");
  panel.rectTransform().SetSizeDelta({1000, 600});
  Node& child = panel.AddChild("child");
  auto& rt = child.rectTransform();
  // The offsets are signed distances from the parent's lower left and upper right corners: 1000 -
  // 10 - 30 = 960 and 600 - 20 - 40 = 540.
  rt.Stretch({10, 20}, {-30, -40});
  EXPECT_EQ(rt.rect().size(), Vec2(960, 540));
  EXPECT_EQ(rt.offsetMin(), Vec2(10, 20));
  EXPECT_EQ(rt.offsetMax(), Vec2(-30, -40));
  // Axis 1 is the vertical one.
  rt.SetSizeWithCurrentAnchors(1, 100);
  EXPECT_FLOAT_EQ(rt.rect().height, 100);
}

TEST(TextLayout, WrapsShrinksAndReadsColourTags) {
  // Everything below measures real glyphs, so the test stops here if no font loads.
  ASSERT_TRUE(Fonts::Init());
  App app(AppOptions::Headless(540, 960));
  Node& n = app.canvas().AddChild("label");
  n.rectTransform().SetSizeDelta({400, 100});
  auto& text = n.AddComponent<Text>();
  text.SetFontSize(40);
  text.SetText("Включить масштабирование поля по экрану?");
  float one_line = Fonts::LineHeight(40, false);
  EXPECT_GT(text.preferredHeight(), 2 * one_line);  // wrapped at 400 units
  // Preferred width is that of the unwrapped text, so it may exceed the 400 units of the box.
  EXPECT_GT(text.preferredWidth(), 400);
  text.SetBestFit(true, 10, 40);
  int fitted = text.shownFontSize();
  EXPECT_LT(fitted, 40);
  EXPECT_GE(fitted, 10);
  // Laying the text out again at the chosen size and the box's width checks the fit independently;
  // half a unit over the height of 100 is tolerated.
  TextLayout l = LayoutText(text.text(), true, fitted, false, 400, 1);
  EXPECT_LE(l.height, 100.5f);

  // In a box narrower than a word at the largest size but tall enough for its letters on two
  // lines, shrink-to-fit keeps the word whole rather than break it; words that each fit take a
  // line of their own at a size larger than one line of them all would allow.
  n.rectTransform().SetSizeDelta({100, 156});
  text.SetBestFit(true, 14, 40);
  text.SetText("ПОБЕДА");
  fitted = text.shownFontSize();
  EXPECT_EQ(LayoutText(text.text(), true, fitted, false, 100, 1).lines.size(), 1u) << fitted;
  text.SetText("This is me");
  fitted = text.shownFontSize();
  EXPECT_GT(LayoutText(text.text(), true, fitted, false, 100, 1).lines.size(), 1u);
  // Width grows roughly in proportion to size, so 40 * 100 / measured width is the largest size at
  // which the whole phrase fits on one line. Wrapping has to beat it.
  EXPECT_GT(fitted, static_cast<int>(40 * 100 / Fonts::Measure("This is me", 40, false)));

  auto chars = ParseRichText("ab<color=#77777700>cd</color>e<b>", true);
  // Five letters, a to e, plus the three characters of the unclosed b tag make eight; the colour
  // tags themselves add none.
  ASSERT_EQ(chars.size(), 8u);  // an unknown tag is shown as it stands
  EXPECT_FALSE(chars[1].tinted);
  EXPECT_TRUE(chars[2].tinted);
  EXPECT_EQ(chars[3].color.a, 0.f);
  EXPECT_FALSE(chars[4].tinted);
  EXPECT_EQ(StripTags("<color=#FF0000>Да</color>"), "Да");
  // Lengths count letters, not bytes: the two Cyrillic letters take two bytes each in UTF-8.
  EXPECT_EQ(Utf8Length("Да!"), 3u);
  EXPECT_EQ(Utf8Prefix("Привет", 3), "При");
}

}  // namespace

namespace {

using namespace engine;

TEST(LayoutGroups, StackChildrenAndFitTheContent) {
  App app(AppOptions::Headless(540, 960));
  Node& list = app.canvas().AddChild("list");
  list.rectTransform().SetAnchors({0, 1}, {0, 1});
  // The pivot at the top left keeps the top edge in place while the fitter changes the height, so
  // the list grows downwards.
  list.rectTransform().SetPivot({0, 1});
  list.rectTransform().SetSizeDelta({600, 10});
  auto& group = list.AddComponent<VerticalLayoutGroup>();
  // Left, right, top, bottom: the sides leave 600 - 20 = 580 units for a row, and the uneven 20
  // and 30 would expose a swap of top and bottom.
  group.padding = {10, 10, 20, 30};
  group.spacing = 5;
  group.childControlWidth = true;
  group.childForceExpandWidth = true;
  auto& fitter = list.AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::Fit::PreferredSize;
  const float heights[] = {100, 200, 50};
  std::vector<Node*> rows;
  for (float h : heights) {
    Node& row = list.AddChild("row");
    row.rectTransform().SetSizeDelta({50, h});
    rows.push_back(&row);
  }
  Node& hidden = list.AddChild("hidden");  // inactive children take no room
  hidden.rectTransform().SetSizeDelta({50, 1000});
  hidden.SetActive(false);
  // No frame is run in this test, so the layout has to be forced before sizes are read.
  LayoutRebuilder::ForceRebuild(list);

  // The sum is 410; counting the hidden child would add its 1000 and one more gap.
  EXPECT_FLOAT_EQ(list.rectTransform().rect().height, 20 + 100 + 5 + 200 + 5 + 50 + 30);
  float top = list.rectTransform().ScreenRect().y + list.rectTransform().ScreenRect().height;
  float k = app.canvasComponent().scaleFactor();
  // Screen y grows upwards, so a row's top is y + height and each next row lies lower. The tops
  // fall 20, 125 and 330 units below the list's top.
  float expect_top = top - 20 * k;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Rect r = rows[i]->rectTransform().ScreenRect();
    EXPECT_NEAR(r.y + r.height, expect_top, 1e-3) << "row " << i;
    EXPECT_NEAR(r.width, 580 * k, 1e-3) << "row " << i;  // expanded across, inside the padding
    expect_top -= (heights[i] + 5) * k;
  }
}

// A failed attempt must return false with a message and leave the font state usable, since the
// normal start-up runs right after it.
TEST(Fonts, NoUsableFontIsReportedNotCrashed) {
  std::string error;
  EXPECT_FALSE(Fonts::TryFiles("/nonexistent/font.ttf", "/nonexistent/bold.ttf", &error));
  EXPECT_NE(error.find("no usable font"), std::string::npos) << error;
  EXPECT_TRUE(Fonts::Init(&error)) << error;  // the real font is still found afterwards
}

}  // namespace
