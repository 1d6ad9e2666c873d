// The rules the server applies to a table: which device may send the next turn, what a turn may
// change, and what the server itself owns in every table (the seats' identities, the counter).
// Plain functions over the match records; no storage, no clock.
#pragma once

#include <string>

#include "core/game_state.h"

namespace nfserver::table {

// Every seat sees the table, so no token of any player is ever kept in it or sent with it.
void HideTokens(nf::GameState& state);
void HideTokens(nf::Player& player);

// The first seat in list order whose player is still connected, or -1: its device plays the
// robots' turns and passes for absent players.
int NextPlayerForRobot(const nf::GameState& state);

// The seat whose device may send the next turn, or -1: the player on turn himself, or, when that
// player is a robot or gone, the device of NextPlayerForRobot.
int TurnSender(const nf::GameState& table);

// True when every sea still has the same ships on the same cells (hits and lives may change).
bool FleetsUnchanged(const nf::GameState& before, const nf::GameState& after);

enum class TurnVerdict {
  kAccepted,
  kNotEntitled,  // the sender may not send this turn
  kMovedOn,      // the table's counter is not the one the sender saw
  kNotRunning,   // the match waits for players or has ended
  kBadShape,     // seats or seas differ from the table, or the state is not playable
  kFleetMoved,   // a ship changed its cells
  kBadHistory,   // the history did not grow by exactly the sender's one entry
};

const char* VerdictName(TurnVerdict verdict);

// Checks a posted state against the table, for a sender proven to hold `sender_seat`.
// While the start countdown runs (counter 1) the history must stay as it is; afterwards it must
// grow by one entry in the name of the player whose turn it was.
TurnVerdict CheckTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat);

// The new table made of an accepted turn: the posted state with the server's own fields put back
// (seat identities and connection states, the table's id, the counter one higher, the turn clock
// and the chat line cleared) and every token blanked.
nf::GameState AcceptTurn(const nf::GameState& table, nf::GameState posted);

// True while at least one seat waits for a player.
bool HasFreeSeat(const nf::GameState& state);
// The first seat waiting for a player, or -1.
int FirstFreeSeat(const nf::GameState& state);

inline constexpr const char* kFreeSeat = "none";

}  // namespace nfserver::table
