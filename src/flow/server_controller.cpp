// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/server_controller.h"

#include <algorithm>
#include <memory>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/date_stamp.h"
#include "core/enums.h"
#include "flow/net_bridge.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "rules/players_controller.h"
#include "rules/ships_controller.h"
#include "rules/strike_charge.h"
#include "rules/strike_rules.h"

namespace nf {

ServerController& ServerController::Of(CoreController& core) {
  if (!core.serverController) core.serverController = std::make_shared<ServerController>(core);
  return *core.serverController;
}

bool ServerController::IsNet() const {
  const auto& state = coreController.gameState;
  return state && state->gameSettings && state->gameSettings->indexgametype == GameType::Net;
}

bool ServerController::ViewOnly() const {
  if (!coreController.flagslocal.viewonly) return false;
  platform::Log("read-only match: nothing is sent or saved");
  return true;
}

void ServerController::ServerSendBegin() {
  if (ViewOnly()) return;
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

ShotReport ServerController::PostShot(const GameHistory& entry) {
  // The other seas' fleets are the server's: it resolves the shot and answers with the table,
  // which the merge then shows. The device posts the table as it knows it, with the new entry.
  auto& state = *coreController.gameState;
  ShotReport report;
  GameHistory shot;
  shot.playerindex = state.gameTurn->playerturnindex;
  shot.fieldindex = entry.cellslist.empty() ? 0 : entry.fieldindex;
  shot.enver = entry.cellslist.empty() ? -1 : entry.enver;
  for (const auto& cell : entry.cellslist) shot.cellslist.push_back(Cell{cell.index, 1});
  report.pass = shot.cellslist.empty();
  report.kind = shot.enver;
  report.cells = static_cast<int>(shot.cellslist.size());

  // The device wallet is this device's own: what the bonus coins of the shooter do not cover.
  const auto& seats = state.players->playerslist;
  const int turn = shot.playerindex;
  if (!report.pass && turn >= 0 && turn < static_cast<int>(seats.size()) &&
      seats[turn]->dataplayer->playertype != PlayerType::CPU && shot.enver >= 0 &&
      shot.enver < StrikeSelect::strikecount) {
    const int price = StrikeSelect::MakeBaseStrikes()[shot.enver].price;
    const int bonus = std::max(0, seats[turn]->datagamescore->bonuscoins);
    report.bonusspent = std::min(bonus, price);
    report.walletcoins = price - report.bonusspent;
    // Taken once the server's table shows the shot taken; a refused shot costs nothing.
    if (report.walletcoins > 0)
      pendingCharge_ = PendingCharge{state.historylist.size(), turn, report.walletcoins};
  }
  report.fired = true;
  if (!netController) return report;
  GameState posted = platform::json::DeepCopy(state);
  posted.historylist.push_back(std::move(shot));
  netController->Turn(posted);
  return report;
}

void ServerController::TakePendingCharge(const GameState& table) {
  if (!pendingCharge_) return;
  const auto& history = table.historylist;
  if (history.size() <= pendingCharge_->entry) return;  // not resolved yet
  const auto& entry = history[pendingCharge_->entry];
  if (entry.playerindex == pendingCharge_->shooter && !entry.cellslist.empty())
    StrikeCharge::InOutCoin(-pendingCharge_->coins);
  pendingCharge_.reset();
}

void ServerController::CheckTheEndGame() {
  // Also marks every player who has left as out, so a winner without opponents ends with 2.
  TestEndOfMatch(*coreController.gameState);
}

ShotReport ServerController::ServerSendShot(const GameHistory& entry,
                                            const std::function<void()>& refresh) {
  if (ViewOnly()) return {};
  auto& state = *coreController.gameState;
  if (IsNet()) return PostShot(entry);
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
  if (ViewOnly()) return;
  if (IsNet()) {
    // The server decides the end and its table brings the new turn; the counter is not
    // advanced here. (This device does not see the fleets still afloat on other seas.)
    if (netController) netController->Turn();
    return;
  }
  CheckTheEndGame();
  ++coreController.gameState->gameTurn->gameturnindex;
  SaveOrErase();
  ServerDataOnceTurn.Raise();
}

void ServerController::ServerReceptionOnBoard(const GameState& table) {
  // A table of the match this device plays never lands on a match shown read-only.
  if (ViewOnly()) return;
  // A table is answered to this seat with the other seats' ships afloat left out.
  if (auto problem = GameStateProblem(table, {.hiddenFleets = true}); !problem.empty()) {
    platform::Log("server table refused: ", problem);
    return;
  }
  auto& state = *coreController.gameState;
  auto& flags = coreController.flagslocal;
  const int local = coreController.localplayer->dataplayer->playerindex;
  // Only the other seats' ships may be left out: this seat's own fleet comes whole.
  if (local >= 0 && local < static_cast<int>(table.dataField.size()) &&
      table.dataField[local]->shipslist.size() != ShipsController::fleet.size()) {
    platform::Log("server table refused: this seat's own fleet is not whole");
    return;
  }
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
    if (auto problem = GameStateProblem(merged, {.hiddenFleets = true}); !problem.empty()) {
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
    TakePendingCharge(table);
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
