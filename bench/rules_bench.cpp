// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the rules on a nine-seat match: the robot's choice on a board in mid-game, the random
// placement of nine fleets (with the mean number of random draws a fleet takes), and the open
// cells of a sea on a 300-entry history. Run from a Release build:
//
//   bench_rules --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/random.h"
#include "platform/services.h"
#include "robot_match.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"

namespace {

using namespace nf;

// A fresh hub with nine robot seats, nine random fleets and an empty history.
CoreController& NineSeatMatch() {
  return bench::RobotMatch(9, 0, 2024);
}

// Robots play single shots against each other until the history holds `entries` entries: a hit
// keeps the turn, a miss passes it, a sunk fleet puts its owner out.
// With `damaged`, play on past that until some sea holds a ship hit but afloat, so that the
// robot has a ship to finish.
bool AnyDamaged(CoreController& core) {
  for (const auto& sea : core.gameState->dataField)
    if (core.shipsController->GetBrockinDeckBrocketShip(*sea)) return true;
  return false;
}

void PlayUntil(CoreController& core, std::size_t entries, bool damaged = false) {
  auto& state = *core.gameState;
  while (state.historylist.size() < entries || (damaged && !AnyDamaged(core))) {
    GameHistory shot = core.logic->Runs();
    if (shot.cellslist.empty()) break;
    shot.playerindex = state.gameTurn->playerturnindex;
    DataField& sea = *state.dataField[shot.fieldindex];
    Cell& cell = shot.cellslist[0];
    cell.result = ShootType::miss;
    if (Ship* ship = core.shipsController->GetShipByIndexDeck(cell.index, sea)) {
      for (auto& deck : ship->decks)
        if (deck.index == cell.index) deck.result = ShootType::hit;
      --ship->life;
      cell.result = ShootType::hit;
    }
    if (core.shipsController->CheckDestroyFieldShips(sea))
      state.players->playerslist[shot.fieldindex]->datagamescore->resultat = ScoreResultat::outgame;
    core.historyController->AddAnyHistory(shot);
    if (!core.historyController->isLastHit()) core.playersController->MoveTurnToNextPlayer();
  }
}

// The robot's choice on a nine-seat board after 300 shots, with a ship to finish. The board does
// not change between choices, so every iteration answers the same question.
void BM_RobotChoiceMidGame(benchmark::State& st) {
  CoreController& core = NineSeatMatch();
  PlayUntil(core, 300, /*damaged=*/true);
  for (auto _ : st) {
    GameHistory choice = core.logic->Runs();
    benchmark::DoNotOptimize(choice);
  }
  // What the board holds: entries of history, seats out, and seas with a ship left to finish.
  int damaged = 0;
  for (const auto& sea : core.gameState->dataField)
    damaged += core.shipsController->GetBrockinDeckBrocketShip(*sea) ? 1 : 0;
  st.counters["history"] = static_cast<double>(core.gameState->historylist.size());
  st.counters["seats_out"] =
      static_cast<double>(9 - core.playersController->CheckCountPlayersNoOutGame());
  st.counters["seas_damaged"] = damaged;
}
BENCHMARK(BM_RobotChoiceMidGame)->Unit(benchmark::kMicrosecond);

// The same board with every damaged ship counted as sunk, so that nothing is left to finish: the
// choice is always a random shot (draw of a sea, the open cells of that sea, draw of a cell).
void BM_RobotRandomShotMidGame(benchmark::State& st) {
  CoreController& core = NineSeatMatch();
  PlayUntil(core, 300);
  for (auto& sea : core.gameState->dataField)
    for (auto& ship : sea->shipslist)
      if (ship.life > 0 && ship.life < static_cast<int>(ship.decks.size())) ship.life = 0;
  for (auto _ : st) {
    GameHistory choice = core.logic->Runs();
    benchmark::DoNotOptimize(choice);
  }
}
BENCHMARK(BM_RobotRandomShotMidGame)->Unit(benchmark::kMicrosecond);

// A new random fleet on each of nine seas, as the match setup does.
void BM_PlaceNineFleets(benchmark::State& st) {
  CoreController& core = NineSeatMatch();
  auto& ships = *core.shipsController;
  auto& seas = core.gameState->dataField;
  double tries = 0;
  for (auto _ : st) {
    for (auto& sea : seas) {
      sea->shipslist = ships.MakeShips();
      tries += ships.RandomStateAllShips(*sea);
    }
    benchmark::ClobberMemory();
  }
  // Random draws per fleet, over every fleet placed (10 is the least: one draw a ship).
  st.counters["tries_per_fleet"] =
      benchmark::Counter(tries / 9.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlaceNineFleets)->Unit(benchmark::kMicrosecond);

// The open cells of one sea, rebuilt from a 300-entry history.
void BM_GetFreeCellsList300(benchmark::State& st) {
  CoreController& core = NineSeatMatch();
  PlayUntil(core, 300);
  int sea = 0;
  std::size_t open = 0;
  for (auto _ : st) {
    auto cells = core.historyController->GetFreeCellsList(sea);
    open += cells.size();
    sea = (sea + 1) % 9;
    benchmark::DoNotOptimize(cells);
  }
  benchmark::DoNotOptimize(open);
}
BENCHMARK(BM_GetFreeCellsList300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
