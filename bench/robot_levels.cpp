// SPDX-License-Identifier: GPL-3.0-or-later
// The robot levels: how many shots each needs to sink a random fleet, and how long one decision
// takes on a nine-seat board. Fleets are placed as a match places them and every shot goes
// through the game's own shot function. Run from a Release build:
//
//   bench_robot_levels
//
// The shots benchmark sinks `fleets` fleets in one iteration (20 000 by default) and reports the
// mean; the decision benchmark plays whole nine-seat robot matches and reports the median and the
// 90th percentile of a decision, in microseconds.
//
// The shots benchmark also splits a game's misses by kind (per game): while finishing a ship hit
// once (miss_finish_first) or more (miss_finish_end), and while hunting next to a ship of two
// decks or more (miss_next_ship), next to single-deckers only (miss_next_single) or next to no
// ship (miss_empty); shots_longest_N and misses_longest_N are a game's shots and misses while the
// longest ship afloat has N decks (N = 1: only single-deckers are left).
// NF_FLEETS sets the number of fleets, NF_SEED the first seed (7000 by default), so a change can
// be tried on fleets apart from the ones it is judged on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/random.h"
#include "platform/services.h"
#include "robot_match.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/robot_levels.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"

namespace {

using namespace nf;

constexpr int kLongestShip = 4;
constexpr const char* kClock = "2026/03/01 10:00:00";

CoreController& Match(int seats, int level, std::uint64_t seed) {
  CoreController& core = bench::RobotMatch(seats, level, seed);
  StrikeSelect::PrepareForPlayers(core.gameState->dataField);
  core.gameState->gameTurn->gameturnindex = 2;
  return core;
}

// A fresh random fleet on sea 1 and an empty history.
void NewFleet(CoreController& core) {
  auto& state = *core.gameState;
  auto& sea = *state.dataField[1];
  sea.shipslist = core.shipsController->MakeShips();
  core.shipsController->RandomStateAllShips(sea);
  state.historylist.clear();
  for (auto& p : state.players->playerslist) p->datagamescore->resultat = ScoreResultat::ingame;
  StrikeSelect::PrepareForPlayers(state.dataField);
  state.gameTurn->playerturnindex = 0;
  state.gameTurn->gameturnindex = 2;
  state.gameTurn->gameFinishStatus.finishgame = 0;
}

// Where a robot's misses go, by kind and by stage; a game's hits are always its twenty decks, so
// misses are all a level can save.
struct Misses {
  double finishingFirst = 0;  // a ship wounded in one deck: which way it lies is still open
  double finishingEnd = 0;    // a ship wounded in two decks or more: past one of its ends
  double nextToShip = 0;      // hunting, in the ring of a ship of two decks or more
  double nextToSingle = 0;    // hunting, in the ring of single-deckers only
  double empty = 0;           // hunting, next to no ship
  // Shots and misses by the deck count of the longest ship afloat when they were fired.
  std::array<double, kLongestShip + 1> shotsByLongest{}, missesByLongest{};
};

// Counts the miss at `cell` on `sea` by its kind; `woundedDecks` is the most decks hit on a ship
// still afloat when it was fired.
void CountMiss(const DataField& sea, int size, int cell, int woundedDecks, Misses& m) {
  if (woundedDecks > 0) {
    ++(woundedDecks == 1 ? m.finishingFirst : m.finishingEnd);
    return;
  }
  const int r = cell / size, c = cell % size;
  int longest = 0;
  for (const auto& ship : sea.shipslist)
    for (const auto& deck : ship.decks) {
      const int dr = deck.index / size - r, dc = deck.index % size - c;
      if (deck.index >= 0 && dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1)
        longest = std::max(longest, static_cast<int>(ship.decks.size()));
    }
  ++(longest >= 2 ? m.nextToShip : longest == 1 ? m.nextToSingle : m.empty);
}

// Seat 0 fires single shots at sea 1 until its fleet is sunk; the shots it took.
int SinkOneFleet(CoreController& core, Misses& misses) {
  auto& state = *core.gameState;
  const auto& sea = *state.dataField[1];
  int shots = 0;
  for (;;) {
    state.gameTurn->playerturnindex = 0;
    GameHistory shot = core.logic->Runs();
    if (shot.cellslist.empty()) return shots;
    shot.playerindex = 0;
    shot.enver = 0;
    int woundedDecks = 0;
    int longest = 0;
    for (const auto& ship : sea.shipslist) {
      const int decks = static_cast<int>(ship.decks.size());
      if (ship.life > 0 && ship.life < decks)
        woundedDecks = std::max(woundedDecks, decks - ship.life);
      if (ship.life > 0) longest = std::max(longest, decks);
    }
    const int cell = shot.cellslist.front().index;
    const ShotReport report = ResolveShot(state, shot, kClock);
    if (!report.fired) return -1;
    ++shots;
    if (longest <= kLongestShip) {
      ++misses.shotsByLongest[longest];
      if (report.hits == 0) ++misses.missesByLongest[longest];
    }
    if (report.hits == 0)
      CountMiss(sea, state.gameSettings->FieldSize(), cell, woundedDecks, misses);
    if (report.fleetsunk) return shots;
  }
}

void BM_ShotsToSinkAFleet(benchmark::State& st) {
  const int level = static_cast<int>(st.range(0));
  const int fleets = std::getenv("NF_FLEETS") ? std::atoi(std::getenv("NF_FLEETS"))
                                              : static_cast<int>(st.range(1));
  // The benchmark's own fleets come from seeds 7000 on; NF_SEED moves them, so a change can be
  // tried on other fleets than the ones it is judged on.
  const std::uint64_t seedBase =
      std::getenv("NF_SEED") ? std::strtoull(std::getenv("NF_SEED"), nullptr, 10) : 7000;
  double total = 0;
  int done = 0, failed = 0;
  Misses misses;
  for (auto _ : st) {
    for (int f = 0; f < fleets; ++f) {
      // A new match every thousand fleets, so the shooter's match counters stay within what one
      // match can hold.
      static CoreController* match = nullptr;
      if (f % 1000 == 0) match = &Match(2, level, seedBase + 100 * level + f / 1000);
      CoreController& core = *match;
      NewFleet(core);
      const int shots = SinkOneFleet(core, misses);
      if (shots < 0) {
        ++failed;
        continue;
      }
      total += shots;
      ++done;
    }
  }
  const double games = done ? done : 1;
  st.counters["mean_shots"] = done ? total / done : 0;
  st.counters["fleets"] = done;
  st.counters["refused"] = failed;
  // Misses per game by kind.
  st.counters["miss_finish_first"] = misses.finishingFirst / games;
  st.counters["miss_finish_end"] = misses.finishingEnd / games;
  st.counters["miss_next_ship"] = misses.nextToShip / games;
  st.counters["miss_next_single"] = misses.nextToSingle / games;
  st.counters["miss_empty"] = misses.empty / games;
  for (int n = 1; n <= kLongestShip; ++n) {
    st.counters["shots_longest_" + std::to_string(n)] = misses.shotsByLongest[n] / games;
    st.counters["misses_longest_" + std::to_string(n)] = misses.missesByLongest[n] / games;
  }
}
BENCHMARK(BM_ShotsToSinkAFleet)
    ->ArgNames({"level", "fleets"})
    ->Args({RobotLevel::Easy, 20000})
    ->Args({RobotLevel::Standard, 20000})
    ->Args({RobotLevel::Hard, 20000})
    ->Args({RobotLevel::Admiral, 20000})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Nine robots of one level play whole matches; every decision is timed on its own.
void BM_DecisionNineSeats(benchmark::State& st) {
  const int level = static_cast<int>(st.range(0));
  std::vector<double> micros;
  std::uint64_t seed = 100;
  for (auto _ : st) {
    CoreController& core = Match(9, level, seed++);
    auto& state = *core.gameState;
    for (int n = 0; n < 5000; ++n) {
      const auto start = std::chrono::steady_clock::now();
      GameHistory shot = core.logic->Runs();
      const auto stop = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      if (shot.cellslist.empty()) break;
      shot.playerindex = state.gameTurn->playerturnindex;
      shot.enver = 0;
      const ShotReport report = ResolveShot(state, shot, kClock);
      if (!report.fired || report.finishgame) break;
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    st.counters["median_us"] = micros[micros.size() / 2];
    st.counters["p90_us"] = micros[micros.size() * 9 / 10];
    st.counters["decisions"] = static_cast<double>(micros.size());
  }
}
BENCHMARK(BM_DecisionNineSeats)
    ->ArgName("level")
    ->DenseRange(0, 3)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
