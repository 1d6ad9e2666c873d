// SPDX-License-Identifier: GPL-3.0-or-later
// The popup stack: one message at a time from the top, the hurry rule, the one-off message and
// the speech bubble, which never move the stack.
#include <gtest/gtest.h>

#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/popup_message.h"
#include "toolkit/prefsettext.h"
#include "toolkit/toolkit_fixture.h"

namespace nf {
namespace {

// Puts messages into a PopupMessage and moves the clock in chosen steps to see where each one
// sits, how visible it is and when it goes. The stack is messagelist, with row 0 at the top; Once
// and OnceMessage hold the one-off message and the speech bubble outside it. The helpers read a
// message's position, fading and leaving state straight from its components. Most timings rest on
// a life of 0.3 s fading in, 1.5 s waiting and 0.5 s fading out, so changing those durations means
// changing the steps here.
class PopupTest : public testing::ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    popup = &MakePopupMessage(canvas());
    Step(0.05);
    h = popup->tsize.y;
  }
  engine::Node& Message(std::size_t row) { return *popup->messagelist.at(row); }
  static float Y(const engine::Node& n) { return n.rectTransform().anchoredPosition().y; }
  // Rows lie 5 apart and go downwards, hence the minus. With h 100, row 2 is at -210 - offsetup.
  float Row(int i) const { return -i * (h + 5) - popup->offsetup; }
  // True once a message has been told to go; its node may still exist and be fading.
  static bool Leaving(engine::Node& n) { return n.GetComponent<prefsettext>()->isdestroy; }
  static float Alpha(engine::Node& n) { return n.GetComponent<AnimeFaderGUI>()->alpha(); }
  static bool Fading(engine::Node& n) { return n.GetComponent<AnimeFaderGUI>()->Fading(); }

  PopupMessage* popup = nullptr;
  float h = 0;
};

TEST_F(PopupTest, ASingleMessageShowsWaitsAndLeaves) {
  EXPECT_EQ(PopupMessage::Instance(), popup);
  popup->SetTextFast("Ваш ход");
  // A handle, because the node is destroyed during the test and has to be asked about afterwards.
  engine::Handle<engine::Node> m = popup->messagelist.at(0);
  EXPECT_FLOAT_EQ(Y(*m), Row(0));
  // One second is past the 0.3 s fade-in and before the wait ends at 1.8 s, so the message must be
  // fully visible.
  Step(1.0);
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(Alpha(*m), 1);
  // Three seconds in all, beyond the 2.3 s a message lives.
  Step(2.0);
  EXPECT_FALSE(m);
  EXPECT_TRUE(popup->messagelist.empty());
}

TEST_F(PopupTest, TheSecondMessageWaitsInRowOneUntilTheFirstIsGone) {
  popup->SetTextFast("first");
  Step(0.5);
  popup->SetTextFast("second");
  engine::Handle<engine::Node> first = popup->messagelist[0], second = popup->messagelist[1];
  EXPECT_FLOAT_EQ(Y(*second), Row(1));
  // The first one lives 0.3 + 1.5 + 0.5 seconds: wait until it is gone.
  double waited = 0;
  // The bound of 5 s keeps a message that never leaves from looping forever.
  while (first && waited < 5) {
    Step(0.05);
    waited += 0.05;
    // Until the first is gone, the second must not move. In the step where it vanishes the second
    // may already be sliding, so its position is then compared only with itself.
    EXPECT_FLOAT_EQ(Y(*second), first ? Row(1) : Y(*second));
  }
  ASSERT_FALSE(first);
  ASSERT_EQ(popup->messagelist.size(), 1u);
  Step(0.4);
  EXPECT_FLOAT_EQ(Y(*second), Row(0)) << "moved up to the top row";
  EXPECT_FLOAT_EQ(Alpha(*second), 1) << "its own wait starts only at the top";
  // Now 1.4 s after the first one went, still inside a wait of 1.5 s. Had the second's time run
  // from its creation, it would have faded by now.
  Step(1.0);
  EXPECT_FLOAT_EQ(Alpha(*second), 1);
  // At 2.6 s the wait and the fade-out are both over.
  Step(1.2);
  EXPECT_FALSE(second);
}

