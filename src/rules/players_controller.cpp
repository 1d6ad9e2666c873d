// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/players_controller.h"

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/shot_resolution.h"

namespace nf {

namespace {

// Fills the seats of a match, finds the player on turn and tells who is still playing, all on the
// player list in the core controller's game state. A seat carries two separate marks: the out
// result in its game score and the ingame status in its network login. CheckCountPlayersNoLeftGame
// turns a lost connection into an out result, which the later counts of players still in then
// respect.
bool IsOut(const Player& p) {
  return p.datagamescore->resultat == ScoreResultat::outgame;
}
bool IsConnected(const Player& p) {
  return p.netdatalogin->status == PlayerNetStatus::ingame;
}

}  // namespace

std::vector<Ref<Player>>& PlayersController::List() const {
  return coreController.gameState->players->playerslist;
}

void PlayersController::Prepare() {
  auto& players = *coreController.gameState->players;
  // The old seats go first, so preparing again does not add to them.
  players.RemoveAll();
  const int count = coreController.gameState->gameSettings->MaxPlayers();
  for (int i = 0; i < count; ++i) {
    auto player = players.AddNew();
    player->dataplayer->playerindex = i;
    player->dataplayer->playertype = PlayerType::Human;
    player->netdatalogin->netindex = std::to_string(i);
  }
}

void PlayersController::SetRandomTurn() {
  coreController.gameState->gameTurn->playerturnindex =
      platform::Random::Range(0, static_cast<int>(List().size()));
}

Ref<Player> PlayersController::GetCurrentlyTurnPlayer() const {
  return GetPlayerByListIndex(coreController.gameState->gameTurn->playerturnindex);
}

Ref<Player> PlayersController::GetPlayerByListIndex(int index) const {
  const auto& list = List();
  // An index outside the list gives null, which callers here test before use.
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[index];
}

void PlayersController::MoveTurnToNextPlayer() {
  PassTurn(*coreController.gameState);
}

void PlayersController::DropPass(int index) {
  if (auto player = GetPlayerByListIndex(index)) player->datagamescore->pass = 0;
}

int PlayersController::GetIndexPlayerArrowByNetIndex(const std::string& netindex) const {
  for (const auto& p : List())
    if (p->netdatalogin->netindex == netindex) return p->dataplayer->playerindex;
  // 0 is also the first seat's index, so the result alone does not show whether a match was found.
  return 0;
}

int PlayersController::GetIndexNextPlayerForRobot() const {
  for (const auto& p : List())
    if (IsConnected(*p)) return p->dataplayer->playerindex;
  return -1;
}

std::vector<Ref<Player>> PlayersController::MarkLeftCurrentTurnPlayers() const {
  std::vector<Ref<Player>> left;
  const auto current = GetCurrentlyTurnPlayer();
  if (!current) return left;
  // The turn is a list position while this compares playerindex; Prepare gives each seat the same
  // value for both.
  const int turnIndex = current->dataplayer->playerindex;
  for (const auto& p : List()) {
    if (IsConnected(*p) || p->dataplayer->playerindex != turnIndex) continue;
    platform::Log(p->dataplayer->playername, " игрок покинул");
    left.push_back(p);
  }
  return left;
}

// This count also writes: a disconnected player becomes out, and reconnecting does not undo that
// here.
int PlayersController::CheckCountPlayersNoLeftGame() {
  int connected = 0;
  for (const auto& p : List()) {
    if (IsConnected(*p))
      ++connected;
    else
      p->datagamescore->resultat = ScoreResultat::outgame;
  }
  return connected;
}

int PlayersController::CheckCountPlayersNoOutGame() const {
  int in = 0;
  for (const auto& p : List())
    if (!IsOut(*p)) ++in;
  return in;
}

bool PlayersController::CheckHumanInGame() const {
  for (const auto& p : List())
    if (!IsOut(*p) && IsConnected(*p) && p->dataplayer->playertype == PlayerType::Human)
      return true;
  return false;
}

}  // namespace nf
