// SPDX-License-Identifier: GPL-3.0-or-later
// The seats of a match and the order of turns.
#pragma once

#include <string>
#include <vector>

#include "core/player.h"
#include "core/ref.h"

namespace nf {

class CoreController;

class PlayersController {
 public:
  explicit PlayersController(CoreController& core) : coreController(core) {}

  CoreController& coreController;

  // MaxPlayers human seats: playerindex i, netindex "i".
  void Prepare();
  // A uniformly drawn first player; robots may begin.
  void SetRandomTurn();
  // The player whose turn it is, or none when the turn is on no seat.
  Ref<Player> GetCurrentlyTurnPlayer() const;
  Ref<Player> GetPlayerByListIndex(int index) const;
  // Passes the turn to the next seat that is neither out nor gone; full circle keeps it.
  void MoveTurnToNextPlayer();
  void DropPass(int index);
  // The playerindex of the first player with that netindex, or 0.
  int GetIndexPlayerArrowByNetIndex(const std::string& netindex) const;
  // The playerindex of the first connected player, or -1: that device plays robots and absent
  // players in an online match.
  int GetIndexNextPlayerForRobot() const;
  // The player whose turn it is, when that player has left (0 or 1 entry).
  std::vector<Ref<Player>> MarkLeftCurrentTurnPlayers() const;
  // Counts connected players; every other player is marked out.
  int CheckCountPlayersNoLeftGame();
  // Counts players not marked out.
  int CheckCountPlayersNoOutGame() const;
  // True while a connected human is still in the game.
  bool CheckHumanInGame() const;

 private:
  std::vector<Ref<Player>>& List() const;
};

}  // namespace nf
