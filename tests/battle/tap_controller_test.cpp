// SPDX-License-Identifier: GPL-3.0-or-later
// Fingers on the seas: what the tap sources report, and which presses may fire.
#include "battle/tap_controller.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/flow_screen_fixture.h"
#include "core/core_config_controller.h"

namespace nf::testing {
namespace {

class Taps : public FlowScreen {
 protected:
  // Every event a sea's tap source sends, with the record as it stood.
  struct Seen {
    bool counted;  // onCompletedResultat (else onCompletedWithoutResultat)
    ResultatTap tap;
  };
  void Listen(int sea) {
    auto* tap = fields->GetGuiFieldByIndex(sea)->tapController.get();
    ASSERT_NE(tap, nullptr);
    tap->onCompletedResultat.AddListener([this](const ResultatTap& r) {
      seen.push_back({true, r});
    });
    tap->onCompletedWithoutResultat.AddListener([this](const ResultatTap& r) {
      seen.push_back({false, r});
    });
  }
  std::vector<Seen> Counted() const {
    std::vector<Seen> out;
    for (const auto& s : seen)
      if (s.counted) out.push_back(s);
    return out;
  }
  // Moves the finger through the points, a frame apart.
  void MoveThrough(const std::vector<engine::Vec2>& points) {
    for (const auto& p : points) {
      app->PointerMove(p, 0);
      app->Step(1.0 / 60);
    }
  }
  // The finger point that puts the lower-left cell of a square strike of `side` cells on `cell`:
  // the strike image is centred on the finger.
  engine::Vec2 AimPoint(int sea, int cell, int side) {
    const auto centre = CellPoint(sea, cell);
    const auto right = CellPoint(sea, cell % 10 < 9 ? cell + 1 : cell - 1);
    const float w = std::abs(right.x - centre.x);
    const float half = (side - 1) * 0.5f * w;
    return centre + engine::Vec2{half, half};
  }
  std::vector<Seen> seen;
};

TEST_F(Taps, APressAndReleaseWithoutMovingIsOneBeganAndOneEnded) {
  StartOnSeat(GameType::Single, 2, 0);
  Listen(1);
  const auto p = CellPoint(1, 44);
  TapAt(p);
  const auto counted = Counted();
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(counted[0].tap.action, TapPhase::Began);
  EXPECT_EQ(counted[1].tap.action, TapPhase::Ended);
  EXPECT_TRUE(counted[1].tap.WithOutMoved);
  EXPECT_EQ(counted[1].tap.fieldindex, 1);
  EXPECT_TRUE(counted[0].tap.isActive) << "the human's turn switched taps on";
  EXPECT_EQ(seen.size(), 4u) << "press and release also reach the zoom";
}

TEST_F(Taps, TheFirstTwoMovesAreAbsorbedUnlessTheSwipeIsLong) {
  const struct {
    const char* name;
    std::vector<engine::Vec2> moves;  // offsets from the press point
    engine::Vec2 reported;            // where the last move reports the finger
  } cases[] = {
      {"jitter of 20 then 100 more", {{10, 0}, {20, 0}, {70, 0}, {120, 0}}, {100, 0}},
      {"a first swipe of 200", {{200, 0}, {210, 0}, {260, 0}}, {260, 0}},
  };
  for (const auto& c : cases) {
    seen.clear();
    StartOnSeat(GameType::Single, 2, 0);
    Listen(1);
    const auto start = CellPoint(1, 0);
    app->PointerDown(start, 0);
    std::vector<engine::Vec2> path;
    for (const auto& m : c.moves) path.push_back(start + m);
    MoveThrough(path);
    const auto counted = Counted();
    ASSERT_FALSE(counted.empty()) << c.name;
    const auto& last = counted.back().tap;
    EXPECT_EQ(last.action, TapPhase::Moved) << c.name;
    EXPECT_FALSE(last.WithOutMoved) << c.name;
    EXPECT_NEAR(last.tapposnooffset.x - start.x, c.reported.x, 0.5f) << c.name;
    EXPECT_EQ(counted.size(), 1 + c.moves.size() - 2) << c.name << ": two moves absorbed";
    app->PointerUp(0);
    app->Step(0.1);
  }
}

TEST_F(Taps, TheFingerOffsetLiftsTheAimButNotTheFinger) {
  Config().configSystem.offsetfinger = {0, 120, 0};
  StartOnSeat(GameType::Single, 2, 0);
  Listen(1);
  const auto p = CellPoint(1, 55);
  app->PointerDown(p, 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].tap.tapposnooffset, engine::Vec3(p));
  EXPECT_EQ(seen[0].tap.tapposoffset, engine::Vec3(p.x, p.y + 120));
  EXPECT_EQ(TapController::InputMouse(), engine::Vec3(p.x, p.y + 120));
}

TEST_F(Taps, AHitKeepsTheTurnAndAMissPassesIt) {
  StartOnSeat(GameType::Friend, 2, 0);
  game->ActionOpenChipPlayer();  // the first friend takes the device
  const int deck = CellOf(1, true);
  TapAt(CellPoint(1, deck));
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History().back().cellslist.at(0).index, deck);
  EXPECT_EQ(History().back().cellslist.at(0).result, ShootType::hit);
  EXPECT_EQ(Turn().playerturnindex, 0) << "a hit keeps the turn";
  EXPECT_FALSE(next->Shown()) << "the same friend keeps the device";
  EXPECT_TRUE(fields->GetGuiFieldByIndex(1)->tapController->tapActive);

