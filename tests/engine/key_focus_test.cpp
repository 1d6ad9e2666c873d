// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus over a small scene: reading order, a dialog that keeps the focus to itself,
// Enter as a click, Escape as the way back, and a text field that keeps its keys.
#include "engine/key_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"

namespace {

using namespace engine;

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app.Init(), App::InitResult::Ok);
    // Two rows of buttons: b (top left), c (top right), a (bottom).
    AddButton(app.canvas(), "a", {0, -300});
    AddButton(app.canvas(), "c", {250, 300});
    AddButton(app.canvas(), "b", {-250, 300});
    focus = &MakeKeyFocus(app.canvas());
    focus->backNames = {"button_cancel"};
    app.Step(1.0 / 60);
  }
  Node& AddButton(Node& parent, const std::string& name, Vec2 at) {
    Node& n = parent.AddChild(name);
    n.rectTransform().SetSizeDelta({300, 150});
    n.rectTransform().SetAnchoredPosition(at);
    n.AddComponent<Image>();
    n.AddComponent<Button>().onClick.AddListener([this, name] { clicks.push_back(name); });
    return n;
  }
  std::string Focused() const { return focus->focused() ? focus->focused()->name() : "-"; }
  void Key(const std::string& k, bool shift = false) {
    app.Key(k, shift);
    app.Step(1.0 / 60);
  }
  App app{AppOptions::Headless(540, 960)};
  KeyFocus* focus = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(Focus, TabWalksTheControlsInReadingOrderAndEnterClicks) {
  // Enter before any focus only shows the frame: nothing unseen is pressed.
  Key("Return");
  EXPECT_EQ(Focused(), "b");
  EXPECT_TRUE(clicks.empty());
  app.Tap({1, 1});  // a click anywhere takes the frame away again
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Key("Tab");
    seen.push_back(Focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "a", "b"}));
  Key("Tab", true);
  EXPECT_EQ(Focused(), "a");
  Key("Up");
  EXPECT_EQ(Focused(), "c");
  Key("Return");
  EXPECT_EQ(clicks, (std::vector<std::string>{"c"}));
  // A click of the mouse hides the frame; the next key brings it back.
  app.Tap(app.canvas().children().front()->rectTransform().ScreenRect().center());
  EXPECT_EQ(Focused(), "-");
}

TEST_F(Focus, ADialogKeepsTheFocusAndEscapeCancelsIt) {
  // A full-screen dim layer with two buttons over the three.
  Node& dim = app.canvas().AddChild("dialog");
  dim.rectTransform().SetAnchors({0, 0}, {1, 1});
  dim.rectTransform().Stretch();
  dim.AddComponent<Image>().SetColor({0, 0, 0, 0.5f});
  AddButton(dim, "button_ok", {-200, 0});
  Node& cancel = AddButton(dim, "button_cancel", {200, 0});
  cancel.GetComponent<Button>()->onClick.AddListener([&dim] { dim.SetActive(false); });
  app.Step(1.0 / 60);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    Key("Tab");
    seen.push_back(Focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"button_ok", "button_cancel", "button_ok"}));
  Key("Escape");
  EXPECT_EQ(clicks, (std::vector<std::string>{"button_cancel"}));
  EXPECT_FALSE(dim.activeSelf());
  Key("Tab");
  EXPECT_EQ(Focused(), "b") << "the controls under the dialog are back";
}

TEST_F(Focus, AnEditedFieldKeepsItsKeysUntilTabOrEscape) {
  Node& n = app.canvas().AddChild("name");
  n.rectTransform().SetSizeDelta({400, 120});
  n.AddComponent<Image>();
  n.AddComponent<InputField>();
  app.Step(1.0 / 60);
  app.Tap(n.rectTransform().ScreenRect().center());
  ASSERT_EQ(app.events().selected(), &n);
  Key("Space");
  Key("Return");
  EXPECT_TRUE(clicks.empty()) << "Space and Enter belong to the field";
  Key("Escape");
  EXPECT_EQ(app.events().selected(), nullptr);
}

// A list taller than its view: Tab walks on into the rows scrolled away and brings each into sight.
TEST_F(Focus, TabScrollsAListToTheControlsOutOfSight) {
  Node& view = app.canvas().AddChild("list");
  view.rectTransform().SetSizeDelta({400, 300});
  view.rectTransform().SetAnchoredPosition({0, -700});
  view.AddComponent<Image>();
  auto& scroll = view.AddComponent<ScrollRect>();
  // As the settings list is made: the frame's picture on the scroll view, a bare viewport inside.
  Node& port = view.AddChild("viewport");
  port.rectTransform().SetAnchors({0, 0}, {1, 1});
  port.rectTransform().Stretch();
  Node& content = port.AddChild("content");
  content.rectTransform().SetAnchors({0, 1}, {1, 1});
  content.rectTransform().SetPivot({0.5f, 1});
  content.rectTransform().SetSizeDelta({0, 1000});
  scroll.SetContent(&content);
  scroll.SetViewport(&port);
  for (int i = 0; i < 6; ++i) {
    Node& row = AddButton(content, "row" + std::to_string(i), {0, 0});
    row.rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
    row.rectTransform().SetSizeDelta({300, 100});  // gaps between rows: the frame shows there
    row.rectTransform().SetAnchoredPosition({0, -80 - 160.0f * i});
  }
  app.Step(1.0 / 60);
  std::vector<std::string> seen;
  for (int i = 0; i < 9; ++i) {
    Key("Tab");
    seen.push_back(Focused());
    if (Focused().starts_with("row")) {
      EXPECT_TRUE(app.events().Reachable(*focus->focused())) << Focused() << " is in sight";
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "c", "a", "row0", "row1", "row2", "row3", "row4",
                                            "row5"}));
  Key("Return");
  EXPECT_EQ(clicks, (std::vector<std::string>{"row5"}));
}

}  // namespace
