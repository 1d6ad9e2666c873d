// SPDX-License-Identifier: GPL-3.0-or-later
// The small widgets and panel helpers: long names, the picture selector, the field-size buttons,
// the blocker, the spinner, shadows, panels and their wiring, the localizers.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/button.h"
#include "engine/dropdown.h"
#include "engine/image.h"
#include "engine/slider.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "text/localization.h"
#include "toolkit/audio_controller.h"
#include "toolkit/awaiting.h"
#include "toolkit/block_bg.h"
#include "toolkit/container_button_select_field.h"
#include "toolkit/content_start_position.h"
#include "toolkit/gui_button.h"
#include "toolkit/localization_controller.h"
#include "toolkit/long_name.h"
#include "toolkit/mono_panel.h"
#include "toolkit/selected_scroll.h"
#include "toolkit/shadow_bg.h"
#include "toolkit/toolkit_fixture.h"

namespace nf {
namespace {

using engine::Vec2;

// Drives the toolkit's widgets on a headless canvas through taps, activation changes and steps of
// virtual time, then checks the resulting nodes, sizes and texts. The fixtures here build on this
// one, which puts the shared language index back to 0 before the base fixture resets the core
// controllers. Widgets that act when enabled are added to an inactive node, configured, and only
// then activated, so that they see their final settings. Steps matter as well: some effects are
// checked right after the call, others only once layout, animation or destruction has had time to
// run.
class Widgets : public testing::ToolkitFixture {
 protected:
  void TearDown() override {
    Localization::selectlang = 0;
    ToolkitFixture::TearDown();
  }
  static int CountNamed(const engine::Node& parent, const std::string& name) {
    int n = 0;
    for (auto& c : parent.children()) n += (c->name() == name && !c->IsDestroying()) ? 1 : 0;
    return n;
  }
};

// ---- LongName ----

class LongNames : public Widgets {
 protected:
  // Two labels are too long for the 220 wide frame and one fits, which gives both kinds of name.
  // They stand apart so that a tap on the centre of one does not land on another, and the step
  // lets the layout settle before the first tap.
  void SetUp() override {
    Widgets::SetUp();
    a = &MakeLongName(canvas(), "name_a", {220, 60});
    b = &MakeLongName(canvas(), "name_b", {220, 60});
    shortName = &MakeLongName(canvas(), "name_short", {220, 60});
    a->rectTransform().SetAnchoredPosition({-200, 0});
    b->rectTransform().SetAnchoredPosition({200, 0});
    shortName->rectTransform().SetAnchoredPosition({0, -300});
    a->SetLabel("Адмирал Флота Нахимов");
    b->SetLabel("Captain Long John Silver");
    shortName->SetLabel("Ян");
    Step(0.05);
  }
  // Reads the width of the frame, not of the node, because the frame is the part that grows when a
  // name expands.
  float FrameWidth(const LongName& n) const { return n.framelong->rectTransform().size().x; }
  LongName *a = nullptr, *b = nullptr, *shortName = nullptr;
};

TEST_F(LongNames, AtMostOneNameIsExpandedAndATapOnItCollapsesIt) {
  EXPECT_EQ(a->node().tag(), "LONGNAME");
  EXPECT_FALSE(a->islong);
  EXPECT_FLOAT_EQ(FrameWidth(*a), 220);
  Tap(a->node());
  EXPECT_TRUE(a->islong);
  EXPECT_FLOAT_EQ(FrameWidth(*a), a->label->preferredWidth() + a->padding);
  // Tapping b does two things at once: it expands b and collapses a, with no step in between.
  Tap(b->node());
  EXPECT_FALSE(a->islong);
  EXPECT_FLOAT_EQ(FrameWidth(*a), 220);
  EXPECT_TRUE(b->islong);
  Tap(b->node());
  EXPECT_FALSE(b->islong);
  // A name that fits never expands.
  Tap(shortName->node());
  EXPECT_FALSE(shortName->islong);
  EXPECT_FLOAT_EQ(FrameWidth(*shortName), 220);
}

TEST_F(LongNames, AnExpandedNameKeepsItsFrameOnScreenAndCollapsesOffScreen) {
  // The canvas is 1080 wide, so its left edge is at -540 and the centre of the name lies 115
  // inside it. Half of 220 is 110, which leaves 5 units to spare: a frame growing evenly about its
  // centre would soon leave the screen.
  a->rectTransform().SetAnchoredPosition({-540 + 115, 0});  // flush with the left edge
  Step(0.05);
  Tap(a->node());
  ASSERT_TRUE(a->islong);
  // Gives the frame time to reach its place before its left edge is compared with that of the
  // screen.
  Step(0.3);
  EXPECT_NEAR(a->framelong->rectTransform().ScreenRect().x, 0, 0.5f);
  // At -900 the centre is 360 units beyond the left edge at -540. The collapse is seen after a
  // step, while disabling a name below collapses it at once.
  a->rectTransform().SetAnchoredPosition({-900, 0});  // its centre left the screen
  Step(0.05);
  EXPECT_FALSE(a->islong);
  Tap(b->node());
  ASSERT_TRUE(b->islong);
  b->node().SetActive(false);
  EXPECT_FALSE(b->islong) << "disabled names collapse";
}

// ---- SelectedScroll ----

class Selector : public Widgets {
 protected:
  // Items of 200 with spacing and margins of 20: four fit a view 900 wide.
  SelectedScroll& Make(int items) {
    // The width fits four items exactly: 4 * 200 + 3 * 20 between them + 2 * 20 at the ends = 900.
    auto& s = MakeSelectedScroll(canvas(), "selector", {900, 240});
    std::vector<SelectedScroll::OptionData> options;
    // Only the first option has a text, so both forms of item name appear: with the text after a
    // colon, and with the index alone.
    for (int i = 0; i < items; ++i) options.push_back({i == 0 ? "flag" : "", nullptr});
    s.AddOptions(options);
    s.onSelected.AddListener([this](int i) { selected.push_back(i); });
    return s;
  }
  static float ContentX(const SelectedScroll& s) {
    return s.Scroll->content()->rectTransform().anchoredPosition().x;
  }
  std::vector<int> selected;
};

TEST_F(Selector, BuildsOneToggleItemPerPictureInAStrip) {
  auto& s = Make(6);
  ASSERT_EQ(s.ScrollItemsList.size(), 6u);
  EXPECT_EQ(s.ScrollItemsList[0]->node().name(), "Item 0: flag");
  EXPECT_EQ(s.ScrollItemsList[3]->node().name(), "Item 3");
  // Six items have five gaps: 100 of spacing, 40 of margins and 1200 of items make a strip 1340
  // wide.
  EXPECT_FLOAT_EQ(s.Scroll->content()->rectTransform().size().x, 20 * 5 + 40 + 6 * 200);
  s.ClearOptions();
  Step(0.02);
  EXPECT_TRUE(s.ScrollItemsList.empty());
  EXPECT_EQ(s.Scroll->content()->rectTransform().sizeDelta(), Vec2(0, 0));
}

TEST_F(Selector, CentresTheChosenPictureAsFarAsTheStripAllows) {
  auto& s = Make(6);
  Step(0.05);
  const struct {
    int index;
    float x;
  } cases[] = {{2, 450 - 460 - 100}, {4, -(1340 - 900)}, {0, 0}, {9, 0}};
  for (const auto& c : cases) {
    s.SelecterOnWithoutNotify(c.index);
    // The strip takes time to move, so its position is read only after it has arrived.
    Step(0.3);
    EXPECT_FLOAT_EQ(ContentX(s), c.x) << "index " << c.index;
    for (auto& item : s.ScrollItemsList)
      EXPECT_EQ(item->toggle->isOn(), item->index == c.index) << "index " << c.index;
  }
  EXPECT_TRUE(selected.empty()) << "without notifying";
}

TEST_F(Selector, ANarrowStripNeverMovesAndATapSelects) {
  auto& s = Make(3);
  Step(0.05);
  s.SelecterOnWithoutNotify(2);
  Step(0.3);
  // Three items take 3 * 200 + 2 * 20 + 40 = 680, less than the 900 of the view, so there is
  // nothing to scroll even for the last one.
  EXPECT_FLOAT_EQ(ContentX(s), 0);
  Tap(s.ScrollItemsList[1]->node());
  // The list holds just the tapped index: the earlier selection of 2 through
  // SelecterOnWithoutNotify added nothing to it.
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(s.selectvalue, 1);
  EXPECT_TRUE(s.ScrollItemsList[1]->toggle->isOn());
  EXPECT_FALSE(s.ScrollItemsList[2]->toggle->isOn());
}

TEST_F(Selector, AnInactiveSelectorPutsTheStripInPlaceAtOnce) {
  auto& s = Make(6);
  Step(0.05);
  s.node().SetActive(false);
  s.SelecterOnWithoutNotify(2);
  // The same target as for index 2 on an active selector, but reached with no step after the call.
  EXPECT_FLOAT_EQ(ContentX(s), -110);
}

// ---- ContainerButtonSelectField ----

TEST_F(Widgets, FieldSizeButtonsShowTheAvailableSizesAndMarkTheChosenOne) {
  auto& shipped = MakeContainerButtonSelectField(canvas());
  ASSERT_EQ(shipped.ButFieldList.size(), 1u);
  EXPECT_EQ(shipped.ButFieldList[0]->GetComponent<GUIButton>()->label->text(), "10x10");
  // The first argument holds one count for each size and the second the current choice; the result
  // is the choice after sizes with a count of zero are ruled out.
  EXPECT_EQ(shipped.ShowSelectionsButtons({3}, 0), 0);
  EXPECT_TRUE(shipped.ButFieldList[0]->node().activeSelf());
  EXPECT_FALSE(shipped.ButFieldList[0]->interactable()) << "the selected one";
  EXPECT_EQ(shipped.ShowSelectionsButtons({0}, 0), 0);
  EXPECT_FALSE(shipped.ButFieldList[0]->node().activeSelf());

  // Three sizes, to see the choice among several.
  auto& c = MakeContainerButtonSelectField(canvas());
  c.BuildButtons([](engine::Node& p) -> engine::Node& {
    return MakeGUIButton(p, "b", {200, 96}, "").node();
  });
  // The extra buttons are added to the list by hand, so that indexes 0 to 2 exist for the rows
  // below.
  for (int i = 0; i < 2; ++i) {
    auto& n = MakeGUIButton(c.node(), "extra", {200, 96}, "");
    c.ButFieldList.emplace_back(n.button);
  }
  const struct {
    std::vector<int> content;
    int current, result, selected;
    bool active;
  } cases[] = {
      {{1, 0, 2}, 0, 0, 0, true},  {{1, 0, 2}, 1, 2, 2, true},  {{1, 5, 2}, 1, 1, 1, true},
      {{0, 0, 0}, 1, 0, -1, true}, {{1, 0, 2}, 2, 2, 2, false},
  };
  for (const auto& k : cases) {
    c.isactive = k.active;
    const int got = c.ShowSelectionsButtons(k.content, k.current);
    EXPECT_EQ(got, k.result) << "current " << k.current;
    for (int i = 0; i < 3; ++i) {
      auto& b = *c.ButFieldList[i];
      EXPECT_EQ(b.node().activeSelf(), k.active && k.content[i] > 0) << "button " << i;
      if (k.selected >= 0) {
        EXPECT_EQ(b.interactable(), i != k.selected) << "button " << i;
      }
    }
  }
  c.HideButtons();
  for (auto& b : c.ButFieldList) EXPECT_FALSE(b->node().activeSelf());
}

// ---- BlockBG, Awaiting, ShadowBG, panels ----

TEST_F(Widgets, BlockerLiesDirectlyBehindItsPanelAndStaysSingle) {
  engine::Node& before = canvas().AddChild("before");
  engine::Node& panel = canvas().AddChild("panel");
  panel.SetActive(false);
  panel.rectTransform().SetSizeDelta({400, 300});
  panel.AddComponent<engine::Image>();
  auto& block = panel.AddComponent<BlockBG>();
  block.color = {0, 0, 0, 0.5f};
  // Showing, hiding and showing again without a step checks that the blocker of the first showing
  // does not remain beside that of the second.
  panel.SetActive(true);
  panel.SetActive(false);
  panel.SetActive(true);
  Step(0.05);
  EXPECT_EQ(CountNamed(canvas(), "prefBlockBG"), 1);
  ASSERT_TRUE(block.pl);
  // The order among the siblings must be before, blocker, panel: the blocker covers what was there
  // earlier and leaves the panel on top.
  EXPECT_EQ(block.pl->GetSiblingIndex(), panel.GetSiblingIndex() - 1);
  EXPECT_EQ(before.GetSiblingIndex(), block.pl->GetSiblingIndex() - 1);
  EXPECT_EQ(block.pl->rectTransform().ScreenRect(), canvas().rectTransform().ScreenRect());
  // The alpha is compared only after this wait, when the blocker must have reached the colour set
  // on the component.
  Step(0.3);
  EXPECT_FLOAT_EQ(block.pl->GetComponent<engine::Image>()->color().a, 0.5f);
  // Not closing with its object: a tap outside does nothing.
  app.Tap({10, 10});
  EXPECT_TRUE(panel.activeSelf());
  panel.SetActive(false);
  Step(0.05);
  EXPECT_EQ(CountNamed(canvas(), "prefBlockBG"), 0);
}

TEST_F(Widgets, BlockerThatClosesWithItsObjectPlaysTheButtonSound) {
  engine::Node& sound = canvas().AddChild("AudioController");
  sound.AddComponent<AudioController>();
  engine::Node& panel = canvas().AddChild("panel");
  panel.SetActive(false);
  panel.rectTransform().SetSizeDelta({400, 300});
  panel.AddComponent<engine::Image>();
  panel.AddComponent<BlockBG>().closeWithObject = true;
  panel.SetActive(true);
  Step(0.05);
  // The point lies in a corner of the screen, outside the 400 by 300 panel, so the tap reaches the
  // blocker.
  app.Tap({10, 10});
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(engine::AudioDevice::LastClip(AudioController::audioeffect),
            AudioController::Instance()->button);
  Step(0.05);
  EXPECT_EQ(CountNamed(canvas(), "prefBlockBG"), 0);
}

TEST_F(Widgets, SpinnerTurnsClockwiseOnceASecond) {
  engine::Node& spin = MakeAwaiting(canvas(), {0, 0}, 80);
  Step(0.25);
  // A full turn a second clockwise is -360 degrees a second: -90 after 0.25 s and -270 after 0.75
  // s. After the whole second fmod lets the angle read either -360 or 0.
  EXPECT_NEAR(spin.rectTransform().localRotationZ(), -90, 0.01f);
  Step(0.5);
  EXPECT_NEAR(spin.rectTransform().localRotationZ(), -270, 0.01f);
  Step(0.25);
  EXPECT_NEAR(std::fmod(spin.rectTransform().localRotationZ(), 360.f), 0, 0.01f);
}

TEST_F(Widgets, ShadowLiesBehindItsPanelWithItsShape) {
  engine::Node& panel = canvas().AddChild("panel");
  panel.SetActive(false);
  auto& rt = panel.rectTransform();
  // Uneven anchors, a corner pivot and an offset make each part of the layout count: a shadow that
  // missed one of them would cover a different rectangle on screen.
  rt.SetAnchors({0.2f, 0.3f}, {0.4f, 0.5f});
  rt.SetPivot({0, 1});
  rt.SetSizeDelta({20, 30});
  rt.SetAnchoredPosition({5, 6});
  auto& shadow = panel.AddComponent<ShadowBG>();
  panel.SetActive(true);
  ASSERT_TRUE(shadow.pl);
  EXPECT_EQ(shadow.pl->parent(), &canvas());
  EXPECT_EQ(shadow.pl->GetSiblingIndex(), panel.GetSiblingIndex() - 1);
  EXPECT_EQ(shadow.pl->rectTransform().ScreenRect(), rt.ScreenRect());
  // A handle of its own tells whether the node itself is gone, whatever the component does with
  // its field when it is disabled.
  engine::Handle<engine::Node> pl = shadow.pl;
  panel.SetActive(false);
  Step(0.02);
  EXPECT_FALSE(pl);
}

class SamplePanel : public MonoPanel {
 public:
  int starts = 0;
  void PanelStart() override {
    // The base runs first, so the override adds a count without replacing the set-up that it
    // inherits.
    MonoPanel::PanelStart();
    ++starts;
  }
};

TEST_F(Widgets, PanelStartsStretchedAndHiddenAndShowsOnRequest) {
  engine::Node& screen = canvas().AddChild("screen");
  engine::Node& body = screen.AddChild("Panel");
  body.rectTransform().SetSizeDelta({10, 10});
  auto& panel = screen.AddComponent<SamplePanel>();
  // Panel is set after the component is added but before the first step, in time for the start
  // that prepares it.
  panel.Panel = &body;
  Step(0.05);
  EXPECT_EQ(panel.starts, 1);
  EXPECT_FALSE(body.activeSelf());
  EXPECT_EQ(body.rectTransform().size(), screen.rectTransform().size());
  panel.ActionShowPanel();
  EXPECT_TRUE(panel.PanelShown());
  panel.ActionHidePanel();
  EXPECT_FALSE(panel.PanelShown());
}

TEST_F(Widgets, WiringShowsTheValueWithoutRaisingTheHandler) {
  engine::Node& n = canvas().AddChild("controls");
  int calls = 0;
  auto& toggle = n.AddChild("toggle").AddComponent<engine::Toggle>();
  // The initial value is passed along with the handler and must not call it; the count stays at 0
  // until the values are changed below.
  MonoPanel::AddToggle(
      toggle, [&](bool) { ++calls; }, true);
  EXPECT_TRUE(toggle.isOn());
  auto& slider = n.AddChild("slider").AddComponent<engine::Slider>();
  MonoPanel::AddSlider(
      slider, [&](float) { ++calls; }, 0.75f);
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  auto& drop = n.AddChild("drop").AddComponent<engine::Dropdown>();
  MonoPanel::AddDropDown(
      drop, [&](int) { ++calls; }, std::vector<std::string>{"a", "b", "c"}, 2);
  EXPECT_EQ(drop.options().size(), 3u);
  EXPECT_EQ(drop.value(), 2);
  EXPECT_EQ(calls, 0);
  // Each of these changes the value just shown, so each handler runs once and the count reaches 3.
  toggle.SetIsOn(false);
  slider.SetValue(0.1f);
  drop.SetValue(0);
  EXPECT_EQ(calls, 3) << "the handlers are wired";
  auto& button = n.AddChild("button").AddComponent<engine::Button>();
  MonoPanel::AddButton(button, [&] { ++calls; });
  button.Press();
  EXPECT_EQ(calls, 4);
}

TEST_F(Widgets, ContentStartsAtItsBeginningAndATextBoxGrowsWithItsText) {
  engine::Node& content = canvas().AddChild("content");
  content.SetActive(false);
  content.rectTransform().SetAnchoredPosition({0, 500});
  content.AddComponent<ContentStartPosition>();
  content.SetActive(true);
  EXPECT_EQ(content.rectTransform().anchoredPosition(), Vec2(0, 0));

  // A scroll content: as wide as its view, growing downwards.
  engine::Node& view = canvas().AddChild("view");
  view.rectTransform().SetSizeDelta({600, 800});
  engine::Node& box = view.AddChild("box");
  // The anchors span the full width of the view, so a width delta of 0 means 600 wide. With the
  // pivot at the top, added height extends downwards.
  box.rectTransform().SetAnchors({0, 1}, {1, 1});
  box.rectTransform().SetPivot({0.5f, 1});
  box.rectTransform().SetSizeDelta({0, 50});
  auto& text = box.AddComponent<engine::Text>();
  text.SetText("Цель игры: потопить все корабли соперников. The last fleet afloat wins.");
  // Hidden while the component is added, so that TextComponent is set before it is enabled.
  box.SetActive(false);
  box.AddComponent<AutoResizeContentForText>().TextComponent = &text;
  box.SetActive(true);
  Step(0.5);
  EXPECT_FLOAT_EQ(box.rectTransform().size().y, 50) << "waits a second for the layout";
  // Brings the total to 1.1 s, just past the delay; at 0.5 s the height was still the original 50.
  Step(0.6);
  EXPECT_GT(box.rectTransform().size().y, 50);
  EXPECT_FLOAT_EQ(box.rectTransform().size().y, text.preferredHeight());
  EXPECT_FLOAT_EQ(box.rectTransform().size().x, 600);
}

TEST_F(Widgets, ButtonIndicatorIsPreparedHidden) {
  auto& b = MakeGUIButton(canvas(), "button_play", {400, 120}, "Играть", "menu/icon_play");
  Step(0.05);
  ASSERT_TRUE(b.indicator);
  EXPECT_FALSE(b.indicator->activeSelf());
  // The indicator takes the size of the button and is then enlarged by its scale of 1.5, so it
  // reaches beyond the edges.
  EXPECT_EQ(b.indicator->rectTransform().size(), Vec2(400, 120));
  EXPECT_EQ(b.indicator->rectTransform().localScale(), engine::Vec3(1.5f, 1.5f, 0));
  b.ShowIndicator(true);
  EXPECT_TRUE(b.indicator->activeSelf());
}

// ---- localizers ----

TEST_F(Widgets, LocalizersRewriteLabelsAndDropdownsOnALanguageChange) {
  Localization::selectlang = 0;
  engine::Node& label = canvas().AddChild("label");
  auto& text = label.AddComponent<engine::Text>();
  auto& local = label.AddComponent<LocalizationController>();
  // The entries are in the order of the language index: selectlang 0 takes the first and 1 the
  // second.
  local.local = {"Отмена", "Cancel"};
  engine::Node& dropNode = canvas().AddChild("drop");
  engine::Node& caption = dropNode.AddChild("caption");
  auto& captionText = caption.AddComponent<engine::Text>();
  auto& drop = dropNode.AddComponent<engine::Dropdown>();
  drop.SetCaptionText(&captionText);
  drop.SetOptions({{"?", nullptr}, {"?", nullptr}});
  drop.SetValueWithoutNotify(1);
  auto& dl = dropNode.AddComponent<LocalizationDrop>();
  // One list for each option, in the same order as the options, each with its texts by language
  // index. Value 1 therefore makes the caption show the second list.
  dl.locals = {{{"Лёгкий", "Easy"}}, {{"Трудный", "Hard"}}};
  Step(0.05);
  EXPECT_EQ(text.text(), "Отмена");
  EXPECT_EQ(captionText.text(), "Трудный");

  Localization::selectlang = 1;
  // The texts are rewritten during the call, with no step needed. The dropdown gets new options
  // and a new caption but keeps its value.
  GlobalChangeLang.Raise();
  EXPECT_EQ(text.text(), "Cancel");
  EXPECT_EQ(drop.options()[0].text, "Easy");
  EXPECT_EQ(drop.options()[1].text, "Hard");
  EXPECT_EQ(captionText.text(), "Hard");
  EXPECT_EQ(drop.value(), 1);

  // A hidden label hears the change too and is rewritten again when shown.
  label.SetActive(false);
  Localization::selectlang = 0;
  GlobalChangeLang.Raise();
  // Overwrites what the hidden label received from the change, so that the right text below can
  // only come from showing it again.
  text.SetText("stale");
  label.SetActive(true);
  EXPECT_EQ(text.text(), "Отмена");

  // The dropdown's localizer may be registered as well, so the count is compared with its earlier
  // value and not with zero.
  const std::size_t registered = GlobalChangeLang.Count();
  label.Destroy();
  Step(0.02);
  EXPECT_EQ(GlobalChangeLang.Count(), registered - 1) << "a destroyed label stops listening";
}

}  // namespace
}  // namespace nf
