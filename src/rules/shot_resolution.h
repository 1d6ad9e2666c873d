// SPDX-License-Identifier: GPL-3.0-or-later
// The end of one shot or pass, as one function over a state handed to it. The game (a human's
// release, the robot, a pass when the time is up, the table of an online match) and the game
// server all resolve a turn here, so the same history always gives the same state.
//
// It checks the shot against the rules (the shooter is on turn, the sea may be attacked, the
// kind's region fits and covers only open cells, uses are left; the x7 fires the open cells the
// shooter's device drew), resolves it against the fleet, counts the shooter's figures and the
// kind's use, takes the price from the shooter's bonus coins, records the entry, passes the turn
// after a miss and tests the end of the match. It never reads the hub, the store, the device
// wallet or the device clock: the part of the price the bonus coins do not cover is reported for
// the caller to take from the wallet, and the date stamp is the `clock` handed in.
#pragma once

#include <string>
#include <vector>

#include "core/game_history.h"
#include "core/game_state.h"

namespace nf {

// Why a shot was refused; none when it was taken.
enum class ShotRefusal {
  none,
  notRunning,   // the match has ended, or the state is not a playable one
  notOnTurn,    // the entry is not in the name of the player whose turn it is
  badSea,       // the shooter's own sea, a sea out of range or one whose owner is out
  unknownKind,  // no strike kind with that number, or none whose shape the cells make
  badCells,     // a cell outside the sea, repeated or fired at before, or cells no aim covers
  noShotsLeft,  // the kind's uses in this match are spent
};

const char* ShotRefusalName(ShotRefusal refusal);

// A ship the shot hit, with its life after it.
struct ShipStruck {
  int ship = -1;  // its index in the fleet
  int life = 0;
  bool sunk = false;  // this shot took its last deck
};

// What one shot or pass did.
struct ShotReport {
  bool fired = false;  // false: nothing was fired, charged or recorded
  ShotRefusal refusal = ShotRefusal::none;
  bool pass = false;              // an entry without cells: the turn was given up
  int kind = -1;                  // the strike kind fired (-1 for a pass)
  int cells = 0;                  // cells fired at
  int hits = 0;                   // decks hit
  std::vector<ShipStruck> ships;  // the ships hit, in fleet order of first hit
  int score = 0;                  // the shooter's in-game score after the shot
  int scoregain = 0;              // what the shot added to it
  int usesspent = 0;              // 1 for a fired kind, 0 for a pass
  int bonusspent = 0;             // taken from the shooter's bonus coins
  int walletcoins = 0;     // the rest of the price, for the caller to take from the device wallet
  bool fleetsunk = false;  // the last deck of the aimed sea was hit: its owner is out
  std::vector<int> out;    // seats put out by this shot or pass (sunk fleets, players gone)
  bool kepturn = false;    // at least one deck was hit, so the shooter fires again
  int nextplayer = -1;     // the seat on turn afterwards
  int finishgame = 0;      // the match's end status afterwards: 0 running, 1 one fleet left,
                           // 2 fewer than two players left
};

// Resolves `entry` on `state`. The entry names the shooter (playerindex), the sea (fieldindex),
// the strike kind (enver 0-6; -1 means: infer it from the cells' shape, as old saves hold it) and
// the cells fired at, in firing order; an entry without cells is a pass. Cell results in the
// entry are not trusted: the fleet decides them. `clock` is the "yyyy/MM/dd HH:mm:ss" stamp of
// the shot. A refused entry leaves `state` untouched.
ShotReport ResolveShot(GameState& state, const GameHistory& entry, const std::string& clock);

// The kind an entry was fired with: its enver when that names a kind, else the first kind in
// table order whose aim covers exactly its cells on `state` (before the entry is resolved), else
// -1. A pass has no kind.
int ShotKindOf(const GameState& state, const GameHistory& entry);

// What the seas tell without the fleets: the knowledge view of sea `fieldindex` of `state`
// (size x size cells, the results the history gives, the ring of every sunk ship as misses) and
// its open cells in increasing index order.
std::vector<Cell> SeaKnowledge(const GameState& state, int fieldindex);
std::vector<Cell> OpenCells(const GameState& state, int fieldindex);

// The turn order and the end of a match on `state`, as the hub's controllers apply them to the
// current match: the next seat neither out nor gone (full circle keeps the turn); the only seat
// whose fleet is afloat, or -1; the end test, which also marks every gone player out.
void PassTurn(GameState& state);
int FleetWinner(const GameState& state);
void TestEndOfMatch(GameState& state);

}  // namespace nf
