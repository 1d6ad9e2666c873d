#include "flow/server_controller.h"

#include <memory>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/date_stamp.h"
#include "core/enums.h"
#include "flow/net_bridge.h"
#include "platform/log.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "rules/strike_charge.h"

namespace nf {

ServerController& ServerController::Of(CoreController& core) {
  if (!core.serverController) core.serverController = std::make_shared<ServerController>(core);
  return *core.serverController;
}

bool ServerController::IsNet() const {
  const auto& state = coreController.gameState;
  return state && state->gameSettings && state->gameSettings->indexgametype == GameType::Net;
}

void ServerController::ServerSendBegin() {
  if (IsNet()) {
    if (netController) netController->ButtonGameMake();
    return;
  }
  // Starting a match of a type discards that type's saved match; the starting state becomes the
  // first saved state.
  auto& saves = coreController.saveController;
  saves.GameStateErase();
  if (!saves.GameStateAddSave(CoreConfigController::limitsaves))
    platform::Log("match start not saved");
  ServerDataOnceTurn.Raise();
}

void ServerController::CheckTheEndGame() {
  // Also marks every player who has left as out, so a winner without opponents ends with 2.
  TestEndOfMatch(*coreController.gameState);
}

ShotReport ServerController::ServerSendShot(const GameHistory& entry,
                                            const std::function<void()>& refresh) {
  auto& state = *coreController.gameState;
  ShotReport report = ResolveShot(state, entry, DateStamp());
  if (!report.fired) {
    platform::Log("shot refused: ", ShotRefusalName(report.refusal));
    GameHistory pass;
    pass.playerindex = state.gameTurn->playerturnindex;
    pass.fieldindex = 0;
    report = ResolveShot(state, pass, DateStamp());
  }
  if (report.walletcoins > 0) StrikeCharge::InOutCoin(-report.walletcoins);
  if (refresh) refresh();
  ServerSendTurn();
  return report;
}

void ServerController::SaveOrErase() {
  auto& saves = coreController.saveController;
  if (coreController.gameState->gameTurn->gameFinishStatus.finishgame != 0) {
    saves.GameStateErase();
  } else if (!saves.GameStateAddSave(CoreConfigController::limitsaves)) {
    platform::Log("turn not saved");
  }
}

void ServerController::ServerSendTurn() {
  CheckTheEndGame();
  if (IsNet()) {
    // The server's table brings the new turn; the counter is not advanced here.
    if (netController) netController->Turn();
    return;
  }
  ++coreController.gameState->gameTurn->gameturnindex;
  SaveOrErase();
  ServerDataOnceTurn.Raise();
}

void ServerController::ServerReceptionOnBoard(const GameState& table) {
  if (auto problem = GameStateProblem(table); !problem.empty()) {
    platform::Log("server table refused: ", problem);
    return;
  }
  auto& state = *coreController.gameState;
  auto& flags = coreController.flagslocal;
  const int local = coreController.localplayer->dataplayer->playerindex;
  const int turn = table.gameTurn->gameturnindex;
  const bool newTurn = turn > 0 && turn > flags.turnscount;

  // The match as it would be after the merge must pass the same check as the table: an old turn
  // brings only its seats, which must still fit the device's seas.
  {
    GameState merged = state;
    merged.players = table.players;
    if (turn == 0 || newTurn) merged.gameSettings = table.gameSettings;
    if (newTurn) {
      merged.gameTurn = table.gameTurn;
      merged.historylist = table.historylist;
      merged.dataField = table.dataField;
    }
    if (auto problem = GameStateProblem(merged); !problem.empty()) {
      platform::Log("server table refused: merged, ", problem);
      return;
    }
  }

  // 1. The first table that shows the local fleet sunk tells the player once: the players are
  // copied just below, so the next table finds the same standing on both sides.
  const auto& seats = table.players->playerslist;
  const auto& mine = state.players ? state.players->playerslist : seats;
  if (local >= 0 && local < static_cast<int>(seats.size()) &&
      seats[local]->datagamescore->resultat == ScoreResultat::outgame &&
      (local >= static_cast<int>(mine.size()) ||
       mine[local]->datagamescore->resultat != ScoreResultat::outgame)) {
    ServerStateOutPlayer.Raise();
  }

  // 2.-4. Seats, turn clock and chat follow every table; the settings only while waiting.
  state.gameTurn->timestreamsecond = table.gameTurn->timestreamsecond;
  state.gameTurn->gameMessage = table.gameTurn->gameMessage;
  state.players = table.players;
  if (turn == 0) state.gameSettings = table.gameSettings;

  // 5. The turn, the shots and the seas change only when the server's counter passes the last
  // one taken over, so an older table arriving late cannot roll a turn back.
  if (newTurn) {
    flags.turnscount = turn;
    state.gameSettings = table.gameSettings;
    state.gameTurn = table.gameTurn;
    state.historylist = table.historylist;
    state.dataField = table.dataField;
    ServerDataOnceTurn.Raise();
  }
  ServerDataOnceTime.Raise();
}

}  // namespace nf
