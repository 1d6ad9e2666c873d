// SPDX-License-Identifier: GPL-3.0-or-later
// The whole battle screen's speed: one frame of a nine-seat battle in mid-game at 1080 x 1920 under
// the software renderer, with everything the game draws over the seas (the decoration turning and
// drifting as it does by default, the status line, the badges with avatars, names, scores and
// fleet summaries, the action bar).
#include <benchmark/benchmark.h>

#include "mid_game.h"

#include "app/game_scene.h"
#include "battle/gui_controller.h"
#include "commerce/count_access.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/renderer.h"
#include "flow/match_setup.h"
#include "flow/robot_turn.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "toolkit/ask_panel.h"

namespace {

using namespace nf;

// A nine-seat robot match started from the menu, past its countdown, with 30 shots fired at every
// sea but the human's: misses, wounded decks and sunk ships with their rings.
struct NineSeatScene {
  std::unique_ptr<engine::App> app;
  bool ok = false;

  NineSeatScene() {
    nf::testing::ResetCore();
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
    if (app->Init() != engine::App::InitResult::Ok) return;
    GameScene& scene = BuildGameScene(*app, 1);
    app->Step(0.1);
    // A robot match of nine seats, set up and started as its setup screen does.
    auto& config = CoreConfigController::CoreBuild();
    auto settings = config.TransferGameSettingsByTypeGame(GameType::Single);
    settings->indexcountplayers = 7;
    CoreController::CoreBuild().gameState->gameSettings = settings;
    // The touch calibration screen of the first match setup ever counts as seen.
    CountAccess::notShow("showcalibrate", 1);
    scene.matchSetup->DropCountsGame();
    scene.matchSetup->PrepareGame();
    scene.matchSetup->ActionStartSettingGame();
    if (auto* ask = AskPanel::Instance()) ask->Hide();
    app->Step(4.2);

    auto& core = CoreController::CoreBuild();
    bench::FireAtEverySeaButTheFirst(core, 30);
    // The robots hold their fire while frames are measured.
    StopLogic(core);
    scene.guiController->UpdateGUIGame();
    app->Step(2.0);  // the effects of the refresh have played out
    app->Draw();     // pictures and labels are rasterised once, as on a screen already shown
    ok = true;
  }
};

// The argument is the number of drawing threads; 0 is the renderer's own choice (one a core, at
// most four).
void BM_FrameNineSeatBattleScreen(benchmark::State& state) {
  NineSeatScene scene;
  if (!scene.ok) {
    state.SkipWithError("no font");
    return;
  }
  if (auto* renderer = scene.app->renderer())
    renderer->SetDrawThreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.app->scene().RequestRedrawNow();
    scene.app->Frame(1.0 / 60);
    scene.app->Draw();
  }
}
BENCHMARK(BM_FrameNineSeatBattleScreen)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
