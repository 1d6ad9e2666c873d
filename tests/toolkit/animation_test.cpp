// SPDX-License-Identifier: GPL-3.0-or-later
// The animation family on the virtual clock: end states of the mover, scaler and rotator, the
// fader's delays, the counting digit, the group fade, the typewriter, the blinking icon.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image.h"
#include "engine/text.h"
#include "platform/random.h"
#include "toolkit/animate_icon.h"
#include "toolkit/animate_move_direction.h"
#include "toolkit/animate_move_update.h"
#include "toolkit/animation_curve.h"
#include "toolkit/anime_fade_group.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/anime_fill_gui.h"
#include "toolkit/anime_move_gui.h"
#include "toolkit/anime_rotate_gui.h"
#include "toolkit/anime_scale_gui.h"
#include "toolkit/chain_text.h"
#include "toolkit/shine.h"
#include "toolkit/smooth_digit.h"
#include "toolkit/toolkit_fixture.h"

namespace nf {
namespace {

using engine::Vec2;
using engine::Vec3;

// Runs the animation components against a clock that the tests move by hand. A test puts a node on
// the fixture's canvas, adds a component, sets its public fields, starts it, lets time pass with
// Step and then reads the node's state. Steps mostly go past the nominal end, so that the final
// state is reached whatever the frame boundaries. Nodes that may destroy themselves are watched
// through an engine::Handle, which tests false once the node is gone, while a plain reference
// would then dangle.
class Animation : public testing::ToolkitFixture {
 protected:
  engine::Node& Object(const char* name = "object") {
    engine::Node& n = canvas().AddChild(name);
    n.rectTransform().SetSizeDelta({100, 100});
    return n;
  }
};

// Input outside 0 to 1 is held at the ends: -1 gives 0 and 2 gives 1. The ease curve lags behind
// the line at first, below 0.1 at 0.1, and meets it again at the middle.
TEST(AnimationCurve, DefaultIsTheStraightLineAndEaseKeepsItsEnds) {
  AnimationCurve line;
  for (float t : {0.f, 0.25f, 0.5f, 0.9f, 1.f}) EXPECT_NEAR(line.Evaluate(t), t, 1e-6f) << t;
  EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(line.Evaluate(2), 1);
  auto ease = AnimationCurve::EaseInOut();
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
}

TEST_F(Animation, MoverFromTheCurrentPlaceMovesByToAndContinueMoveGoesToThePoint) {
  const struct {
    bool fromCurrent, continuemove;
    Vec2 expected;
  } cases[] = {{true, false, {300, 300}}, {false, true, {0, 100}}, {false, false, {0, 100}}};
  // With FromCurentPosition, To is an offset: {300, 200} plus {0, 100} gives {300, 300}. In the
  // other two cases To is the end point itself. They differ in the flag for the start, which this
  // table does not tell apart, as it compares end positions.
  for (const auto& c : cases) {
    engine::Node& n = Object();
    n.rectTransform().SetAnchoredPosition({300, 200});
    auto& mover = n.AddComponent<AnimeMoveGUI>();
    mover.FromCurentPosition = c.fromCurrent;
    mover.continuemove = c.continuemove;
    mover.From = {-500, -500};
    mover.To = {0, 100};
    mover.Timer = 0.5f;
    mover.RunAnime();
    // The first step is half of the 0.5 s. The second brings the total to 0.65 s, past the end.
    Step(0.25);
    EXPECT_TRUE(mover.Running());
    Step(0.4);
    EXPECT_FALSE(mover.Running());
    EXPECT_EQ(n.rectTransform().anchoredPosition(), c.expected)
        << "from current " << c.fromCurrent << ", continue " << c.continuemove;
    // The node is removed so that the next case works with an object of its own on the canvas.
    n.Destroy();
  }
}

TEST_F(Animation, MoverEndsHiddenOrDestroyedAndPlacesAnInactiveObjectAtOnce) {
  engine::Node& n = Object();
  auto& mover = n.AddComponent<AnimeMoveGUI>();
  mover.continuemove = true;
  mover.Timer = 0.2f;
  mover.HideAfter = true;
  // The target is passed in with the call, so To is not set here. HideAfter then switches the node
  // off, and the second call below relies on that.
  mover.RunAnimeTo({50, 60});
  Step(0.4);
  EXPECT_EQ(n.rectTransform().anchoredPosition(), Vec2(50, 60));
  EXPECT_FALSE(n.activeSelf());
  // Inactive: no routine, the object is put at the target.
  mover.RunAnimeTo({-10, 20});
  // No Step comes between the call and this check, so the position must have been set inside
  // RunAnimeTo.
  EXPECT_EQ(n.rectTransform().anchoredPosition(), Vec2(-10, 20));

  engine::Node& gone = Object("gone");
  auto& m2 = gone.AddComponent<AnimeMoveGUI>();
  m2.continuemove = true;
  m2.Timer = 0.1f;
  m2.DestroyAfter = true;
  // The handle is made before time moves on, because `gone` and `m2` must not be used once the
  // node has been destroyed.
  engine::Handle<engine::Node> h(&gone);
  m2.RunAnimeTo({0, 0});
  Step(0.3);
  EXPECT_FALSE(h);
}

TEST_F(Animation, WorldMoverUsesScreenPositions) {
  engine::Node& n = Object();
  auto& mover = n.AddComponent<AnimeMoveGUI>();
  // With `anchored` off the target is a position on the screen, so the result is read from
  // position() and not from anchoredPosition().
  mover.anchored = false;
  mover.continuemove = true;
  mover.Timer = 0.3f;
  mover.RunAnimeTo({100, 200, 0});
  Step(0.5);
  EXPECT_EQ(n.rectTransform().position(), Vec3(100, 200, 0));
}

TEST_F(Animation, FadeInOutHoldsFullOpacityForBothDelays) {
  engine::Node& n = Object();
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  fader.waitdelayfadein = 0.5f;
  fader.waitdelayfadeout = 1.0f;
  fader.durationFadeIn = 0.5f;
  fader.durationFadeOut = 0.5f;
  // The times add up as follows: wait until 0.5 s, rise until 1.0 s, hold for 0.5 + 1.0 = 1.5 s
  // until 2.5 s, fade until 3.0 s. The samples below fall at 0.45, 1.05, 2.45, 2.75 and 3.25 s.
  fader.FadeInOut();
  EXPECT_FLOAT_EQ(fader.alpha(), 0);
  Step(0.45);
  EXPECT_FLOAT_EQ(fader.alpha(), 0) << "still waiting its delay";
  Step(0.6);  // 1.05 s: risen
  EXPECT_FLOAT_EQ(fader.alpha(), 1);
  Step(1.4);  // 2.45 s: still within the 1.5 s hold
  EXPECT_FLOAT_EQ(fader.alpha(), 1);
  Step(0.3);
  EXPECT_LT(fader.alpha(), 1);
  EXPECT_GT(fader.alpha(), 0);
  Step(0.5);
  EXPECT_FALSE(n.activeSelf()) << "a faded-out object is switched off";
}

TEST_F(Animation, FadeOutDestroysOnRequestAndAStartWhileInactiveDoesNothing) {
  engine::Node& n = Object();
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  fader.durationFadeOut = 0.2f;
  fader.DestroyAfterOut = true;
  engine::Handle<engine::Node> h(&n);
  fader.FadeOut();
  Step(0.4);
  EXPECT_FALSE(h);

  engine::Node& off = Object("off");
  auto& f2 = off.AddComponent<AnimeFaderGUI>();
  off.SetActive(false);
  // The node is switched off before the call, so no fade may begin, and Fading() stays false.
  f2.FadeIn();
  EXPECT_FALSE(f2.Fading());
}

TEST_F(Animation, FadeInKeepsTheGroupInertUntilVisible) {
  engine::Node& n = Object();
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  // With this flag the group takes no input during the rise. At 0.1 s of the 0.3 s it is still
  // inert, and at 0.5 s it is usable and fully opaque.
  fader.withinteractiblebefor = true;
  fader.durationFadeIn = 0.3f;
  fader.FadeIn();
  Step(0.1);
  EXPECT_FALSE(fader.group().interactable());
  Step(0.4);
  EXPECT_TRUE(fader.group().interactable());
  EXPECT_FLOAT_EQ(fader.alpha(), 1);
}

TEST_F(Animation, ScalerAndRotatorEndExactlyAtTheirTargets) {
  engine::Node& n = Object();
  auto& scale = n.AddComponent<AnimeScaleGUI>();
  scale.From = {0.2f, 0.2f, 1};
  scale.To = {1.5f, 2.f, 1};
  scale.ScaleTimer = 0.3f;
  scale.animationCurveScale = AnimationCurve::EaseInOut();
  scale.RunAnime();
  // The start scale is in place as soon as RunAnime returns, before any time has passed.
  EXPECT_EQ(n.rectTransform().localScale(), Vec3(0.2f, 0.2f, 1));
  Step(0.5);
  EXPECT_EQ(n.rectTransform().localScale(), Vec3(1.5f, 2.f, 1));

  // From the current scale, To is added to it.
  scale.FromCurentScale = true;
  // The sum is {1.5 + 0.5, 2 + 0, 1 + 0} = {2, 2, 1}. A zero in To leaves that axis unchanged,
  // while in the first run To was the end scale itself.
  scale.To = {0.5f, 0, 0};
  scale.RunAnime();
  Step(0.5);
  EXPECT_EQ(n.rectTransform().localScale(), Vec3(2.f, 2.f, 1));

  auto& rotate = n.AddComponent<AnimeRotateGUI>();
  rotate.Timer = 0.4f;
  rotate.RunAnimeTo({0, 0, -90});
  Step(0.1);
  const float mid = n.rectTransform().localRotationZ();
  // The angle is read with its sign: a quarter of the way along it lies between -90 and 0 and is
  // not reported as a value near 360.
  EXPECT_LT(mid, 0);
  EXPECT_GT(mid, -90);
  Step(0.5);
  EXPECT_FLOAT_EQ(n.rectTransform().localRotationZ(), -90);
  EXPECT_FALSE(rotate.Running());
}

TEST_F(Animation, FillRisesFromEmptyToFull) {
  engine::Node& n = Object();
  auto& image = n.AddComponent<engine::Image>();
  image.SetType(engine::Image::Type::Filled);
  auto& fill = n.AddComponent<AnimeFillGUI>();
  fill.durationFillIn = 0.5f;
  fill.FillIn();
  EXPECT_FLOAT_EQ(image.fillAmount(), 0);
  Step(0.25);
  // Half of the duration has passed. The wide band around 0.5 leaves room for an eased curve and
  // for a frame more or less.
  EXPECT_GT(image.fillAmount(), 0.3f);
  EXPECT_LT(image.fillAmount(), 0.7f);
  Step(0.4);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1);
}

TEST_F(Animation, SmoothDigitCountsUpOverTwoSecondsAndARepeatShowsNothingNew) {
  engine::Node& n = Object();
  auto& label = n.AddComponent<engine::Text>();
  auto& digit = n.AddComponent<SmoothDigit>();
  // With true the value is shown at once, and with false the label counts towards it from the
  // number it shows.
  digit.SetSmooth(4, true);
  EXPECT_EQ(label.text(), "4");
  digit.SetSmooth(10, false);
  std::vector<int> shown;
  // 150 frames at 60 per second make 2.5 s, enough for the two-second count to finish.
  for (int i = 0; i < 150; ++i) {
    Step(1.0 / 60);
    const int v = std::stoi(label.text());
    // A value is recorded when it differs from the last one, so the list shows the path of the
    // count. A skipped number or a step back would break the comparison below.
    if (shown.empty() || shown.back() != v) shown.push_back(v);
  }
  EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
  EXPECT_FALSE(digit.Counting());
  // The target equals the number already shown, so no new count starts.
  digit.SetSmooth(10, false);
  EXPECT_FALSE(digit.Counting());
  EXPECT_EQ(label.text(), "10");
  // Disabled mid-count, the target shows.
  digit.SetSmooth(50, false);
  // This is a quarter of the two seconds, so the count from 10 to 50 is still under way when the
  // node is switched off.
  Step(0.5);
  EXPECT_NE(label.text(), "50");
  n.SetActive(false);
  EXPECT_EQ(label.text(), "50");
}

TEST_F(Animation, GroupFadeStartsItsChildrenOneTenthApart) {
  engine::Node& n = Object();
  for (int i = 0; i < 4; ++i) n.AddChild("child " + std::to_string(i));
  n.AddChild("hidden").SetActive(false);
  auto& group = n.AddComponent<AnimeFadeGroup>();
  group.duration = 1;
  group.StartFade();
  Step(1.0 / 60);
  // The children are collected when the fade starts, and the one switched off is left out. The
  // check has to stop the test on failure because the loops below index four entries.
  ASSERT_EQ(group.group.size(), 4u) << "only the active children";
  // Sample the moment each child starts to rise.
  std::vector<double> started(4, -1);
  double t = 1.0 / 60;
  for (int f = 0; f < 60; ++f) {
    Step(1.0 / 60);
    t += 1.0 / 60;
    for (int i = 0; i < 4; ++i)
      if (started[i] < 0 && group.group[i]->alpha() > 0) started[i] = t;
  }
  // Starts are compared with that of the first child, so the offset of the test's own clock
  // cancels out. Each start is seen at a frame boundary, which is why the tolerance is one and a
  // half frames, 0.025 s, well below the 0.1 s spacing.
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(started[i] - started[0], i * 0.1, 1.5 / 60) << "child " << i;
}

TEST_F(Animation, ChainTextRevealsOneCharacterEveryTenth) {
  engine::Node& n = Object();
  auto& label = n.AddComponent<engine::Text>();
  auto& chain = n.AddComponent<ChainText>();
  chain.SetTextChain("Бой!A");
  std::vector<std::string> seen;
  // 40 frames are about 0.67 s, and five characters at a tenth each need 0.5 s.
  for (int i = 0; i < 40; ++i) {
    Step(1.0 / 60);
    if (seen.empty() || seen.back() != label.text()) seen.push_back(label.text());
  }
  // Five characters give six states, from none shown to all shown. The three Cyrillic letters take
  // two bytes each, so a reveal by bytes would give more states and cut letters in half.
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(seen[k], ChainText::PartlyShown("Бой!A", k));
  // The part not yet revealed stays in the string inside a color tag, and the tag disappears with
  // the last character.
  EXPECT_EQ(seen[0], "<color=#77777700>Бой!A</color>");
  EXPECT_EQ(seen[2], "Бо<color=#77777700>й!A</color>");
  EXPECT_EQ(seen[5], "Бой!A");
  // Switched off mid-reveal, the whole text shows.
  chain.SetTextChain("Полундра");
  Step(0.15);
  n.SetActive(false);
  EXPECT_EQ(label.text(), "Полундра");
}

TEST_F(Animation, BlinkingIconRunsItsFramesAndStopsOnOne) {
  engine::Node& n = Object();
  auto& image = n.AddComponent<engine::Image>();
  auto& icon = n.AddComponent<AnimateIcon>();
  icon.animlastic = AnimateIcon::LasticFrames();
  ASSERT_EQ(icon.animlastic.size(), 4u);
  icon.spriteIcon = &image;
  icon.StartBlinking();
  // The first frame is set by StartBlinking itself, before any Step.
  EXPECT_EQ(image.sprite(), icon.animlastic[0]);
  // The extra frame makes sure that the first tenth has fully passed, and the later samples keep
  // this lead over the frame changes.
  Step(0.1 + 1.0 / 60);
  EXPECT_EQ(image.sprite(), icon.animlastic[1]);
  Step(0.1);
  EXPECT_EQ(image.sprite(), icon.animlastic[2]);
  // Two tenths pass at once: the fourth frame comes and goes, and the icon is back on its first.
  Step(0.2);
  EXPECT_EQ(image.sprite(), icon.animlastic[0]) << "a blink ends on the open eyes";
  EXPECT_FALSE(icon.awaiting);
  icon.StopBlinking();
  EXPECT_TRUE(icon.awaiting);
  EXPECT_FALSE(icon.Blinking());
}

TEST_F(Animation, BlinkingDrawsNothingFromTheSeededSourceOfTheMatch) {
  // However long the screens blink before a match is set up, a seed gives the same draws.
  const auto drawsAfter = [&](double seconds) {
    engine::Node& n = Object();
    auto& icon = n.AddComponent<AnimateIcon>();
    icon.animlastic = AnimateIcon::LasticFrames();
    icon.spriteIcon = &n.AddComponent<engine::Image>();
    icon.random = 2;
    // The seed is set before the blinking starts, so a draw made by the icon at any point would
    // shift the five numbers taken afterwards.
    platform::Random::Seed(11);
    icon.StartBlinking();
    Step(seconds);
    icon.StopBlinking();
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(platform::Random::Range(0, 1000000));
    return draws;
  };
  // The two durations would let a different number of blinks pass, yet both runs must give the
  // same numbers.
  EXPECT_EQ(drawsAfter(0.5), drawsAfter(3.0));
}

TEST_F(Animation, DrifterAndFollowerMove) {
  engine::Node& rocket = Object("rocket");
  auto& fly = rocket.AddComponent<AnimateMoveDirection>();
  fly.Timer = 0.5f;
  fly.speed = 4;
  fly.DestroyAfter = true;
  engine::Handle<engine::Node> h(&rocket);
  fly.RunAnime();
  Step(0.25);
  // The rocket destroys itself at the end of its flight, so the test stops here if it is already
  // gone, before the reference is used.
  ASSERT_TRUE(h);
  EXPECT_LT(rocket.rectTransform().anchoredPosition().x, 0) << "flies leftwards";
  EXPECT_EQ(rocket.rectTransform().anchoredPosition().y, 0);
  Step(0.5);
  EXPECT_FALSE(h);

  engine::Node& ship = Object("ship");
  auto& follow = ship.AddComponent<AnimateMoveUpdate>();
  // The follower has no start call: giving it a target is enough. After 0.05 s some distance must
  // remain, and one second later it must be below 0.01.
  follow.moveto = {300, 500, 0};
  Step(0.05);
  const float d = (ship.rectTransform().position() - follow.moveto).xy().Length();
  EXPECT_GT(d, 0);
  Step(1.0);
  EXPECT_NEAR((ship.rectTransform().position() - follow.moveto).xy().Length(), 0, 0.01f);
}

TEST_F(Animation, ShineAndExplosionAppearAndRemoveThemselves) {
  engine::Node& host = Object("host");
  auto& spawner = host.AddComponent<Shine>();
  engine::Node& layer = canvas().AddChild("LayerExplosion");
  spawner.LayerExplosion = &layer;
  EXPECT_EQ(Shine::Instance(), &spawner);

  engine::Node& coins = Object("coins");
  coins.rectTransform().SetAnchoredPosition({200, 300});
  // The effects remove themselves later, so the test keeps handles to them and not plain
  // references.
  engine::Handle<engine::Node> shine(spawner.ActiveShine(coins));
  EXPECT_EQ(shine->parent(), &coins);
  EXPECT_EQ(shine->rectTransform().position(), coins.rectTransform().position());

  engine::Node& deck = Object("deck");
  deck.rectTransform().SetAnchoredPosition({-100, 50});
  engine::Handle<engine::Node> boom(spawner.SetExplosion(deck, 3));
  // The explosion hangs under the layer, not under the deck it marks, and comes last among the
  // layer's children. The shine above is a child of its target.
  EXPECT_EQ(boom->parent(), &layer);
  EXPECT_EQ(layer.child(layer.childCount() - 1), boom.get());
  // Screen positions are compared because the two nodes have different parents, so their anchored
  // positions need not agree.
  EXPECT_EQ(boom->rectTransform().position(), deck.rectTransform().position())
      << "keeps its place on screen";
  Step(3);
  EXPECT_FALSE(shine);
  EXPECT_FALSE(boom);
}

}  // namespace
}  // namespace nf
