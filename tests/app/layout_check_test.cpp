// SPDX-License-Identifier: GPL-3.0-or-later
// The layout check on small scenes made for the purpose: each fault it must find, and the look-
// alikes it must leave alone (a label on a plate drawn over another label, a shadow, a label
// hidden under a later panel, a list scrolled past its view, a dimmed control).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/layout_check.h"
#include "engine/app.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf::testing {
namespace {

class LayoutCheck : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(app.Init(), engine::App::InitResult::Ok); }

  // A node at a place of the 1080 x 1920 canvas (its lower-left corner and size).
  engine::Node& Place(engine::Node& parent, const std::string& name, float x, float y, float w,
                      float h) {
    engine::Node& n = parent.AddChild(name);
    n.rectTransform().SetAnchors({0, 0}, {0, 0});
    n.rectTransform().SetPivot({0, 0});
    n.rectTransform().SetAnchoredPosition({x, y});
    n.rectTransform().SetSizeDelta({w, h});
    return n;
  }
  engine::Text& Label(engine::Node& parent, const std::string& name, const std::string& text,
                      float x, float y, float w, float h, int size = 40) {
    auto& label = Place(parent, name, x, y, w, h).AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    return label;
  }
  engine::Image& Plate(engine::Node& parent, const std::string& name, float x, float y, float w,
                       float h, engine::Color color = engine::Color::White()) {
    auto& image = Place(parent, name, x, y, w, h).AddComponent<engine::Image>();
    image.SetColor(color);
    return image;
  }

  std::vector<std::string> Problems() {
    app.Step(0.05);
    std::vector<std::string> out;
    for (const auto& p : CheckLayout(app)) out.push_back(Describe(p));
    return out;
  }
  static bool Has(const std::vector<std::string>& problems, const std::string& part) {
    for (const auto& p : problems)
      if (p.find(part) != std::string::npos) return true;
    return false;
  }

  engine::App app{engine::AppOptions::Headless(1080, 1920)};
};

TEST_F(LayoutCheck, FindsCutTextOverlapsSmallControlsAndControlsOffScreen) {
  engine::Node& canvas = app.canvas();
  Plate(canvas, "background", 0, 0, 1080, 1920);
  // Three lines of text in a box for one.
  Label(canvas, "cut", "one two three four five six seven", 40, 1700, 300, 50);
  // A word longer than its box, so the wrap breaks it.
  Label(canvas, "broken", "Shipbuilding", 40, 1500, 150, 150);
  // Two labels on the same spot.
  Label(canvas, "first", "Captain", 40, 1300, 400, 60);
  Label(canvas, "second", "Admiral", 60, 1300, 400, 60);
  // A button 60 units tall, and one hanging off the right edge.
  Place(canvas, "button_small", 40, 1000, 400, 60).AddComponent<engine::Button>();
  Place(canvas, "button_out", 900, 800, 400, 120).AddComponent<engine::Button>();

  const auto problems = Problems();
  EXPECT_TRUE(Has(problems, "cut text: Canvas/cut: \"one two three"));
  EXPECT_TRUE(Has(problems, "breaks the word \"Shipbuilding\""));
  EXPECT_TRUE(Has(problems, "overlap: Canvas/second: \"Admiral\" is drawn over \"Captain\""));
  EXPECT_TRUE(Has(problems, "small target: Canvas/button_small: is 60 units tall"));
  EXPECT_TRUE(Has(problems, "control off screen: Canvas/button_out"));
  EXPECT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
}

TEST_F(LayoutCheck, LeavesLayeredShadowedHiddenScrolledAndDimmedThingsAlone) {
  engine::Node& canvas = app.canvas();
  Plate(canvas, "background", 0, 0, 1080, 1920);
  // A label under a dialog: the dialog's plate lies between the two labels.
  Label(canvas, "under", "Settings", 40, 1300, 400, 60);
  Plate(canvas, "dialog", 20, 1200, 600, 300);
  Label(canvas, "over", "Leave the match?", 40, 1300, 500, 60);
  // A shadow: the same words twice, a few units apart.
  Label(canvas, "shadow", "Nine Fleets", 43, 1603, 500, 80, 60);
  Label(canvas, "title", "Nine Fleets", 40, 1600, 500, 80, 60);
  // A cut label and a small button fully hidden under a later opaque panel.
  Label(canvas, "hidden", "one two three four five six seven", 40, 900, 300, 50);
  Place(canvas, "button_hidden", 40, 800, 300, 50).AddComponent<engine::Button>();
  Plate(canvas, "panel", 0, 700, 1080, 400);
  // A dimmed, switched-off small control.
  auto& off = Place(canvas, "button_off", 40, 400, 300, 50).AddComponent<engine::Button>();
  off.SetInteractable(false);
  // A list whose row is scrolled half out of its view.
  engine::Node& view = Place(canvas, "view", 0, 100, 1080, 200);
  view.AddComponent<engine::RectMask>();
  Place(view, "row", 40, 150, 300, 120).AddComponent<engine::Button>();

  const auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(LayoutCheck, FindsFaintLabelsFromThePixelsUnderThem) {
  engine::Node& canvas = app.canvas();
  Plate(canvas, "background", 0, 0, 1080, 1920, engine::Color::Bytes(240, 236, 224));
  Label(canvas, "faint", "Shop", 40, 1600, 400, 80, 60).SetColor(engine::Color::White());
  Label(canvas, "clear", "Settings", 40, 1400, 400, 80, 60)
      .SetColor(engine::Color::Bytes(20, 40, 70));
  // A label under a popup is judged by nobody: the pixels are the popup's.
  Label(canvas, "covered", "Friends", 40, 1200, 400, 80, 60).SetColor(engine::Color::White());
  Plate(canvas, "popup", 30, 1190, 500, 100, engine::Color::Bytes(250, 250, 250));
  app.Step(0.05);
  const auto file = (std::filesystem::temp_directory_path() / "nf_layout_check_faint.png").string();
  ASSERT_TRUE(app.Screenshot(file));
  std::vector<std::string> problems;
  for (const auto& p : CheckContrast(app, file)) problems.push_back(Describe(p));
  std::filesystem::remove(file);
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_TRUE(Has(problems, "low contrast: Canvas/faint: \"Shop\""));
}

TEST(MissingPictures, EachNameOnceFromTheEngineLog) {
  const auto problems = MissingPictureProblems(
      {"engine: the picture battle/sun is missing", "first frame drawn",
       "engine: the picture battle/sun is missing", "engine: the picture folder Ships is missing"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].node, "battle/sun");
  EXPECT_EQ(problems[1].node, "Ships/");
}

}  // namespace
}  // namespace nf::testing
