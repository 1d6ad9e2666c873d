// SPDX-License-Identifier: GPL-3.0-or-later
// The rules the server applies to a table: which device may send the next turn, how a turn is
// refereed, and what the server itself owns in every table (the seats, the fleets, the counter).
// Plain functions over the match records; no storage, and the clock only as an argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "rules/shot_resolution.h"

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

enum class TurnVerdict {
  kAccepted,
  kNotEntitled,  // the sender may not send this turn
  kMovedOn,      // the table's counter is not the one the sender saw
  kNotRunning,   // the match waits for players or has ended
  kBadHistory,   // the history did not grow by exactly one entry (none for the countdown's end)
  kTooEarly,     // a pass by the player on turn before his time is up, or with no time limit
  kLeaverShot,   // a shot in the name of a player who has gone: his turn can only be passed
  kRefusedShot,  // the rules refuse the new entry (see the shot refusal)
};

const char* VerdictName(TurnVerdict verdict);

// Checks who sent a posted turn and when, for a sender proven to hold `sender_seat`. Of the post
// only its counter and its history's length are read: while the start countdown runs (counter 1)
// the history must stay as long as it is, afterwards it must be one entry longer.
TurnVerdict CheckTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat);

// Whether the player on turn may be passed now, `elapsed_ms` into the turn, by the device of
// `sender_seat`: his own device once his time (CountTimer) is up, less a second; the device
// entitled to play for a player who has gone or a robot, at once. With no time limit only those
// passes count.
bool PassAllowed(const nf::GameState& table, int sender_seat, std::int64_t elapsed_ms);

// The table after a countdown's end or a turn: a copy with the counter one higher, the turn
// clock and the chat line cleared, and every token blanked.
nf::GameState NextTable(const nf::GameState& table);

struct TurnOutcome {
  TurnVerdict verdict = TurnVerdict::kNotRunning;
  nf::ShotRefusal refusal = nf::ShotRefusal::none;
  nf::ShotReport report;
  nf::GameState next;  // the new table, when accepted
};

// Referees a turn post: the checks above, then the post's new entry alone (sea, kind and cells;
// everything else the post holds is ignored) is resolved on the table by the one shot function
// with the server's `clock`, and the new table is made of that.
TurnOutcome RefereeTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat,
                        std::int64_t elapsed_ms, const std::string& clock);

// The seat a player takes when he makes or joins a table: his netindex and the name his account
// carries, connected, a fresh score with the bonus coins every seat starts with, no long-term
// figures of the device's telling.
nf::Ref<nf::Player> SeatFor(int seat, const std::string& netindex, const std::string& name);
// A seat still waiting for a player.
nf::Ref<nf::Player> FreeSeat(int seat);
// The sea a player brings: his fleet, when it is a legal one on a sea of `size`, with fresh use
// counters; none otherwise.
std::optional<nf::DataField> OwnSea(const nf::DataField& posted, int size);

// The table as the player of `seat` may see it: while the match runs the other seats' ships
// still afloat are left out (sunk ships stay, and the history still shows every deck hit); his
// own fleet is whole. A match that has ended shows every fleet.
nf::GameState SeatView(const nf::GameState& table, int seat);
// The text of SeatView(table, seat) appended to `out`, written from the table itself: only the
// other seats' fleets are copied, to leave out their ships afloat.
void AppendSeatView(std::string& out, const nf::GameState& table, int seat);

// The text of a seat's view cut around what every poll writes afresh: the turn's clock
// (timestreamsecond) and its chat line (gameMessage). head + the clock's number + middle + the
// chat line's text + tail is the text of the view holding that clock and that line. None when the
// table's text does not take the cut (a clock mark found elsewhere first).
struct SeatViewCut {
  std::string head, middle, tail;
};
std::optional<SeatViewCut> CutSeatView(const nf::GameState& table, int seat);

inline constexpr int kBonusCoinsPerSeat = 2;

// True while at least one seat waits for a player.
bool HasFreeSeat(const nf::GameState& state);
// The first seat waiting for a player, or -1.
int FirstFreeSeat(const nf::GameState& state);

inline constexpr const char* kFreeSeat = "none";

}  // namespace nfserver::table
