// SPDX-License-Identifier: GPL-3.0-or-later
// Raycasts and the pointer rules over a small scene on the headless backend.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app.h"
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/dropdown.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"
#include "engine/slider.h"
#include "engine/text.h"
#include "engine/toggle.h"

namespace {

using namespace engine;

// The canvas is 1080 x 1920 reference units on a 540 x 960 screen: half a pixel per unit.
class Input : public ::testing::Test {
 protected:
  Node& Box(Node& parent, const char* name, Rect r) {
    Node& n = parent.AddChild(name);
    n.rectTransform().SetAnchors({0, 0}, {0, 0});
    n.rectTransform().SetPivot({0, 0});
    n.rectTransform().SetAnchoredPosition({r.x, r.y});
    n.rectTransform().SetSizeDelta({r.width, r.height});
    n.AddComponent<Image>();
    return n;
  }
  // Reference units to screen pixels.
  static Vec2 Px(float x, float y) { return {x / 2, y / 2}; }
  App app{AppOptions::Headless(540, 960)};
  Node& canvas = app.canvas();
};

TEST_F(Input, RaycastsTopmostFirstAndRespectsClipsGroupsAndTargets) {
  Box(canvas, "back", {0, 0, 1080, 1920});
  Node& view = Box(canvas, "view", {100, 100, 400, 400});
  view.AddComponent<RectMask>();
  Node& inside = Box(view, "inside", {0, 0, 1000, 1000});  // reaches beyond the mask
  Node& front = Box(canvas, "front", {300, 300, 400, 400});

  auto names = [&](Vec2 p) {
    std::vector<std::string> out;
    for (Node* n : app.events().RaycastAll(p)) out.push_back(n->name());
    return out;
  };
  EXPECT_EQ(names(Px(350, 350)), (std::vector<std::string>{"front", "inside", "view", "back"}));
  // Outside the mask the clipped child cannot be hit.
  EXPECT_EQ(names(Px(800, 800)), (std::vector<std::string>{"back"}));
  // A group that lets raycasts through, a graphic that is no target, an inactive node.
  front.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
  inside.GetComponent<Image>()->SetRaycastTarget(false);
  EXPECT_EQ(names(Px(350, 350)), (std::vector<std::string>{"view", "back"}));
  view.SetActive(false);
  EXPECT_EQ(names(Px(350, 350)), (std::vector<std::string>{"back"}));
  // Rotation: a square turned 45 degrees does not cover its old corner.
  Node& diamond = Box(canvas, "diamond", {500, 1000, 200, 200});
  diamond.rectTransform().SetPivot({0.5f, 0.5f});
  diamond.rectTransform().SetAnchoredPosition({600, 1100});
  diamond.rectTransform().SetLocalRotationZ(45);
  EXPECT_EQ(names(Px(600, 1100)).front(), "diamond");
  EXPECT_EQ(names(Px(505, 1005)).front(), "back");
}

TEST_F(Input, ClickNeedsPressAndReleaseOnTheSameControlAndRespectsInteractable) {
  Node& a = Box(canvas, "a", {0, 0, 400, 200});
  Node& label = a.AddChild("label");  // a label inside lets the button take the press
  label.rectTransform().Stretch();
  label.AddComponent<Text>().SetText("A");
  Node& b = Box(canvas, "b", {500, 0, 400, 200});
  int clicks_a = 0, clicks_b = 0;
  auto& button_a = a.AddComponent<Button>();
  button_a.onClick.AddListener([&] { ++clicks_a; });
  b.AddComponent<Button>().onClick.AddListener([&] { ++clicks_b; });

  app.Tap(Px(100, 100));
  EXPECT_EQ(clicks_a, 1);
  // Pressed on a, released on b: nobody clicks.
  app.PointerDown(Px(100, 100));
  app.PointerMove(Px(600, 100));
  app.PointerUp();
  EXPECT_EQ(clicks_a, 1);
  EXPECT_EQ(clicks_b, 0);
  // Not interactable, directly or through a group.
  button_a.SetInteractable(false);
  app.Tap(Px(100, 100));
  button_a.SetInteractable(true);
  canvas.AddComponent<CanvasGroup>().SetInteractable(false);
  app.Tap(Px(100, 100));
  EXPECT_EQ(clicks_a, 1);
}

TEST_F(Input, DragInAScrollViewCancelsTheButtonUnderIt) {
  Node& view = Box(canvas, "view", {0, 0, 1080, 800});
  auto& scroll = view.AddComponent<ScrollRect>();
  Node& content = view.AddChild("content");
  content.rectTransform().SetAnchors({0, 1}, {1, 1});
  content.rectTransform().SetPivot({0.5f, 1});
  content.rectTransform().SetSizeDelta({0, 2000});
  scroll.SetContent(&content);
  scroll.SetMovementType(ScrollRect::MovementType::Clamped);
  Node& row = Box(content, "row", {0, 0, 1080, 200});
  row.rectTransform().SetAnchors({0, 1}, {0, 1});
  row.rectTransform().SetAnchoredPosition({0, -200});
  int clicks = 0;
  row.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  app.Frame(0.016);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1, 1e-4);  // at the top

