// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the match flow and where a match lives. Every game type begins a match and
// ends a turn here; only a Net match goes to the server (through the NetBridge the online client
// provides), every other one is saved on this device and its next turn is raised at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "core/game_history.h"
#include "core/game_state.h"
#include "engine/event.h"
#include "rules/shot_resolution.h"

namespace nf {

class CoreController;
class NetBridge;

class ServerController {
 public:
  explicit ServerController(CoreController& core) : coreController(core) {}

  // The hub's ServerController, made and put into the hub's slot on first use.
  static ServerController& Of(CoreController& core);

  CoreController& coreController;
  // The online client, given by the match controller when it starts; none on a device without
  // online play.
  NetBridge* netController = nullptr;

  // Raised after every merged server table.
  static inline engine::Event<> ServerDataOnceTime;
  // Raised when a new turn was taken over from the server, and after every local turn.
  static inline engine::Event<> ServerDataOnceTurn;
  // Raised when the server first reports the local player's fleet sunk.
  static inline engine::Event<> ServerStateOutPlayer;

  // The match is set up and starts: online it is published; otherwise the save slot of its type
  // is started afresh with this state and the turn loop runs.
  void ServerSendBegin();
  // The acting player finished a shot or a pass: the end test, then online the state is posted;
  // otherwise the turn is counted, the match saved (or its slot erased when it ended) and the
  // next turn raised.
  void ServerSendTurn();
  // Ends the turn of the player on turn with `entry` (a shot, or a pass without cells): the one
  // shot function resolves it on the current match with the device clock, the part of the
  // price the bonus coins did not cover comes from the device wallet, `refresh` redraws the
  // screen, and the turn is sent on (ServerSendTurn). An entry the rules refuse is logged and
  // the player passes instead, so the match never stalls on it. Online the entry is posted
  // instead: the server resolves it, and its answer is merged like a polled table.
  ShotReport ServerSendShot(const GameHistory& entry, const std::function<void()>& refresh = {});
  // finishgame 1 when a single fleet is left afloat, then 2 when fewer than two players remain.
  void CheckTheEndGame();
  // Merges a table received from the server. A table that is not a playable match (missing
  // records, seats, seas or cells out of range) is refused and changes nothing.
  void ServerReceptionOnBoard(const GameState& table);

 private:
  bool IsNet() const;
  // True (and logged) while the hub shows a match read-only.
  bool ViewOnly() const;
  // An online shot or pass: posted for the server to resolve. The part of the price the bonus
  // coins do not cover is taken from the wallet once a table shows the shot taken.
  ShotReport PostShot(const GameHistory& entry);
  void TakePendingCharge(const GameState& table);

  struct PendingCharge {
    std::size_t entry = 0;  // the history position the posted shot takes
    int shooter = -1;
    int coins = 0;
  };
  std::optional<PendingCharge> pendingCharge_;
  void SaveOrErase();
};

}  // namespace nf
