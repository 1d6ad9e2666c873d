// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/game_controller.h"

#include <algorithm>
#include <string>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/date_stamp.h"
#include "core/enums.h"
#include "core/finished_matches.h"
#include "engine/node.h"
#include "flow/battle_view.h"
#include "flow/match_feedback.h"
#include "flow/menu_routes.h"
#include "flow/net_bridge.h"
#include "flow/robot_turn.h"
#include "flow/server_controller.h"
#include "platform/log.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/score_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"

namespace nf {
namespace {

// The countdown digits of the last ten seconds.
constexpr engine::Color kTimerRed{1, 0, 0, 1};
// The starting countdown on one device, in seconds.
constexpr int kStartCountdown = 3;
// The starting countdown online, in seconds of server time.
constexpr int kNetStartCountdown = 5;
// The score board appears this long after the end of a match.
constexpr double kScoreBoardDelay = 1.5;

}  // namespace

GameController::GameController()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

TimerControllerComponent& GameController::Timer() {
  if (!timer_) timer_ = node().GetOrAddComponent<TimerControllerComponent>();
  return *timer_;
}

void GameController::Awake() {
  Timer();
  subscriptions_ +=
      ServerController::ServerDataOnceTime.Add([this] { UpdateServerDataOnceTime(); });
  subscriptions_ +=
      ServerController::ServerDataOnceTurn.Add([this] { UpdateServerDataOnceTurn(); });
  subscriptions_ += ServerController::ServerStateOutPlayer.Add([this] { serverStateOutPlayer(); });
  subscriptions_ += TutorialEvents::TutorialPage.Add([this](int page) { TutorialPage(page); });
  timerStep_ = TimerController::TimerControllerLocalData.Add(
      [this](int count) { TimerControllerLocalData(count); });
}

void GameController::Start() {
  // The scene assembly sets the online client after the component woke.
  ServerController::Of(coreController).netController = netController;
}

void GameController::OnDestroy() {
  StopLogic(coreController);
  subscriptions_.Clear();
  timerStep_.Reset();
}

bool GameController::IsNet() const {
  return coreController.gameState->gameSettings->indexgametype == GameType::Net;
}

int GameController::LocalIndex() const {
  return coreController.localplayer->dataplayer->playerindex;
}

bool GameController::LocalHoldsTurn() const {
  return coreController.gameState->gameTurn->playerturnindex == LocalIndex();
}

// --- the turn loop

void GameController::UpdateServerDataOnceTurn() {
  auto& flags = coreController.flagslocal;
  if (flags.stopgame) return;
  if (!guiController) return;
  auto& state = *coreController.gameState;
  auto& turn = *state.gameTurn;

  guiController->HideAllPanels();

  if (turn.gameturnindex > 0 && !flags.guiready) {
    flags.guiready = true;
    guiController->ActionSetGUIBeginGame();
    guiController->UpdateGUIGame();
  } else if (IsNet() && !state.historylist.empty()) {
    // The server resolved the newest shot, this device's own included: show what it did.
    guiController->UpdateGUIGame();
  }

  // Fewer than two players left in the game end it, unless the fleets already decided it: a
  // match won by sinking the last opposing fleet stays finished with a single fleet afloat.
  if (turn.gameFinishStatus.finishgame == 0 &&
      coreController.playersController->CheckCountPlayersNoOutGame() < 2)
    turn.gameFinishStatus.finishgame = 2;

  if (turn.gameFinishStatus.finishgame > 0) {
    flags.stopgame = true;
    ShowCalculateEndGame();
    guiController->UpdateFields();
    guiController->ShowAllShips();
    return;
  }

  if (turn.gameturnindex != 1) {
    // The countdown is over and play runs: the device keeps the match for a return.
    if (IsNet() && turn.gameturnindex > 1 && netController) netController->RememberRunningMatch();
    guiController->SetOpenPlayer();
    guiController->DefaultStrike();
    guiController->ShowAttackField();
    return;
  }

  // The starting countdown. Online it follows the server's clock (UpdateServerDataOnceTime): the
  // timer is only made live, so the countdown's steps count until its end is posted.
  if (IsNet()) {
    Timer().ResetTimer();
    return;
  }
  Timer().SetSecondsTimer(kStartCountdown);
  Timer().StarTimer();
}

// --- timer steps

void GameController::TimerControllerLocalData(int timer) {
  if (!guiController) return;
  auto& turn = *coreController.gameState->gameTurn;

  if (turn.gameturnindex == 1) {
    // The starting countdown: 3, 2, 1, "To battle", and one second later the first turn. Steps
    // count only while the timer is live: online every poll until the server starts play still
    // reads turn 1, and its end must be posted once, not once per poll.
    if (!Timer().dataTimer.isTimer) return;
    if (timer < 0) {
      Timer().StopTimer();
      if (IsNet() && !LocalHoldsTurn()) return;
      ServerController::Of(coreController).ServerSendTurn();
      return;
    }
    feedback::PlayBeginTimer();
    if (timer == 0) {
      const std::string text = LocalizationText::index49();
      feedback::Popup(text);
      guiController->SetTextLevel(text);
      feedback::PlayWeaponReload();
    } else {
      guiController->SetTextLevel(std::to_string(timer));
    }
    return;
  }

  if (turn.gameturnindex < 2 || !Timer().dataTimer.isTimer) return;

  const DataTimer data = Timer().SetFlagsAtTimer(timer);
  if (data.flagEndDelayTimer) {
    // Three seconds after zero the turn passes for the player.
    StopLogic(coreController);
    Timer().StopTimer();
    if (actionController) actionController->NetPass();
    return;
  }

  guiController->SetTimerText(TimerController::GetTimeFormat(data.timestream),
                              guiController->TimerDefaultColor());
  if (data.flagEndTenSecond) {
    feedback::PlayTimerDown();
    guiController->SetTimerColor(kTimerRed);
  } else if (data.flagEndTimer) {
    // Time is over: the turn is frozen until the pass three seconds later.
    feedback::PlayWrong();
    const std::string text = LocalizationText::index12();
    feedback::Popup(text);
    guiController->SetTextLevel(text);
    StopLogic(coreController);
    if (actionController) actionController->SetActiveTap(false);
    guiController->ClearTarget();
    guiController->HideAllPanels();
    feedback::HideAsk();
  }
  if (data.timestream == 10) feedback::Vibrate();
  if (data.timestream == 3) feedback::HideAskHelp();
}

// --- online reports

void GameController::UpdateServerDataOnceTime() {
  if (coreController.flagslocal.stopgame || !guiController) return;
  auto& state = *coreController.gameState;
  auto& turn = *state.gameTurn;
  ShowTableChat();

  // The timer follows the server's clock: timestreamsecond is the time already spent.
  if (turn.gameturnindex == 1) {
    TimerControllerLocalData(kNetStartCountdown - turn.timestreamsecond);
  } else if (turn.gameturnindex > 1) {
    const int limit = state.gameSettings->CountTimer();
    if (limit != 0)
      TimerControllerLocalData(limit - turn.timestreamsecond);
    else
      guiController->SetTimerText("0", guiController->TimerDefaultColor());
  }
  // The timer step may have ended the turn and the match.
  if (coreController.flagslocal.stopgame) return;

  feedback::RefreshWaitingPlayers(state);
  if (turn.gameturnindex <= 0) return;
  guiController->UpdateIconsPlayers();

  auto& players = *coreController.playersController;
  if (players.CheckCountPlayersNoLeftGame() < 2) {
    turn.gameFinishStatus.finishgame = 2;
    UpdateServerDataOnceTurn();
    return;
  }
  // A player who left while holding the turn is passed for by the device that drives robots.
  if (!players.MarkLeftCurrentTurnPlayers().empty() &&
      players.GetIndexNextPlayerForRobot() == LocalIndex() && actionController) {
    actionController->Pass();
    actionController->ActionSetTurn();
  }
}

void GameController::ShowTableChat() {
  const GameMessage& message = coreController.gameState->gameTurn->gameMessage;
  const bool same = message.text == lastChat_.text && message.fromindex == lastChat_.fromindex &&
                    message.netindex == lastChat_.netindex;
  lastChat_ = message;
  if (message.text.empty() || same || !guiController) return;
  // Only a sender seated in this match has a badge to speak from.
  for (const auto& player : coreController.gameState->players->playerslist)
    if (player && player->netdatalogin->netindex == message.fromindex) {
      guiController->ShowChat(message.text, player->dataplayer->playerindex);
      return;
    }
}

// --- controls

void GameController::ActionOpenChipPlayer() {
  if (guiController) guiController->HidePanelNextPlayer();
  Timer().StarTimer();
  if (actionController) {
    actionController->SetActiveTap(true);
    actionController->OpenButtonPlayer();
  }
}

void GameController::ActionPlayerTurn() {
  const int current = coreController.gameState->gameTurn->playerturnindex;
  coreController.playersController->DropPass(current);
  if (actionController) actionController->ActionSetTurn();
}

void GameController::ActionEndGame() {
  // A match that is over is left without the question: there is nothing to lose any more.
  if (coreController.flagslocal.stopgame ||
      coreController.gameState->gameTurn->gameFinishStatus.finishgame > 0) {
    ActionForEnd();
    return;
  }
  feedback::AskYesCancel(LocalizationText::index24(), LocalizationText::index2(),
                         LocalizationText::index1(), [this] { ActionForEnd(); });
}

void GameController::ActionForEnd() {
  if (menuController) menuController->ShowMenuToMenuMain();
  StopLogic(coreController);
  Timer().DeactivateTimer();
  if (actionController) actionController->SetActiveTap(false);
  // A match on one device keeps its save slot, so it can be resumed.
  if (!IsNet()) return;

  if (netController) netController->StopTiks();
  auto seat = coreController.playersController->GetPlayerByListIndex(LocalIndex());
  auto& local = *coreController.localplayer;
  if (seat && seat->datagamescore->score > 0 &&
      seat->datagamescore->resultat == ScoreResultat::outgame &&
      coreController.gameState->gameTurn->gameFinishStatus.finishgame == 0) {
    local.datatopscore = seat->datatopscore;
    local.datagamescore = seat->datagamescore;
    coreController.scoreController->CalculateResultsSingleOutGame(local);
    if (netController)
      netController->SendScore([] { platform::Log("игрок проиграл и результат отправлен"); });
    if (menuController)
      menuController->ShowLocalStatistics(
          CoreConfigController::fieldssizelist[std::min<std::size_t>(
              static_cast<std::size_t>(std::max(0, CoreConfigController::SystemTypeGame())),
              CoreConfigController::fieldssizelist.size() - 1)]);
  }
  if (netController) netController->ButtonCloseGame();
  // Back to the online screen and its lobby.
  if (menuController) menuController->ShowOnlineScreen();
}

void GameController::serverStateOutPlayer() {
  // A sunk fleet has nothing to return to.
  if (IsNet() && netController) netController->ForgetRunningMatch();
  feedback::AskOk(LocalizationText::index26_2() + "\n" + LocalizationText::index24_1());
}

void GameController::TutorialPage(int page) {
  if (page == 1) ServerController::Of(coreController).ServerSendBegin();
  if (page == 6) ActionForEnd();
}

// --- the end of a match

void GameController::ShowCalculateEndGame() {
  auto& state = *coreController.gameState;
  auto& score = *coreController.scoreController;
  const int finish = state.gameTurn->gameFinishStatus.finishgame;

  feedback::HideAsk();
  if (actionController) {
    actionController->SetActiveTap(false);
    actionController->HideInGame();
    actionController->ShowResultButton(true);
  }
  feedback::PlayEndGame();
  StopLogic(coreController);
  Timer().StopTimer();

  BestPlayers result;
  score.CalculateResults();
  KeepFinishedMatch();
  result.players = score.PreResultatPlayerScoreInGame();
  // The board's title strip holds one line; the status line has room for two.
  result.title = "";
  if (finish == 1 || finish == 2)
    for (char c : EndHeadline(result))
      result.title += c == '\n' ? std::string(": ") : std::string(1, c);

  if (IsNet()) {
    if (netController) {
      netController->StopTiks();
      netController->ForgetRunningMatch();
    }
    auto seat = coreController.playersController->GetPlayerByListIndex(LocalIndex());
    auto& local = *coreController.localplayer;
    if (seat) {
      local.datatopscore = seat->datatopscore;
      local.datagamescore = seat->datagamescore;
    }
    if (local.datagamescore->score > 0 && netController)
      netController->SendScore([] { platform::Log("игрок выиграл результат отправлен"); });
  } else {
    if (menuController) menuController->ShowPlayAgainButton(true);
    score.UpdateLocalBestPlayers(result);
    coreController.saveController.GameStateErase();
  }

  if (menuController) menuController->ShowScoreBoardInGame(result, kScoreBoardDelay);
  if (guiController) {
    guiController->UpdateIconsPlayers();
    guiController->UpdateScorePlayers();
    guiController->ClearMarkTurns();
  }
  if (menuController) menuController->HideStatistics();

  feedback::Popup(LocalizationText::index23());
  if (!guiController) return;
  guiController->SetTimerText("***", guiController->TimerDefaultColor());
  if (state.gameSettings->indexgametype != GameType::Tutorial)
    guiController->SetTextLevel(ResultText(result));
}

void GameController::KeepFinishedMatch() {
  const auto& state = *coreController.gameState;
  const int type = state.gameSettings->indexgametype;
  // A lesson is no match of the player's record.
  if (type == GameType::Tutorial) return;
  // On one device the player of the device holds the first seat.
  const int seat = type == GameType::Net ? LocalIndex() : 0;
  if (!FinishedMatches::Keep(state, seat, DateStamp())) platform::Log("finished match not kept");
}

std::string GameController::EndHeadline(const BestPlayers& result) const {
  // The winner is the first of the sorted list when that player won at all.
  const Player* winner = nullptr;
  if (!result.players.empty() && result.players.front() &&
      result.players.front()->datagamescore->resultat == ScoreResultat::win)
    winner = result.players.front().get();
  if (!winner) return LocalizationText::index23();
  const std::string& name = winner->dataplayer->playername;
  // Among friends the device has no single owner: the winner is named.
  if (coreController.gameState->gameSettings->indexgametype == GameType::Friend)
    return Localization::localization({"Победил " + name + "!", name + " won!"});
  if (winner->dataplayer->playerindex == LocalIndex())
    return Localization::localization({"Вы победили!", "You won!"});
  return Localization::localization(
      {"Вы проиграли\nпобедил " + name, "You lost\n" + name + " won"});
}

std::string GameController::ResultText(const BestPlayers& result) const {
  const auto& sorted = result.players;
  if (sorted.empty()) return LocalizationText::ResultLabel(ScoreResultat::endgame, 1);
  const auto& first = *sorted.front();
  if (coreController.gameState->gameSettings->indexgametype == GameType::Friend)
    return LocalizationText::ResultLabel(ScoreResultat::win, 1) + "\n" +
           first.dataplayer->playername;
  // Single and Net: the local player's own standing when he leads; else the player reads that
  // the match is lost and who won it ("Battle is over" when nobody did).
  if (first.dataplayer->playerindex == LocalIndex())
    return LocalizationText::ResultLabel(first.datagamescore->resultat, 1);
  return EndHeadline(result);
}

}  // namespace nf
