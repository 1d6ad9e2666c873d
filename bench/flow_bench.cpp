// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the end of a shot: from the release of a finger on an enemy sea to the refreshed
// battle screen, on the whole game scene (headless, 1080 x 1920) with a nine-seat Single match.
// The timed part is everything the release does at once: the shot, ActionSetTurn with the history
// entry and the screen refresh (UpdateGUIGame), the turn moved on, ServerSendTurn with the save of
// the match on the on-disk store (SQLite, committed), and the opening of the next turn.
//
//   bench_flow --benchmark_filter=ReleaseToRefreshedScreen    median and p99 of single shots
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "battle/action_gui_button.h"
#include "battle/gui_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "commerce/count_access.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "flow/game_controller.h"
#include "flow/match_setup.h"
#include "flow/robot_turn.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/sqlite_store.h"
#include "rules/history_controller.h"
#include "rules/rules_build.h"

namespace {

constexpr int kSeats = 9;

using bench::Percentile99;
using bench::TempFolder;

// The game scene with a nine-seat match in play, the human (seat 0) to fire.
class Bench {
 public:
  bool Open() {
    platform::Services::UseMemory();
    auto store = platform::SqliteStore::Open(folder_.path() / platform::SqliteStore::kFileName);
    if (!store) return false;
    platform::Services::SetStore(std::move(store));
    platform::Random::Seed(7);
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
    app_ = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
    if (app_->Init() != engine::App::InitResult::Ok) return false;
    // The questions of the first match ever (touch calibration, field scaling) are answered.
    nf::CountAccess::notShow("showcalibrate", 1);
    nf::CountAccess::notShow("scalefield", 1);
    scene_ = &nf::BuildGameScene(*app_, 1);
    app_->Step(0.5);
    NewMatch();
    return true;
  }

  void NewMatch() {
    auto& core = nf::CoreBuildAll();
    auto settings = nf::CoreConfigController::CoreBuild().TransferGameSettingsByTypeGame(0);
    settings->indexcountplayers = kSeats - 2;
    settings->indextimerstarted = 0;  // no time limit: the clock never interferes
    core.gameState->gameSettings = settings;
    scene_->matchSetup->DropCountsGame();
    scene_->matchSetup->PrepareGame();
    scene_->matchSetup->ActionStartSettingGame();
    core.gameState->gameTurn->playerturnindex = 0;
    app_->Step(4.2);
  }

  // Puts the turn back on the human and a finger on the next open cell of an enemy sea; false
  // when the match has no target left.
  bool Aim() {
    auto& core = nf::CoreBuildAll();
    if (core.flagslocal.stopgame) NewMatch();
    auto& turn = *core.gameState->gameTurn;
    if (turn.playerturnindex != 0) {
      nf::StopLogic(core);
      turn.playerturnindex = 0;
      scene_->guiController->SetOpenPlayer();
    }
    for (int tries = 0; tries < kSeats; ++tries) {
      const int sea = 1 + next_++ % (kSeats - 1);
      auto& owner = *core.gameState->players->playerslist[sea]->datagamescore;
      if (owner.resultat == nf::ScoreResultat::outgame) continue;
      for (const auto& cell : core.historyController->GetCellsListFromHistory(sea)) {
        if (cell.result != nf::ShootType::empty) continue;
        auto* field = scene_->guiController->gUIFieldController->GetGuiFieldByIndex(sea);
        app_->PointerDown(field->GetSnapPointCellByIndexPlace(cell.index).snappoint);
        app_->Step(1.0 / 60);
        return true;
      }
    }
    return false;
  }

  // The release: everything it does happens before it returns.
  void Release() { app_->PointerUp(); }

  // Lets the effects of the shot play out and fade, as between two real shots.
  void Settle() { app_->Step(1.5, 0.1); }

  std::size_t History() const { return nf::CoreBuildAll().gameState->historylist.size(); }

 private:
  TempFolder folder_;
  std::unique_ptr<engine::App> app_;
  nf::GameScene* scene_ = nullptr;
  int next_ = 0;
};

Bench& TheBench(bool& ok) {
  static Bench bench;
  static bool opened = bench.Open();
  ok = opened;
  return bench;
}

void BM_ReleaseToRefreshedScreen(benchmark::State& state) {
  bool ok = false;
  Bench& bench = TheBench(ok);
  if (!ok) {
    state.SkipWithError("the headless scene cannot be opened");
    return;
  }
  for (auto _ : state) {
    if (!bench.Aim()) {
      bench.NewMatch();
      if (!bench.Aim()) state.SkipWithError("no target");
    }
    const std::size_t before = bench.History();
    const auto start = std::chrono::steady_clock::now();
    bench.Release();
    const auto stop = std::chrono::steady_clock::now();
    if (bench.History() != before + 1) state.SkipWithError("the release fired nothing");
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    bench.Settle();
  }
}
BENCHMARK(BM_ReleaseToRefreshedScreen)
    ->Iterations(1)
    ->Repetitions(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
