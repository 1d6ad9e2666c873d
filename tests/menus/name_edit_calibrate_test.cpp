// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name editor (the "." rule, "№" for an emptied name, names of any UTF-8 text) and the
// touch calibration arithmetic (the target runs three times as far as the finger; OK stores the
// distance between them).
#include <string>

#include "menus/side_screens_fixture.h"

#include "engine/input_field.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class NameEditor : public SideScreensFixture {
 protected:
  void SetUp() override {
    SideScreensFixture::SetUp();
    Boot();
    MenuController::Show(controller->menuConfigSystem);
    app->Step(0.1);
    Tap("button_EditNames");
  }
  engine::InputField& Row(int i) { return *Names().RowInput(i); }
  // Types `text` into row i as a finger and a keyboard would, and ends the editing.
  void Type(int i, const std::string& text) {
    Tap("row_" + std::to_string(i) + "/InputField");
    engine::InputField& input = Row(i);
    EXPECT_TRUE(input.isFocused());
    while (!input.text().empty()) input.Backspace();
    input.InsertText(text);
    input.Submit();
    app->Step(0.1);
  }
};

TEST_F(NameEditor, ARepeatedNameGetsADotAndAnEmptiedOneItsSeatNumber) {
  ASSERT_NE(Visible("MenuNameEdit"), nullptr);
  ASSERT_EQ(Names().prefPlayerNamescorelist.size(), 9u);
  EXPECT_EQ(Row(0).text(), "№1");
  Type(0, "Anna");
  EXPECT_TRUE(PopupMessage::Instance()->messagelist.empty());
  Type(1, "Anna");
  EXPECT_EQ(Row(1).text(), ".Anna");
  ASSERT_FALSE(PopupMessage::Instance()->messagelist.empty());
  EXPECT_EQ(LabelOf(*PopupMessage::Instance()->messagelist.back()), LocalizationText::index17());
  Type(2, "");
  EXPECT_EQ(Row(2).text(), "№3");
  const auto& names = Config().configSystem.playernames;
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[0], "Anna");
  EXPECT_EQ(names[1], ".Anna");
  EXPECT_EQ(names[2], "№3");
  // Stored at once.
  CoreConfigController::Reset();
  Config().ConfigLoad();
  EXPECT_EQ(Config().configSystem.playernames[1], ".Anna");
}

TEST_F(NameEditor, AnyTextBecomesANameThatFitsItsRow) {
  const std::string longName(200, 'W');
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"⚓🚢 Капитан", "⚓🚢 Капитан"},
      {"   ", "№4"},
      {"  Ivan  ", "Ivan"},
      {"tab\there\nline", "tabhereline"},
      {longName, std::string(MenuNameEdit::kNameLimit, 'W')},
      {Repeat("Ж", 30), Repeat("Ж", MenuNameEdit::kNameLimit)},
  };
  for (const auto& c : cases) {
    Type(3, c.typed);
    EXPECT_EQ(Row(3).text(), c.kept) << c.typed;
    EXPECT_EQ(Config().configSystem.playernames[3], c.kept) << c.typed;
    // The row's label stays inside its box.
    auto* label = Row(3).textComponent().get();
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->shownFontSize(), label->fontSize());
  }
}

class Calibration : public SideScreensFixture {
 protected:
  void SetUp() override {
    SideScreensFixture::SetUp();
    Boot();
    controller->ShowCalibration();
    app->Step(0.1);
  }
  float FingerY() { return Calibrate().Finger->rectTransform().position().y; }
  float TargetY() { return Calibrate().Target->rectTransform().position().y; }
  void Step(TapPhase::Value phase, engine::Vec2 at) {
    ResultatTap tap;
    tap.action = phase;
    tap.tapposnooffset = {at.x, at.y, 0};
    Calibrate().OnCompletedEvent(tap);
  }
};

TEST_F(Calibration, TenUpGivesATargetThirtyUpAndOkStoresTwenty) {
  ASSERT_NE(Visible("MenuTouchCalibrate/surfaceCalibrate"), nullptr);
  const engine::Vec2 start{540, 900};
  Step(TapPhase::Began, start);
  Step(TapPhase::Moved, {540, 910});
  EXPECT_FLOAT_EQ(FingerY(), 910);
  EXPECT_FLOAT_EQ(TargetY(), 930);
  Tap("but_ok");
  EXPECT_EQ(Visible("MenuTouchCalibrate"), nullptr);
  EXPECT_FLOAT_EQ(Config().configSystem.offsetfinger.y, 20);
  CoreConfigController::Reset();
  Config().ConfigLoad();
  EXPECT_FLOAT_EQ(Config().configSystem.offsetfinger.y, 20);

  // Shown again, the markers stand the stored distance apart around the centre.
  controller->ShowCalibration();
  app->Step(0.1);
  EXPECT_FLOAT_EQ(TargetY() - FingerY(), 20);
}

TEST_F(Calibration, TheTargetStaysOnTheTopEdgeWhileTheFingerGoesOn) {
  const float top = Calibrate().TopEdge();
  Step(TapPhase::Began, {540, top - 100});
  Step(TapPhase::Moved, {540, top - 40});  // would put the target at top + 80
  EXPECT_FLOAT_EQ(TargetY(), top);
  Step(TapPhase::Moved, {540, top - 20});
  EXPECT_FLOAT_EQ(TargetY(), top);
  EXPECT_FLOAT_EQ(FingerY(), top - 20);
  // Back down: the target follows from the edge at three times the pace.
  Step(TapPhase::Moved, {540, top - 30});
  EXPECT_FLOAT_EQ(TargetY(), top - 30);
  // Below the finger it is put on the finger.
  Step(TapPhase::Moved, {540, top - 300});
  EXPECT_FLOAT_EQ(TargetY(), FingerY());
}

TEST_F(Calibration, AFingerDragOnTheSurfaceMovesTheMarkers) {
  engine::Node* surface = Visible("surfaceCalibrate");
  ASSERT_NE(surface, nullptr);
  const engine::Vec2 c = surface->rectTransform().ScreenRect().center();
  app->PointerDown(c, 0);
  app->Step(0.05);
  for (int dy = 20; dy <= 100; dy += 20) {
    app->PointerMove({c.x, c.y + dy}, 0);
    app->Step(0.02);
  }
  app->PointerUp(0);
  app->Step(0.05);
  EXPECT_FLOAT_EQ(FingerY(), c.y + 100);
  EXPECT_FLOAT_EQ(TargetY(), c.y + 300);
}

}  // namespace
}  // namespace nf::testing
