// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the seas' tests: a match from the screen fixture, the field controller, the
// targeting and the strike panel wired as the battle screen wires them, and taps handed to them
// in the order the action controller routes them (targeting first, then the zoom).
#pragma once

#include <vector>

#include "battle/gui_field_controller.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_strike.h"
#include "battle/screen_fixture.h"
#include "rules/shot_resolution.h"
#include "rules/strike_charge.h"
#include "rules/strike_rules.h"

namespace nf::testing {

class SeasFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_EQ(app.Init(), engine::App::InitResult::Ok);
  }

  // A match of `seats` seats (seat 0 human, the others robots) with its seas on screen; the
  // turn is on seat 0. A fired shot ends as ActionSetTurn ends it: into the history, grids
  // repainted.
  void Build(int seats, int gametype = GameType::Single) {
    std::vector<int> types(seats, PlayerType::CPU);
    types[0] = PlayerType::Human;
    MakeMatch(gametype, types);
    shotsended = 0;
    StrikeSelect::PrepareForPlayers(Core().gameState->dataField);
    controller = &MakeGuiFieldController(app.canvas());
    strike = &MakeGuiStrike(app.canvas());
    panel = &MakeGuiPanelSelectStrike(app.canvas());
    controller->gUIStrike = strike;
    strike->gUIFieldController = controller;
    strike->gUIPanelSelectStrike = panel;
    strike->onShotEnded = [this] {
      ++shotsended;
      // Resolved and charged as the flow does; the turn stays on the shooter, so that a test
      // may aim again.
      auto& turn = Core().gameState->gameTurn->playerturnindex;
      const int shooter = turn;
      const auto report =
          ResolveShot(*Core().gameState, strike->strikeHistory, "2026/03/01 10:00:00");
      if (report.walletcoins > 0) StrikeCharge::InOutCoin(-report.walletcoins);
      turn = shooter;
      controller->SetFieldFromHistory();
    };
    controller->MakeFields(seats);
    app.Step(0.1);
  }

  GUIField& Field(int index) { return *controller->GetGuiFieldByIndex(index); }

  // The finger point that puts the lower-left cell of a strike of `region` on cell `index` of
  // sea `field`: the image is centred on the finger.
  engine::Vec2 FingerFor(int field, int index, RegionSize region = {1, 1, 0}) {
    GUIField& f = Field(field);
    const engine::Vec2 cell = f.GetDimensionsField() / static_cast<float>(f.fieldsize);
    const engine::Vec2 at = f.GetSnapPointCellByIndexPlace(index).snappoint;
    return {at.x + cell.x * (region.x - 1) * 0.5f, at.y + cell.y * (region.y - 1) * 0.5f};
  }

  // One tap event at a screen point, routed as the action controller routes it.
  void Tap(TapPhase::Value action, int field, engine::Vec2 point) {
    ResultatTap tap;
    tap.action = action;
    tap.tapposoffset = tap.tapposnooffset = point;
    tap.fieldindex = field;
    tap.type = TapType::Shoot;
    tap.isActive = true;
    tap.WithOutMoved = action == TapPhase::Began;
    strike->ToShoot(tap);
    controller->ToScaleField(tap);
  }
  void PressAndRelease(int field, engine::Vec2 point) {
    Tap(TapPhase::Began, field, point);
    Tap(TapPhase::Ended, field, point);
  }

  // Picks strike kind `index` on the panel with enough bonus coins for the turn player.
  void Pick(int index) {
    Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 20;
    panel->ActionShowPanel();
    ASSERT_TRUE(panel->ActionSelected(index)) << "kind " << index;
  }

  std::size_t History() const { return Core().gameState->historylist.size(); }

  GUIFieldController* controller = nullptr;
  GUIStrike* strike = nullptr;
  GUIPanelSelectStrike* panel = nullptr;
  int shotsended = 0;
};

}  // namespace nf::testing
