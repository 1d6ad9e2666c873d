// SPDX-License-Identifier: GPL-3.0-or-later
// What the match flow asks of the online client. The client implements it; until it exists no
// bridge is set, and every online branch of the flow does nothing.
#pragma once

#include <functional>

#include "core/game_state.h"

namespace nf {

class NetBridge {
 public:
  virtual ~NetBridge() = default;

  // Publishes the match that was just set up as a new game on the server.
  virtual void ButtonGameMake() = 0;
  // Posts the whole current GameState as the next table.
  virtual void Turn() = 0;
  // Posts `posted` (the current table with the acting player's new entry) for the server to
  // referee; its answer, the resolved table, is merged as a poll's table is.
  virtual void Turn(const GameState& posted) = 0;
  // Stops polling the table.
  virtual void StopTiks() = 0;
  // Sends the local player's score of the match to the server's score table, when the player has
  // one to send; `answered` runs once the server has answered it (never when nothing was sent).
  virtual void SendScore(std::function<void()> answered) = 0;
  // Leaves the current online game and signs in again for the lobby.
  virtual void ButtonCloseGame() = 0;
  // Play of the online match has begun: it is kept on the device, so that a player whose game
  // crashed or lost its connection can return to it.
  virtual void RememberRunningMatch() {}
  // The online match ended, or the local player is out of it: nothing to return to.
  virtual void ForgetRunningMatch() {}
};

}  // namespace nf