  const int water = CellOf(1, false);
  TapAt(CellPoint(1, water));
  ASSERT_EQ(History().size(), 2u);
  EXPECT_EQ(History().back().cellslist.at(0).result, ShootType::miss);
  EXPECT_EQ(Turn().playerturnindex, 1) << "a miss passes the turn";
  app->Step(GUIPlacePlayers::kHandOverDelay + 0.05);
  EXPECT_TRUE(next->Shown()) << "the hand-over panel asks the next friend to take the device";
  EXPECT_FALSE(fields->GetGuiFieldByIndex(0)->tapController->tapActive);
  EXPECT_EQ(Turn().gameturnindex, 4) << "each shot is a turn sent";
}

TEST_F(Taps, PressesThatMayNotFireChangeNothing) {
  const struct {
    const char* name;
    int aimedsea;
    bool outowner;
    bool tapsoff;
    bool secondfinger;
    int strikekind;  // 0: 1x1, 3: 4x4
    int cell;        // -1: a point outside every sea
  } cases[] = {
      {"outside any sea", 1, false, false, false, 0, -1},
      {"the shooter's own sea", 0, false, false, false, 0, 33},
      {"the sea of a player who is out", 2, true, false, false, 0, 33},
      {"while taps are off", 1, false, true, false, 0, 33},
      {"with two fingers", 1, false, false, true, 0, 33},
      {"a 4x4 at column 7", 1, false, false, false, 3, 5 * 10 + 7},
      {"a 4x4 at row 2", 1, false, false, false, 3, 2 * 10 + 3},
  };
  for (const auto& c : cases) {
    StartOnSeat(GameType::Single, 3, 0);
    if (c.outowner)
      Core().gameState->players->playerslist[c.aimedsea]->datagamescore->resultat =
          ScoreResultat::outgame;
    if (c.tapsoff) taps->SetActiveTap(false);
    if (c.strikekind != 0) {
      Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
      ASSERT_TRUE(select->ActionSelected(c.strikekind)) << c.name;
    }
    const auto before = platform::json::ToText(*Core().gameState);
    const int savesBefore = Saves();

    const int side = c.strikekind == 3 ? 4 : 1;
    const engine::Vec2 p = c.cell < 0 ? engine::Vec2{5, 5} : AimPoint(c.aimedsea, c.cell, side);
    app->PointerDown(p, 0);
    if (c.secondfinger) app->PointerDown(p + engine::Vec2{30, 30}, 1);
    app->Step(1.0 / 60);
    if (c.strikekind != 0) {
      EXPECT_TRUE(strike->preshootslist.empty()) << c.name << ": no preview";
    }
    if (c.secondfinger) app->PointerUp(1);
    app->PointerUp(0);
    app->Step(0.1);

    EXPECT_TRUE(platform::json::ToText(*Core().gameState) == before) << c.name;
    EXPECT_EQ(Saves(), savesBefore) << c.name << ": nothing sent or saved";
    EXPECT_TRUE(strike->preshootslist.empty()) << c.name;
    EXPECT_FALSE(strike->newstrike) << c.name << ": no strike image left behind";
  }
}

TEST_F(Taps, A4x4AimedInsideTheSeaPreviewsAndFiresItsSixteenCells) {
  StartOnSeat(GameType::Single, 2, 0);
  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
  ASSERT_TRUE(select->ActionSelected(3));
  const int aim = 5 * 10 + 3;  // column 3, row 5: columns 3-6 of rows 2-5
  app->PointerDown(AimPoint(1, aim, 4), 0);
  app->Step(1.0 / 60);
  EXPECT_EQ(strike->preshootslist.size(), 16u);
  app->PointerUp(0);
  app->Step(1.0 / 60);
  ASSERT_EQ(History().size(), 1u);
  ASSERT_EQ(History()[0].cellslist.size(), 16u);
  EXPECT_EQ(History()[0].cellslist.front().index, aim) << "the aimed row first, left to right";
  EXPECT_EQ(History()[0].cellslist.back().index, 2 * 10 + 6);
}

