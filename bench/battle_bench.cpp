// SPDX-License-Identifier: GPL-3.0-or-later
// Battle screen speed: one frame of a nine-seat battle in mid-game at 1080 x 1920 under the
// software renderer (the seas, their cells, marks, labels, ships and background tiles), and the
// refresh of the seas from the history after a shot. Run from a Release build:
//   bench_battle --benchmark_filter=NineSeat
#include <benchmark/benchmark.h>

#include "mid_game.h"

#include "battle/gui_field_controller.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_strike.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"

namespace {

using namespace nf;

// A nine-seat match with 40 shots fired at every sea but the human's: misses, wounded decks and a
// few sunk ships with their rings; the human's fleet shown.
struct NineSeatBoard {
  engine::App app{engine::AppOptions::Headless(1080, 1920)};
  GUIFieldController* controller = nullptr;
  bool ok = false;

  explicit NineSeatBoard(bool tiles = true) {
    nf::testing::ResetCore();
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
    if (app.Init() != engine::App::InitResult::Ok) return;
    auto& core = CoreBuildAll();
    auto settings = CoreConfigController::CoreBuild().TransferGameSettingsByTypeGame(0);
    settings->indexcountplayers = 7;
    core.gameState->gameSettings = settings;
    core.historyController->Prepare();
    core.playersController->Prepare();
    core.fieldsController->Prepare();
    core.shipsController->Prepare();
    StrikeSelect::PrepareForPlayers(core.gameState->dataField);
    auto& players = core.gameState->players->playerslist;
    for (auto& p : players) p->dataplayer->playertype = PlayerType::CPU;
    players[0]->dataplayer->playertype = PlayerType::Human;
    core.gameState->gameTurn->playerturnindex = 0;

    controller = &MakeGuiFieldController(app.canvas());
    GUIStrike& strike = MakeGuiStrike(app.canvas());
    GUIPanelSelectStrike& panel = MakeGuiPanelSelectStrike(app.canvas());
    controller->gUIStrike = &strike;
    strike.gUIFieldController = controller;
    strike.gUIPanelSelectStrike = &panel;
    if (!tiles) controller->bGTiled = nullptr;
    controller->MakeFields(9);

    bench::FireAtEverySeaButTheFirst(core, 40);
    controller->SetFieldFromHistory();
    controller->ShowShipsByFieldIndex(0);
    app.Step(2.0);  // every fill-in and effect has ended
    app.Draw();     // pictures and labels are rasterised once, as on a screen already shown
    ok = true;
  }
};

// state.range(0): 1 with the background tiles under the seas (they cover the whole screen), 0
// without them, to tell the seas' own cost from the tiles' fill.
void BM_FrameNineSeatBattle(benchmark::State& state) {
  NineSeatBoard board(state.range(0) != 0);
  if (!board.ok) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    board.app.scene().RequestRedrawNow();
    board.app.Frame(1.0 / 60);
    board.app.Draw();
  }
}
BENCHMARK(BM_FrameNineSeatBattle)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_RefreshSeasFromHistory(benchmark::State& state) {
  NineSeatBoard board;
  if (!board.ok) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) board.controller->SetFieldFromHistory();
}
BENCHMARK(BM_RefreshSeasFromHistory)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