  app.PointerDown(Px(500, 700));
  for (int i = 1; i <= 10; ++i) app.PointerMove(Px(500, 700 + 30.f * i));
  app.PointerUp();
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content.rectTransform().anchoredPosition().y, 300, 1);
  EXPECT_LT(scroll.verticalNormalizedPosition(), 1);
  // Clamped: a long drag stops at the end of the content.
  app.PointerDown(Px(500, 100));
  for (int i = 1; i <= 40; ++i) app.PointerMove(Px(500, 100 + 100.f * i));
  app.PointerUp();
  scroll.StopMovement();
  EXPECT_NEAR(content.rectTransform().anchoredPosition().y, 1200, 1);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0, 1e-4);
}

TEST_F(Input, TogglesInAGroupSliderAndDropdownAnswerTaps) {
  auto& group = canvas.AddComponent<ToggleGroup>();
  std::vector<std::pair<int, bool>> changes;
  Toggle* toggles[2];
  for (int i = 0; i < 2; ++i) {
    Node& n = Box(canvas, i == 0 ? "t0" : "t1", {i * 500.f, 0, 400, 200});
    toggles[i] = &n.AddComponent<Toggle>();
    toggles[i]->SetGroup(&group);
    toggles[i]->onValueChanged.AddListener([&, i](bool on) { changes.push_back({i, on}); });
  }
  toggles[0]->SetIsOnWithoutNotify(true);
  app.Tap(Px(600, 100));
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
  app.Tap(Px(600, 100));  // the last one on stays on
  EXPECT_TRUE(toggles[1]->isOn());

  Node& s = Box(canvas, "slider", {0, 400, 1000, 100});
  auto& slider = s.AddComponent<Slider>();
  slider.SetRange(0, 10);
  slider.SetWholeNumbers(true);
  float got = -1;
  slider.onValueChanged.AddListener([&](float v) { got = v; });
  app.Tap(Px(730, 450));
  EXPECT_EQ(slider.value(), 7);
  EXPECT_EQ(got, 7);

  Node& d = Box(canvas, "drop", {0, 1500, 600, 120});
  auto& drop = d.AddComponent<Dropdown>();
  Node& caption = d.AddChild("Label");
  caption.rectTransform().Stretch();
  drop.SetCaptionText(&caption.AddComponent<Text>());
  drop.AddOptions({"РУС", "ENG", "third"});
  int chosen = -1;
  drop.onValueChanged.AddListener([&](int v) { chosen = v; });
  app.Tap(Px(300, 1560));
  ASSERT_TRUE(drop.IsExpanded());
  Node* item = app.scene().FindActiveBySuffix("Dropdown List/Viewport/Content/Item 1");
  ASSERT_NE(item, nullptr);
  app.Tap(item->rectTransform().ScreenRect().center());
  app.Frame(0.016);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(caption.GetComponent<Text>()->text(), "ENG");
  EXPECT_EQ(app.scene().FindActiveBySuffix("Dropdown List"), nullptr);
  // A tap outside an open list closes it without a choice.
  app.Tap(Px(300, 1560));
  app.Tap(Px(1000, 100));
  app.Frame(0.016);
  EXPECT_FALSE(drop.IsExpanded());
  EXPECT_EQ(drop.value(), 1);
}

TEST_F(Input, MaskedInputFieldTakesTypedTextWithinItsLimit) {
  Node& n = Box(canvas, "password", {0, 0, 800, 120});
  auto& field = n.AddComponent<InputField>();
  Node& label = n.AddChild("Text");
  label.rectTransform().Stretch();
  auto& text = label.AddComponent<Text>();
  field.SetTextComponent(&text);
  field.SetContentType(InputField::ContentType::Password);
  field.SetCharacterLimit(5);
  std::string ended;
  field.onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  app.events().TextInput("x");  // not focused yet: ignored
  app.Tap(Px(100, 60));
  ASSERT_TRUE(field.isFocused());
  app.events().TextInput("пароль");  // six letters, five fit
  app.events().Backspace();
  EXPECT_EQ(field.text(), "паро");
  EXPECT_EQ(field.ShownText(), "****");
  app.Tap(Px(1000, 1000));  // a press elsewhere ends editing
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, "паро");
  EXPECT_EQ(text.text(), "****");
}

}  // namespace
