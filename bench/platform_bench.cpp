// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the platform pieces every save goes through: the on-disk key-value store with a
// 60 KB value (the size of a large saved match) and the JSON form of a 60 KB tree of records.
//
//   bench_platform --benchmark_filter=Store    per-Save figures: median and p99 of single Saves
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/json_form.h"
#include "platform/sqlite_store.h"

namespace {

using bench::Percentile99;
using bench::TempFolder;

// One repetition is one SetString of 60 KB and one Save (a commit with full sync), so the
// statistics over the repetitions are those of single Saves.
void BM_StoreSetString60KAndSave(benchmark::State& state) {
  static TempFolder folder;
  static auto store = platform::SqliteStore::Open(folder.path() / "bench.sqlite");
  if (!store) {
    state.SkipWithError("store cannot be opened");
    return;
  }
  // Every repetition stores a value that differs in every page from the one before, as a new
  // saved match does: SQLite skips pages that did not change, which would flatter the figure.
  static int round = 0;
  std::string value(60 * 1024, static_cast<char>('a' + round++ % 26));
  for (auto _ : state) {
    store->SetString("savestates_0_0", value);
    if (!store->Save()) state.SkipWithError("Save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
}
BENCHMARK(BM_StoreSetString60KAndSave)
    ->Iterations(1)
    ->Repetitions(400)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

// ---- the JSON form over a tree shaped like a match: seas of cells and ships, shared records ----

struct Cell {
  int index = -1;
  int result = -1;
  NF_FIELDS(Cell, index, result);
};

struct Ship {
  int decks = 1;
  bool sunk = false;
  std::vector<Cell> cells;
  NF_FIELDS(Ship, decks, sunk, cells);
};

struct Sea {
  std::string owner;
  float rating = 0.0f;
  std::vector<Cell> cells;
  std::vector<Ship> ships;
  NF_FIELDS(Sea, owner, rating, cells, ships);
};

struct Match {
  std::string netindex;
  int gameturnindex = 0;
  std::vector<platform::Ref<Sea>> seas;
  NF_FIELDS(Match, netindex, gameturnindex, seas);
};

// Adds seas until the text is about 60 KB.
Match MakeMatch() {
  Match m;
  m.netindex = "match-0001";
  m.gameturnindex = 42;
  for (int s = 0; platform::json::ToText(m).size() < 60 * 1024; ++s) {
    auto sea = platform::New<Sea>();
    sea->owner = "Игрок " + std::to_string(s);
    sea->rating = 12.5f * static_cast<float>(s);
    for (int c = 0; c < 100; ++c) sea->cells.push_back(Cell{c, c % 3 - 1});
    for (int k = 0; k < 10; ++k) {
      Ship ship{4 - k / 3, k % 2 == 0, {}};
      for (int d = 0; d < ship.decks; ++d) ship.cells.push_back(Cell{k * 10 + d, 0});
      sea->ships.push_back(ship);
    }
    m.seas.push_back(sea);
  }
  return m;
}

void BM_JsonWrite60K(benchmark::State& state) {
  const Match m = MakeMatch();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = platform::json::ToText(m);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_JsonWrite60K)->Unit(benchmark::kMicrosecond);

void BM_JsonRead60K(benchmark::State& state) {
  const std::string text = platform::json::ToText(MakeMatch());
  for (auto _ : state) {
    auto m = platform::json::FromText<Match>(text);
    if (!m) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(m);
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonRead60K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
