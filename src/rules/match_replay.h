// SPDX-License-Identifier: GPL-3.0-or-later
// A finished match played again shot by shot, from its starting fleets, through the one shot
// function. The start is made from the final state: every ship whole where it lay, every match
// counter at zero, the turn on the first shooter; each seat's bonus coins such that the shots it
// paid for take them down to what it held at the end.
#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"

namespace nf {

// The state of `final` before its first shot.
GameState ReplayStart(const GameState& final);

class MatchReplay {
 public:
  explicit MatchReplay(const GameState& final);

  // The shots (and passes) of the match.
  int Shots() const { return static_cast<int>(history_.size()); }
  // The state after the first `n` shots (0: the start), `n` held within 0 ... Shots().
  GameState StateAt(int n) const;
  // The entry that leads from StateAt(n - 1) to StateAt(n).
  const GameHistory& Entry(int n) const { return history_.at(static_cast<std::size_t>(n - 1)); }
  // Shots the shot function did not take as recorded (a seat gone in mid-match moves the turn
  // in ways the history does not hold); they are shown as the match recorded them.
  int Forced() const { return forced_; }

 private:
  // Plays entry `i` on `state` with the shooter's own clock; true when it had to be forced.
  bool Play(GameState& state, std::size_t i) const;
  GameState start_;
  std::vector<GameHistory> history_;
  std::vector<std::string> clocks_;  // each shooter's stamp at the end
  // The state every kCheckpoint shots, so a step back replays only a few.
  static constexpr int kCheckpoint = 32;
  std::vector<GameState> checkpoints_;
  int forced_ = 0;
};

}  // namespace nf