TEST_F(PopupTest, AThirdAndAFourthMessageHurryTheOlderOnesOut) {
  popup->SetTextFast("1");
  popup->SetTextFast("2");
  Step(0.4);
  engine::Handle<engine::Node> m1 = popup->messagelist[0], m2 = popup->messagelist[1];
  // Two messages are not enough to hurry anyone.
  EXPECT_FALSE(Leaving(*m1));

  // Each new message from the third on sends off the older ones except the newest of those already
  // there: the third hurries 1 but not 2, the fourth hurries 2 but not 3.
  popup->SetTextFast("3");
  engine::Handle<engine::Node> m3 = popup->messagelist[2];
  EXPECT_TRUE(Leaving(*m1));
  EXPECT_FALSE(Leaving(*m2)) << "the newest of the old stack stays";
  EXPECT_FLOAT_EQ(Y(*m3), Row(2));
  Step(0.05);

  popup->SetTextFast("4");
  engine::Handle<engine::Node> m4 = popup->messagelist[3];
  EXPECT_TRUE(Leaving(*m2));
  EXPECT_FALSE(Leaving(*m3));
  EXPECT_FLOAT_EQ(Y(*m4), Row(3));
  // The first leaves within 0.2 s of the third message (not hurried again by the fourth), the
  // second within 0.3 s of the fourth.
  Step(0.2);
  EXPECT_FALSE(m1);
  EXPECT_TRUE(m2);
  // The second was alive 0.2 s after the fourth message and must be gone at 0.35 s, which brackets
  // its limit of 0.3 s.
  Step(0.15);
  EXPECT_FALSE(m2);
  ASSERT_TRUE(m3);
  ASSERT_TRUE(m4);
  ASSERT_EQ(popup->messagelist.size(), 2u);
  // With both older messages gone, the remaining two slide from rows 2 and 3 to rows 0 and 1.
  Step(0.4);
  EXPECT_FLOAT_EQ(Y(*m3), Row(0));
  EXPECT_FLOAT_EQ(Y(*m4), Row(1));
  EXPECT_FLOAT_EQ(Alpha(*m3), 1);
}

TEST_F(PopupTest, TheOneOffMessageSitsUnderTheStackAndIsReplacedAtOnce) {
  popup->SetTextFast("1");
  popup->SetTextFast("2");
  popup->SetTextFast("3");
  popup->SetOnceFastText("once");
  engine::Handle<engine::Node> once = popup->Once;
  // Three messages fill rows 0 to 2, so the one-off takes the next free row.
  EXPECT_FLOAT_EQ(Y(*once), Row(3));
  EXPECT_EQ(popup->messagelist.size(), 3u) << "not part of the stack";
  popup->SetOnceFastText("again");
  EXPECT_FALSE(once->activeSelf()) << "the old one leaves at once";
  Step(0.02);
  // The old node is gone after one short step, while popup->Once already refers to its
  // replacement.
  EXPECT_FALSE(once);
  EXPECT_TRUE(popup->Once);
}

TEST_F(PopupTest, OneOffAndBubbleNeverMoveTheStackNorStartItsTopFading) {
  popup->SetTextFast("top");
  popup->SetTextFast("waiting");
  engine::Handle<engine::Node> top = popup->messagelist[0], waiting = popup->messagelist[1];
  // Keep the top message on display long enough to outlive the others.
  top->GetComponent<AnimeFaderGUI>()->waitdelayfadeout = 30;

  engine::Node& icon = canvas().AddChild("icon");
  icon.rectTransform().SetSizeDelta({100, 100});
  popup->SetOnceFastText("once");
  popup->SetOnceFastText("replacing");  // a replaced one-off is destroyed too
  popup->SetNetMessage("bubble", icon, 3);
  popup->SetNetMessage("bubble 2", icon, 3);  // so is a replaced bubble
  // Taken after the replacements, so these handles follow the second one-off and the second
  // bubble.
  engine::Handle<engine::Node> once = popup->Once, bubble = popup->OnceMessage;
  Step(0.6);
  ASSERT_TRUE(waiting);
  // Noted once the first movements have settled; the one-off and the bubble end during the next
  // five seconds, and neither end may shift this value.
  const float waitingY = Y(*waiting);
  Step(5.0);
  EXPECT_FALSE(once);
  EXPECT_FALSE(bubble);
  ASSERT_TRUE(top);
  ASSERT_TRUE(waiting);
  EXPECT_FLOAT_EQ(Y(*top), Row(0));
  EXPECT_FLOAT_EQ(Y(*waiting), waitingY);
  EXPECT_FLOAT_EQ(Y(*waiting), Row(1));
  // A waiting message starts fading only when it reaches the top, so another message's end must
  // not set it off.
  EXPECT_FALSE(Fading(*waiting));
  EXPECT_FLOAT_EQ(Alpha(*top), 1);
  EXPECT_EQ(popup->messagelist.size(), 2u);
}

