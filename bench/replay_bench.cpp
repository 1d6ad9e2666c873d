// SPDX-License-Identifier: GPL-3.0-or-later
// Replays of finished matches: making the replay of a whole nine-seat match (every shot through
// the shot function, a checkpoint every 32 shots), a step back from its middle, and keeping a
// match in a store that already holds twenty nine-seat matches, then listing them.
#include <benchmark/benchmark.h>

#include "core/core_controller.h"
#include "core/enums.h"
#include "core/finished_matches.h"
#include "platform/services.h"
#include "robot_match.h"
#include "rules/logic.h"
#include "rules/match_replay.h"
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"

namespace {

using namespace nf;

// A nine-seat robot match played to its end through the shot function, as the game plays it.
GameState NineSeatFinishedMatch() {
  CoreController& core = bench::RobotMatch(9, 0, 2026);
  auto& state = *core.gameState;
  StrikeSelect::PrepareForPlayers(state.dataField);  // the strike counters the rules check
  state.gameTurn->gameturnindex = 2;
  while (state.gameTurn->gameFinishStatus.finishgame == 0) {
    GameHistory shot = core.logic->Runs();
    if (shot.cellslist.empty()) break;
    shot.playerindex = state.gameTurn->playerturnindex;
    if (!ResolveShot(state, shot, "2026/12/25 10:00:00").fired) break;
  }
  return state;
}

const GameState& Final() {
  static const GameState final = NineSeatFinishedMatch();
  return final;
}

void BM_ReplayOfANineSeatMatch(benchmark::State& st) {
  const GameState& final = Final();
  for (auto _ : st) {
    MatchReplay replay(final);
    benchmark::DoNotOptimize(replay.Shots());
  }
  st.counters["shots"] = static_cast<double>(final.historylist.size());
}
BENCHMARK(BM_ReplayOfANineSeatMatch)->Unit(benchmark::kMillisecond);

void BM_StepBackInTheMiddle(benchmark::State& st) {
  const MatchReplay replay(Final());
  // The worst step back: the shot just before a checkpoint replays 31 shots from the one before.
  const int shot = (replay.Shots() / 2 / 32) * 32 + 31;
  for (auto _ : st) {
    GameState state = replay.StateAt(shot);
    benchmark::DoNotOptimize(state.historylist.size());
  }
}
BENCHMARK(BM_StepBackInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_KeepAMatchAmongTwentyAndList(benchmark::State& st) {
  platform::Services::UseMemory();
  const GameState& final = Final();
  for (int i = 0; i < FinishedMatches::kept; ++i)
    FinishedMatches::Keep(final, 0, "2026/12/25 10:00:00");
  for (auto _ : st) {
    FinishedMatches::Keep(final, 0, "2026/12/25 10:00:00");
    benchmark::DoNotOptimize(FinishedMatches::List().size());
  }
  st.counters["bytes_a_match"] =
      static_cast<double>(platform::Services::Store().GetString(FinishedMatches::Key(0)).size());
}
BENCHMARK(BM_KeepAMatchAmongTwentyAndList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
