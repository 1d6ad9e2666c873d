// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/match_setup.h"

#include <string>

#include "commerce/count_access.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "flow/game_controller.h"
#include "flow/match_feedback.h"
#include "flow/menu_routes.h"
#include "flow/net_bridge.h"
#include "flow/robot_turn.h"
#include "flow/server_controller.h"
#include "platform/log.h"
#include "platform/services.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/score_controller.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"
#include "text/localization_text.h"

namespace nf {
namespace {

// Bonus coins every seat gets when a match starts; strikes are paid from them first.
constexpr int kBonusCoinsPerSeat = 2;

}  // namespace

MatchSetup::MatchSetup()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

void MatchSetup::PrepareGame() {
  auto& core = coreController;
  auto& state = *core.gameState;
  const auto& names = coreConfigController.configSystem.playernames;

  core.historyController->Prepare();
  core.playersController->Prepare();
  core.fieldsController->Prepare();
  core.shipsController->Prepare();
  StrikeSelect::PrepareForPlayers(state.dataField);

  auto& seats = state.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    // A seat without a configured name reads as the settings screen would name it.
    const bool named = i < names.size() && !names[i].empty();
    seats[i]->dataplayer->playername = named ? names[i] : "№" + std::to_string(i + 1);
  }

  auto& turn = *state.gameTurn;
  switch (state.gameSettings->indexgametype) {
    case GameType::Single:
      turn.gameturnindex = 1;
      for (std::size_t i = 0; i < seats.size(); ++i) {
        auto& player = *seats[i]->dataplayer;
        if (i == 0) {
          player.playertype = PlayerType::Human;
        } else {
          player.playertype = PlayerType::CPU;
          player.playername = LocalizationText::index36() + "_" + std::to_string(i);
        }
      }
      core.shipsController->ShipLocalLoad();
      break;
    case GameType::Friend:
      turn.gameturnindex = 1;
      break;
    case GameType::Net:
      if (!seats.empty()) {
        // Seat 0 is the local player's own record, so what the login set stays with the seat.
        auto& local = core.localplayer;
        local->dataplayer->playerindex = 0;
        // The same record, with its login; the figures of an earlier match do not come along.
        local->datagamescore = New<DataGameScore>();
        seats[0] = local;
        core.shipsController->ShipLocalLoad();
        platform::Log("local player ", local->dataplayer->playername);
      }
      for (std::size_t i = 1; i < seats.size(); ++i) {
        seats[i]->dataplayer->playername = "...";
        seats[i]->dataplayer->playertype = PlayerType::Online;
        seats[i]->netdatalogin->netindex = "none";
      }
      break;
    default:
      break;
  }

  TakeTopScores();
  // Every seat plays from the start; the results are decided among the seats still in game.
  for (auto& seat : seats) seat->datagamescore->resultat = ScoreResultat::ingame;

  // The touch calibration screen opens once ever, with the first real match set up, and only
  // where a touch screen exists (a mouse needs no finger offset). The counter is not spent on a
  // desktop, so a touch screen plugged in later still gets it once; nor by the tutorial, whose
  // lesson it would cover, so the first match after the lesson still gets it.
  if (state.gameSettings->indexgametype != GameType::Tutorial &&
      platform::Services::Device().TouchScreen() && CountAccess::notShow("showcalibrate", 1) &&
      menuController)
    menuController->ShowCalibration();
}

void MatchSetup::TakeTopScores() {
  const auto best = coreController.scoreController->GetLocalBestPlayers();
  for (auto& seat : coreController.gameState->players->playerslist) {
    if (auto entry = ScoreController::GetPlayerByNameFromTopList(*seat, best))
      seat->datatopscore = entry->datatopscore;
  }
}

void MatchSetup::ActionStartSettingGame() {
  auto& core = coreController;
  CreateLogic(core);
  core.playersController->SetRandomTurn();
  for (auto& seat : core.gameState->players->playerslist)
    seat->datagamescore->bonuscoins = kBonusCoinsPerSeat;
  if (core.gameState->gameSettings->indexgametype == GameType::Net) {
    core.localplayer->dataplayer->playerindex = 0;
    // Cancelling the wait leaves the game on the server.
    feedback::ShowWaitingForPlayers([&core] {
      if (auto* net = ServerController::Of(core).netController) net->ButtonCloseGame();
    });
  }
  ServerController::Of(core).ServerSendBegin();
}

void MatchSetup::DropCountsGame() {
  coreController.flagslocal = FlagsLocal{};
  coreController.gameState->gameTurn = New<GameTurn>();
  if (gameController) gameController->Timer().PrepareTimer();
}

void MatchSetup::ActionPlayAgain() {
  DropCountsGame();
  PrepareGame();
  ActionStartSettingGame();
}

void MatchSetup::RejoinOnlineMatch(int seat) {
  auto& core = coreController;
  DropCountsGame();
  core.gameState->gameSettings = coreConfigController.TransferGameSettingsByTypeGame(GameType::Net);
  core.localplayer->dataplayer->playerindex = seat;
  core.localplayer->datagamescore = New<DataGameScore>();
  CreateLogic(core);
}

bool MatchSetup::ResumeSavedGame(int gametype) {
  auto& core = coreController;
  auto settings = coreConfigController.TransferGameSettingsByTypeGame(gametype);
  const auto previous = core.gameState;
  auto probe = New<GameState>(*previous);
  probe->gameSettings = settings;
  core.gameState = probe;
  if (!core.saveController.GameStateLoad()) {
    core.gameState = previous;
    return false;
  }
  // The loaded seats take their long-term figures from this device's table, as they stand now.
  TakeTopScores();
  core.flagslocal = FlagsLocal{};
  if (gameController) gameController->Timer().PrepareTimer();
  CreateLogic(core);
  ServerController::Of(core).ServerSendBegin();
  return true;
}

}  // namespace nf
