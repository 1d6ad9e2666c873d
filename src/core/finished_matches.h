// SPDX-License-Identifier: GPL-3.0-or-later
// The finished matches this device keeps for replays and the player's record: the last twenty,
// local and online alike, each under a key of its own ("finishedmatch_0" ... "finishedmatch_19"),
// apart from the resumable saves. A match is kept as its final state, which holds all a replay
// needs: the seats and their names, the settings, the fleets where they lay and every shot.
//
// What comes back from the store is checked as any stored match is: an entry that cannot be read,
// or is no finished match, is skipped (and its slot taken by the next match kept).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/ref.h"

namespace nf {

struct FinishedMatch {
  int number = -1;     // counts the matches kept on this device; the newest holds the highest
  std::string date;    // "yyyy/MM/dd HH:mm:ss", when it ended
  int localseat = -1;  // the seat of this device's player; -1 when it had none
  Ref<GameState> gamestate = New<GameState>();  // the state the last shot left, results counted
  NF_FIELDS(FinishedMatch, number, date, localseat, gamestate);
};

class FinishedMatches {
 public:
  static constexpr int kept = 20;
  static constexpr int kNumberLimit = 1000000000;
  // More entries than any match plays (nine seas of a hundred cells, and passes of at least 15
  // seconds each for a day) is no match this game kept; a replay would only spend the memory.
  static constexpr std::size_t kHistoryLimit = 6000;

  // The store key of slot `slot` (0 ... kept - 1).
  static std::string Key(int slot);
  // Keeps `state` as the newest match, in place of the oldest once twenty are kept. The account
  // tokens of its seats are left out. False when the match is not a finished one or could not be
  // stored.
  static bool Keep(const GameState& state, int localseat, const std::string& date);
  // The kept matches, newest first.
  static std::vector<FinishedMatch> List();
  // Why a kept entry is not used, or "" when it may be.
  static std::string Problem(const FinishedMatch& match);
};

}  // namespace nf
