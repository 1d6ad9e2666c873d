// SPDX-License-Identifier: GPL-3.0-or-later
// Aiming and firing on the seas: the fit test on screen (no preview, nothing fired), the preview
// of the open cells and the label marks, the random strike, presses that never fire, and the
// effects of a shot that remove themselves.
#include <cmath>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "battle/battle_effects.h"
#include "battle/seas_fixture.h"
#include "core/core_config_controller.h"
#include "rules/strike_charge.h"

namespace nf::testing {
namespace {

class Targeting : public SeasFixture {};

// Each kind aimed with its lower-left cell at (column, row): refused aims show no preview, mark
// no label and fire nothing; accepted ones preview every open cell of the region.
TEST_F(Targeting, TheFitTestDecidesThePreviewAndTheShot) {
  const struct {
    int kind, column, row;
    int preview;
  } cases[] = {
      {3, 7, 5, 0},                  // 4x4 at column 7: 7 + 4 > 10
      {3, 3, 2, 0},                  // 4x4 at row 2: 2 - 4 + 1 < 0
      {3, 6, 3, 16},                 // 4x4 in the top-right corner
      {2, 0, 9, 9},                  // 3x3 in the bottom-left corner
      {4, 0, 4, 10},                 // the row strike only at column 0
      {4, 1, 4, 0},  {5, 3, 9, 10},  // the column strike only at row 9
      {5, 3, 8, 0},  {0, 9, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " at column " + std::to_string(c.column) +
                 ", row " + std::to_string(c.row));
    Build(2);
    Pick(c.kind);
    const RegionSize region = panel->RegionStrike().regionstrike;
    const int cell = c.row * 10 + c.column;
    const engine::Vec2 finger = FingerFor(1, cell, region);
    Tap(TapPhase::Began, 1, finger);
    ASSERT_TRUE(strike->newstrike);
    EXPECT_EQ(strike->onStrikeAction.id_snapcell_last, cell);
    EXPECT_EQ(static_cast<int>(strike->preshootslist.size()), c.preview);
    EXPECT_EQ(static_cast<int>(strike->preshootobjlist.size()), c.preview);
    int columnsmarked = 0, rowsmarked = 0;
    for (bool on : Field(1).MarkedColumns()) columnsmarked += on;
    for (bool on : Field(1).MarkedRows()) rowsmarked += on;
    EXPECT_EQ(columnsmarked, c.preview ? region.x : 0);
    EXPECT_EQ(rowsmarked, c.preview ? region.y : 0);
    const int turn = Core().gameState->gameTurn->playerturnindex;
    Tap(TapPhase::Ended, 1, finger);
    EXPECT_FALSE(strike->newstrike);
    EXPECT_TRUE(strike->preshootobjlist.empty());
    for (bool on : Field(1).MarkedColumns()) EXPECT_FALSE(on);
    EXPECT_EQ(History(), c.preview ? 1u : 0u);
    EXPECT_EQ(shotsended, c.preview ? 1 : 0);
    EXPECT_EQ(Core().gameState->gameTurn->playerturnindex, turn);
    if (c.preview) {
      const auto& fired = Core().gameState->historylist.back().cellslist;
      EXPECT_EQ(static_cast<int>(fired.size()), c.preview);
      EXPECT_EQ(fired.front().index, cell) << "the aimed row first, from the left";
    }
    controller->node().Destroy();
    app.Step(0.02);
  }
}

TEST_F(Targeting, APreviewLeavesOutKnownCells) {
  Build(2);
  Core().historyController->AddAnyHistory(GameHistory{0, 1, -1, {{90, 1}, {81, 1}}});
  controller->SetFieldFromHistory();
  Pick(2);
  Tap(TapPhase::Began, 1, FingerFor(1, 90, {3, 3, 0}));
  std::set<int> preview;
  for (const auto& c : strike->preshootslist) preview.insert(c.index);
  EXPECT_EQ(preview, (std::set<int>{91, 92, 70, 71, 72, 80, 82}));
}

TEST_F(Targeting, SevenRandomShotsHitSevenDistinctOpenCells) {
  Build(2);
  Core().historyController->AddAnyHistory(GameHistory{0, 1, -1, {{0, 1}, {1, 1}, {2, 1}}});
  controller->SetFieldFromHistory();
  Pick(6);
  // The 10 x 10 region fits only with its lower-left cell on (0, 9).
  const engine::Vec2 finger = FingerFor(1, 90, {10, 10, 0});
  Tap(TapPhase::Began, 1, finger);
  EXPECT_EQ(strike->preshootslist.size(), 97u);
  Tap(TapPhase::Ended, 1, finger);
  ASSERT_EQ(History(), 2u);
  std::set<int> fired;
  for (const auto& c : Core().gameState->historylist.back().cellslist) {
    EXPECT_GE(c.index, 3) << "never a cell already known";
    EXPECT_LT(c.index, 100);
    fired.insert(c.index);
  }
  EXPECT_EQ(fired.size(), 7u);
}

// Presses that must never fire: on one's own sea, on the sea of a player who is out, outside the
// cells of an enemy sea, and a drag that leaves the pressed sea for another one.
TEST_F(Targeting, PressesThatNeverFire) {
  enum Where { own, out, outside, othersea };
  for (Where where : {own, out, outside, othersea}) {
    SCOPED_TRACE(static_cast<int>(where));
    Build(3);
    Core().gameState->players->playerslist[2]->datagamescore->resultat = ScoreResultat::outgame;
    const auto before = platform::json::DeepCopy(*Core().gameState);
    const int wallet = StrikeCharge::WalletCoins();
    switch (where) {
      case own:
        PressAndRelease(0, FingerFor(0, 44));
        EXPECT_FALSE(strike->newstrike);
        break;
      case out:
        Tap(TapPhase::Began, 2, FingerFor(2, 44));
        EXPECT_FALSE(strike->newstrike) << "no strike image on an out player's sea";
        Tap(TapPhase::Ended, 2, FingerFor(2, 44));
        break;
      case outside: {
        const engine::Rect area = Field(1).PlaceLayerField->rectTransform().ScreenRect();
        PressAndRelease(1, {area.x - 10, area.y + area.height / 2});
        break;
      }
      case othersea:
        Tap(TapPhase::Began, 1, FingerFor(1, 44));
        EXPECT_FALSE(strike->preshootslist.empty());
        Tap(TapPhase::Moved, 1, FingerFor(0, 44));
        EXPECT_TRUE(strike->preshootslist.empty()) << "the aim snaps against the pressed sea only";
        EXPECT_EQ(strike->onStrikeAction.id_snapcell_last, -1);
        Tap(TapPhase::Ended, 1, FingerFor(0, 44));
        break;
    }
    EXPECT_EQ(shotsended, 0);
    EXPECT_TRUE(platform::json::Equal(*Core().gameState, before)) << "nothing changed";
    EXPECT_EQ(StrikeCharge::WalletCoins(), wallet);
    controller->node().Destroy();
    app.Step(0.02);
  }
}

TEST_F(Targeting, TheImageFollowsTheOffsetFingerAndStopsAtTheTop) {
  Build(2);
  Tap(TapPhase::Began, 1, FingerFor(1, 44));
  ASSERT_TRUE(strike->newstrike);
  ResultatTap tap;
  tap.action = TapPhase::Moved;
  tap.fieldindex = 1;
  tap.isActive = true;
  tap.tapposnooffset = FingerFor(1, 55);
  tap.tapposoffset = FingerFor(1, 55) + engine::Vec2{0, 120};
  strike->ToShoot(tap);
  // The image (one cell) is centred on the offset point; the finger marker on the bare finger.
  const engine::Vec3 aim = strike->GetImageStrikePosition();
  EXPECT_NEAR(aim.x, tap.tapposoffset.x, 0.5);
  EXPECT_NEAR(aim.y, tap.tapposoffset.y, 0.5);
  auto* items = strike->newstrike->GetComponent<GUIStrikeItems>();
  ASSERT_TRUE(items);
  EXPECT_NEAR(items->Substrate->rectTransform().position().y, tap.tapposnooffset.y, 0.5);
  // Far above the screen the lower edge stops at the screen's top.
  tap.tapposoffset = {500, 5000, 0};
  strike->ToShoot(tap);
  EXPECT_NEAR(strike->newstrike->rectTransform().position().y, 1920, 0.5);
  EXPECT_TRUE(strike->preshootslist.empty());
  strike->ClearTarget();
  EXPECT_FALSE(strike->newstrike);
}

TEST_F(Targeting, ACrossHairOnlyWithShowPensil) {
  Build(2);
  Config().configSystem.showpensil = false;
  Tap(TapPhase::Began, 1, FingerFor(1, 44));
  auto* items = strike->newstrike->GetComponent<GUIStrikeItems>();
  EXPECT_TRUE(strike->newstrike->activeSelf());
  EXPECT_FALSE(items->CoImageTarget->activeSelf());
  EXPECT_EQ(strike->preshootslist.size(), 1u);
}

// Beams and arrows, one per shot cell, with one sound per shot; both remove themselves.
TEST_F(Targeting, BeamsAndArrowsPlayOnceAndRemoveThemselves) {
  for (bool arrows : {true, false}) {
    SCOPED_TRACE(arrows ? "arrows on" : "arrows off");
    Build(2);
    Config().configSystem.showshootarrow = arrows;
    int sounds = 0;
    BattleSound::weaponStrike = [&] { ++sounds; };
    const GameHistory last{0, 1, -1, {{1, 1}, {2, 1}, {3, 0}, {4, 1}}};
    strike->MakeBeam(last);
    strike->MakeArrow(last);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(Field(1).PlaceLayerStrike->childCount(), 4u);
    std::size_t arrowcount = 0;
    for (auto& child : controller->PlaceContent->children()) arrowcount += child->name() == "arrow";
    EXPECT_EQ(arrowcount, arrows ? 4u : 0u);
    app.Step(3.0);
    EXPECT_EQ(Field(1).PlaceLayerStrike->childCount(), 0u);
    for (auto& child : controller->PlaceContent->children()) EXPECT_NE(child->name(), "arrow");
    BattleSound::weaponStrike = nullptr;
    controller->node().Destroy();
    app.Step(0.02);
  }
}

// An arrow starts at the shooter's badge and ends on the centre of its cell, in the shooter's hue.
TEST_F(Targeting, ArrowsRunFromTheBadgeToTheirCells) {
  Build(4);
  const engine::Vec2 badge{200, 1700};
  strike->badgePosition = [&](int player) -> std::optional<engine::Vec2> {
    if (player == 2) return badge;
    return std::nullopt;
  };
  strike->MakeArrow(GameHistory{2, 1, -1, {{0, 1}, {99, 1}}});
  std::vector<engine::Node*> arrows;
  for (auto& child : controller->PlaceContent->children())
    if (child->name() == "arrow") arrows.push_back(child.get());
  ASSERT_EQ(arrows.size(), 2u);
  const int cells[] = {0, 99};
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    auto& rt = arrows[i]->rectTransform();
    const engine::Vec3 start = rt.position();
    EXPECT_NEAR(start.x, badge.x, 0.5);
    EXPECT_NEAR(start.y, badge.y, 0.5);
    const float length = rt.sizeDelta().x * rt.lossyScale().x;
    const float angle = rt.localRotationZ() / 57.29578f;
    const engine::Vec2 end{start.x + length * std::cos(angle), start.y + length * std::sin(angle)};
    const engine::Vec2 target = Field(1).cellslist[cells[i]]->GetCenterPosition();
    EXPECT_NEAR(end.x, target.x, 1.0) << "cell " << cells[i];
    EXPECT_NEAR(end.y, target.y, 1.0) << "cell " << cells[i];
    auto* image = arrows[i]->child(0)->GetComponent<engine::Image>();
    ASSERT_TRUE(image);
    const engine::Color hue = engine::HsvToRgb(GUIStrike::PlayerHue(2, 4), 1, 1);
    EXPECT_NEAR(image->color().r, hue.r, 1e-4);
    EXPECT_NEAR(image->color().g, hue.g, 1e-4);
    EXPECT_NEAR(image->color().b, hue.b, 1e-4);
  }
}

TEST(ArrowHue, EachSeatHasItsOwnHue) {
  EXPECT_FLOAT_EQ(GUIStrike::PlayerHue(0, 9), 10.f / 360);
  EXPECT_FLOAT_EQ(GUIStrike::PlayerHue(8, 9), (8 * 40 + 10) / 360.f);
  EXPECT_FLOAT_EQ(GUIStrike::PlayerHue(1, 2), 190.f / 360);
}

// The robot fires its chosen cell with the selected kind, without the fit test.
TEST_F(Targeting, TheRobotFiresItsChosenCell) {
  Build(2);
  Core().gameState->gameTurn->playerturnindex = 1;
  const ShotReport report = strike->RobotShoot(GameHistory{1, 0, -1, {{37, -1}}});
  EXPECT_TRUE(report.fired);
  EXPECT_EQ(shotsended, 1);
  ASSERT_EQ(History(), 1u);
  EXPECT_EQ(Core().gameState->historylist[0].cellslist[0].index, 37);
  EXPECT_EQ(strike->gUIField.get(), &Field(0));
}

}  // namespace
}  // namespace nf::testing
