// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the core model: the JSON form of a full nine-seat match with 300 history entries, the
// check of a stored match, and one save of the match after a turn (GameStateAddSave, including
// the flush) on the on-disk store and, for comparison, in memory.
//
//   bench_core --benchmark_filter=AddSave    median and p99 of single saves
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_controller.h"
#include "core/sample_match.h"
#include "platform/json_form.h"
#include "platform/services.h"
#include "platform/sqlite_store.h"

namespace {

namespace json = platform::json;

using bench::Percentile99;
using bench::TempFolder;

constexpr int kSeats = 9;
constexpr int kHistory = 300;

// The writer the saves use: the JSON form's direct writer.
void BM_GameStateWrite(benchmark::State& state) {
  const auto match = nf::testing::SampleMatch(kSeats, kHistory);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = platform::json::ToText(*match);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GameStateWrite)->Unit(benchmark::kMicrosecond);

void BM_GameStateRead(benchmark::State& state) {
  const std::string text = json::ToText(*nf::testing::SampleMatch(kSeats, kHistory));
  for (auto _ : state) {
    auto match = json::FromText<nf::GameState>(text);
    if (!match) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(match);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GameStateRead)->Unit(benchmark::kMicrosecond);

// The same text through the document-tree reader the direct one replaced, for comparison.
void BM_GameStateReadTree(benchmark::State& state) {
  const std::string text = json::ToText(*nf::testing::SampleMatch(kSeats, kHistory));
  for (auto _ : state) {
    auto match = json::ReadTree<nf::GameState>(text, nullptr);
    if (!match) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(match);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_GameStateReadTree)->Unit(benchmark::kMicrosecond);

void BM_GameStateProblem(benchmark::State& state) {
  const auto match = nf::testing::SampleMatch(kSeats, kHistory);
  for (auto _ : state) {
    auto problem = nf::GameStateProblem(*match);
    benchmark::DoNotOptimize(problem);
  }
}
BENCHMARK(BM_GameStateProblem)->Unit(benchmark::kMicrosecond);

// The hub holding the full match, its slot already holding two states, so every save writes the
// largest slot a match makes.
nf::CoreController& HubWithFullMatch() {
  nf::CoreController::Reset();
  auto& core = nf::CoreController::CoreBuild();
  core.gameState = nf::testing::SampleMatch(kSeats, kHistory);
  core.gameState->gameSettings->indexgametype = 0;
  core.saveController.GameStateAddSave();
  core.saveController.GameStateAddSave();
  return core;
}

// One repetition is one save after one turn: the turn counter moves, the state is appended to
// the slot, the slot is written and the store committed.
void AddSaveLoop(benchmark::State& state) {
  auto& core = HubWithFullMatch();
  for (auto _ : state) {
    ++core.gameState->gameTurn->gameturnindex;
    if (!core.saveController.GameStateAddSave()) state.SkipWithError("save failed");
  }
  state.counters["slot_bytes"] =
      static_cast<double>(platform::Services::Store().GetString("savestates_Single_0").size());
  nf::CoreController::Reset();
}

void BM_GameStateAddSaveSqlite(benchmark::State& state) {
  static TempFolder folder;
  auto store = platform::SqliteStore::Open(folder.path() / "store.sqlite");
  if (!store) {
    state.SkipWithError("store cannot be opened");
    return;
  }
  platform::Services::SetStore(std::move(store));
  AddSaveLoop(state);
}
BENCHMARK(BM_GameStateAddSaveSqlite)
    ->Iterations(1)
    ->Repetitions(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

void BM_GameStateAddSaveMemory(benchmark::State& state) {
  platform::Services::UseMemory();
  AddSaveLoop(state);
}
BENCHMARK(BM_GameStateAddSaveMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
