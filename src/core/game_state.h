// SPDX-License-Identifier: GPL-3.0-or-later
// The whole match: players, settings, turn, history and seas.
#pragma once

#include <string>
#include <vector>

#include "core/data_field.h"
#include "core/game_history.h"
#include "core/game_settings.h"
#include "core/game_turn.h"
#include "core/player.h"
#include "core/ref.h"

namespace nf {

struct GameState {
  Ref<Players> players = New<Players>();
  Ref<GameSettings> gameSettings = New<GameSettings>();
  Ref<GameTurn> gameTurn = New<GameTurn>();
  std::vector<GameHistory> historylist;  // oldest first
  // One sea per player: the sea at position i belongs to the player whose playerindex is i.
  std::vector<Ref<DataField>> dataField;
  NF_FIELDS(GameState, players, gameSettings, gameTurn, historylist, dataField);
};

// The form of state a check expects.
struct StateCheck {
  // A table answered to one seat, which leaves out the ships still afloat on other seas: a sea
  // may hold fewer than ten ships, each of those shown still in its fleet place and legal.
  bool hiddenFleets = false;
  // A table answered to a spectator: no ship afloat on any sea. Every ship shown is sunk, in its
  // fleet place and legal; implies hiddenFleets.
  bool sunkOnly = false;
};

// Why a state may not be played, or "" when it may: every record present; two to nine seats, as
// many as the settings' MaxPlayers and as the seas; each seat's playerindex equal to its position
// and its playertype a known one; on every sea the ten ships of the fleet in fleet order, each a
// straight run of cells inside the sea, none overlapping or touching another, its life the count
// of its decks not hit, and seven strike counters; match counters within kMatchCounterLimit; once
// play has begun the turn on a seat (before, possibly nobody's); and every shooter, target sea and
// cell named by the history inside the match. A state read from storage or received from the
// server is refused unless this is "".
std::string GameStateProblem(const GameState& state, const StateCheck& check = {});
inline bool GameStateValid(const GameState& state, const StateCheck& check = {}) {
  return GameStateProblem(state, check).empty();
}

}  // namespace nf
