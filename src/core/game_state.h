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

// Why a state may not be played, or "" when it may: every record present, at most nine seats,
// each seat's playerindex equal to its position, one sea per seat, the turn on a seat (or nobody's
// turn), and every shooter, target sea and cell named by the history and the fleets inside the
// match. A state read from storage or received from the server is refused unless this is "".
std::string GameStateProblem(const GameState& state);
inline bool GameStateValid(const GameState& state) {
  return GameStateProblem(state).empty();
}

}  // namespace nf