TEST_F(PopupTest, ABubbleAtTheLeftEdgeSlidesInsideWhileItsPointerStays) {
  engine::Node& layer = *popup->NetMessageLayer;
  engine::Node& icon = canvas().AddChild("icon");
  icon.rectTransform().SetSizeDelta({100, 100});
  // The x is -540 + 60 = -480, which puts the icon's centre 60 from the left edge. A bubble more
  // than 120 wide and centred there would stick out of the screen.
  icon.rectTransform().SetAnchoredPosition({-1080 / 2 + 60, 400});
  popup->SetNetMessage("Свистать всех наверх", icon, 3);
  engine::Node& bubble = *popup->OnceMessage;
  EXPECT_EQ(bubble.parent(), &layer);
  EXPECT_EQ(layer.child(layer.childCount() - 1), &bubble) << "drawn above the rest of its layer";
  Step(0.5);
  engine::Node& bg = *bubble.Find("bgimage");
  const auto bgRect = bg.rectTransform().ScreenRect();
  EXPECT_NEAR(bgRect.x, 0, 0.5f);
  const float iconX = icon.rectTransform().ScreenRect().center().x;
  // Only the body is pushed back to x 0; the pointer keeps to the icon's centre, so it still shows
  // who is speaking.
  EXPECT_NEAR(bubble.Find("point")->rectTransform().ScreenRect().center().x, iconX, 0.5f);
  EXPECT_NEAR(bubble.rectTransform().position().y, icon.rectTransform().ScreenRect().y, 0.5f)
      << "hangs from the icon's lower edge";
  // Yellow, as every bubble of the game.
  auto* body = bubble.GetComponent<prefTextMessage>();
  EXPECT_EQ(body->bgimage->color(), PopupMessage::TransColor(3));
  EXPECT_EQ(body->point->color(), PopupMessage::TransColor(3));
}

TEST_F(PopupTest, ATutorialBubbleStaysUntilClosed) {
  // Set before the bubble is made, so that the bubble is created under the tutorial rule.
  CoreController::CoreBuild().gameState->gameSettings->indexgametype = GameType::Tutorial;
  engine::Node& icon = canvas().AddChild("icon");
  popup->SetNetMessage("Привет!", icon, 3);
  engine::Handle<engine::Node> bubble = popup->OnceMessage;
  // Ten seconds is well beyond the time in which an ordinary bubble is gone, so only the game type
  // can keep this one.
  Step(10);
  ASSERT_TRUE(bubble);
  EXPECT_TRUE(bubble->activeSelf());
  popup->CloseOnceMessage();
  Step(0.02);
  EXPECT_FALSE(bubble);
}

TEST_F(PopupTest, MessagesTakeTheThemesPicture) {
  popup->fastmessageimage = engine::Resources::LoadSprite("menu/chip_night");
  // If the picture failed to load, the comparison below could pass with two empty sprites.
  ASSERT_TRUE(popup->fastmessageimage);
  popup->SetTextFast("night");
  popup->SetOnceFastText("night too");
  for (engine::Node* m : {&Message(0), popup->Once.get()})
    EXPECT_EQ(m->GetComponent<prefsettext>()->bgimage->sprite(), popup->fastmessageimage);
}

TEST_F(PopupTest, MessagesNeverTakeATapMeantForTheScreenBelow) {
  engine::Node& under = canvas().AddChild("button_under");
  under.SetAsFirstSibling();  // drawn below the popup layer
  under.rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
  under.rectTransform().SetAnchoredPosition({0, -220});
  under.rectTransform().SetSizeDelta({600, 100});
  under.AddComponent<engine::Image>();
  int pressed = 0;
  under.AddComponent<engine::Button>().onClick.AddListener([&] { ++pressed; });
  popup->SetTextFast("over the button");
  engine::Node& bubbleIcon = canvas().AddChild("icon");
  popup->SetNetMessage("bubble", bubbleIcon);
  Step(0.5);
  // The message has to cover the very point that is tapped; without this overlap the tap would
  // reach the button anyway and prove nothing.
  ASSERT_TRUE(Message(0).rectTransform().ScreenRect().Contains(
      under.rectTransform().ScreenRect().center()));
  Tap(under);
  EXPECT_EQ(pressed, 1);
}

TEST(PopupColors, ColourNumbersOutsideTheTableAreWhite) {
  EXPECT_EQ(PopupMessage::TransColor(3), (engine::Color{1.0f, 0.92156863f, 0.015686275f, 1}));
  EXPECT_EQ(PopupMessage::TransColor(2), (engine::Color{0.851f, 0.9976535f, 1.0f, 1}));
  EXPECT_EQ(PopupMessage::TransColor(4), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(PopupMessage::TransColor(5), (engine::Color{0, 1, 0, 1}));
  // Covers both sides of the coloured numbers 2 to 5, including a negative one, which must not be
  // used as an index.
  for (int c : {0, 1, 6, -1}) EXPECT_EQ(PopupMessage::TransColor(c), engine::Color::White()) << c;
}

}  // namespace
}  // namespace nf