TEST_F(Taps, LosingFocusMidDragEndsThePressAsARelease) {
  StartOnSeat(GameType::Single, 2, 0);
  Listen(1);
  const int water = CellOf(1, false);
  app->PointerDown(CellPoint(1, water), 0);
  app->Step(1.0 / 60);
  TapController::EndAllTaps();
  const auto counted = Counted();
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(counted.back().tap.action, TapPhase::Ended);
  EXPECT_EQ(History().size(), 1u) << "the release fired the aimed cell";
  // The finger lifted later sends nothing more.
  app->PointerUp(0);
  EXPECT_EQ(Counted().size(), 2u);
}

TEST_F(Taps, AReleaseAfterUnTapStillZoomsOutButCountsNothing) {
  StartOnSeat(GameType::Single, 2, 0);
  Listen(1);
  app->PointerDown(CellPoint(1, 12), 0);
  fields->GetGuiFieldByIndex(1)->tapController->UnTap();
  app->PointerUp(0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen.back().counted);
  EXPECT_EQ(seen.back().tap.action, TapPhase::Ended);
  EXPECT_TRUE(History().empty());
}

// The mouse aims exactly where it points, whatever a touch player left in the settings: no finger
// offset, no zoom, no jitter absorbed. A region is anchored on the cell under the cursor and is
// refused when it sticks out; leaving the sea before the release fires nothing.
TEST_F(Taps, AMouseClickFiresAtTheCellUnderTheCursor) {
  const struct {
    const char* name;
    int kind;               // the strike kind (3 is the 4 x 4 region)
    int press, release;     // cells under the cursor; -1 releases off the seas
    engine::Vec2 nudge;     // off the release cell's centre, in cell widths
    std::vector<int> shot;  // the first and last cells recorded; none: nothing fired
  } cases[] = {
      {"a click on E5", 0, 44, 44, {0, 0}, {44, 44}},
      {"near a cell's corner", 0, 44, 44, {0.4f, -0.4f}, {44, 44}},
      {"three pixels into the next cell", 0, 44, 45, {-0.45f, 0}, {45, 45}},
      {"a 4 x 4 anchored under the cursor", 3, 53, 53, {0, 0}, {53, 26}},
      {"a 4 x 4 that sticks out", 3, 58, 58, {0, 0}, {}},
      {"dragged off the sea", 0, 44, -1, {0, 0}, {}},
  };
  for (const auto& c : cases) {
    Config().configSystem.offsetfinger = {0, 120, 0};
    Config().configSystem.focusfield = true;
    StartOnSeat(GameType::Single, 2, 0);
    Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
    ASSERT_TRUE(select->ActionSelected(c.kind)) << c.name;
    const float scale = fields->PlaceContent->rectTransform().localScale().x;
    const float w = std::abs(CellPoint(1, 1).x - CellPoint(1, 0).x);
    app->PointerDown(CellPoint(1, c.press), -1);
    app->Step(1.0 / 60);
    const engine::Vec2 to =
        c.release < 0 ? engine::Vec2{2, 2} : CellPoint(1, c.release) + c.nudge * w;
    app->PointerMove(to, -1);
    app->Step(1.0 / 60);
    EXPECT_FLOAT_EQ(fields->PlaceContent->rectTransform().localScale().x, scale)
        << c.name << ": the mouse never zooms";
    app->PointerUp(-1);
    app->Step(1.0 / 60);
    if (c.shot.empty()) {
      EXPECT_TRUE(History().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(History().size(), 1u) << c.name;
    EXPECT_EQ(History()[0].fieldindex, 1) << c.name;
    EXPECT_EQ(History()[0].cellslist.front().index, c.shot.front()) << c.name;
    EXPECT_EQ(History()[0].cellslist.back().index, c.shot.back()) << c.name;
  }
}

// A hovering mouse previews what a click would hit, and fires nothing; the cursor is a cross-hair
// only where a click could fire.
TEST_F(Taps, AHoveringMousePreviewsTheStrikeWithoutFiring) {
  StartOnSeat(GameType::Single, 2, 0);
  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
  ASSERT_TRUE(select->ActionSelected(3));
  app->PointerMove(CellPoint(1, 53), -1);
  app->Step(1.0 / 60);
  EXPECT_EQ(strike->preshootslist.size(), 16u);
  EXPECT_EQ(app->events().cursorShape(), engine::CursorShape::Crosshair);
  app->PointerMove(CellPoint(1, 58), -1);  // the 4 x 4 would stick out: nothing to preview
  app->Step(1.0 / 60);
  EXPECT_TRUE(strike->preshootslist.empty());
  EXPECT_EQ(app->events().cursorShape(), engine::CursorShape::Arrow);
  app->PointerMove(CellPoint(1, 53), -1);
  app->PointerMove(CellPoint(0, 53), -1);  // one's own sea
  app->Step(1.0 / 60);
  EXPECT_TRUE(strike->preshootslist.empty());
  EXPECT_TRUE(History().empty());
}

}  // namespace
}  // namespace nf::testing
