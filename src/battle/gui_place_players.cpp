// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_place_players.h"

#include <cmath>

#include "battle/gui_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_point_timer.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "flow/battle_view.h"
#include "flow/match_feedback.h"
#include "flow/robot_turn.h"
#include "flow/timer_controller_component.h"
#include "rules/players_controller.h"
#include "text/localization_text.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/popup_message.h"

namespace nf {

namespace {

// Keeps the player badges of a match and opens each turn according to who plays it. MakePlayers
// has to run first, once the seas exist, since the other badge methods work on the list it fills.
// SetOpenPlayer is the entry for a turn: it branches on the player type, then refreshes the strike
// panel and the turn mark. Among friends the path leads through the hand-over panel or straight to
// TakeDevice. Work that finishes later, such as the robot's choice or the delayed hand-over,
// checks that the match has not moved on before it acts.
CoreController& Core() {
  return CoreController::CoreBuild();
}

int GameTypeNow() {
  return Core().gameState->gameSettings ? Core().gameState->gameSettings->indexgametype
                                        : GameType::Single;
}

}  // namespace

void GUIPlacePlayers::MakePlayers() {
  playerslist.clear();
  // Badges made over shots already fired belong to a resumed match.
  resumed_ = !Core().gameState->historylist.empty();
  // With no turn opened yet, the first SetOpenPlayer records its seat without clearing the popups.
  lastopened_ = -1;
  if (!gUIFieldController) return;
  int i = 0;
  for (const auto& field : gUIFieldController->fieldslist) {
    PlayerGUI* badge = field ? field->playerGUI.get() : nullptr;
    if (!badge) {
      // The counter follows the seas, so one without a badge still uses up its number and later
      // badges keep the seat of their own sea.
      ++i;
      continue;
    }
    playerslist.emplace_back(badge);
    // The badges appear one after another.
    if (auto* fader = badge->GetComponent<AnimeFaderGUI>()) {
      // Set before FadeIn starts. The badge of sea 0 appears at once and that of sea 2 after 0.2
      // seconds.
      fader->waitdelayfadein = 0.1f * static_cast<float>(i);
      fader->FadeIn();
    }
    badge->playerindex = i;
    if (badge->PlayerIcon) {
      badge->PlayerIcon->HideElements();
      if (badge->PlayerIcon->turn) badge->PlayerIcon->turn->SetActive(false);
      // A copy for the listener, as the counter moves on. The handle lets a tap that comes after
      // this component is gone do nothing, and onIconClick is looked up at the tap, so it may be
      // wired later than this.
      const int index = i;
      engine::Handle<GUIPlacePlayers> self(this);
      badge->PlayerIcon->SetAction([self, index] {
        if (self && self->onIconClick) self->onIconClick(index);
      });
    }
    ++i;
  }
}

PlayerGUI* GUIPlacePlayers::GetPlayerGui(int index) const {
  // An index of -1 or past the end gives null, and so does a badge that no longer exists. Callers
  // have to test the result.
  if (index < 0 || index >= static_cast<int>(playerslist.size())) return nullptr;
  return playerslist[static_cast<std::size_t>(index)].get();
}

PlayerGUI* GUIPlacePlayers::BadgeOf(const Ref<Player>& player) const {
  return player ? GetPlayerGui(player->dataplayer->playerindex) : nullptr;
}

void GUIPlacePlayers::ShowPlayerWhoTurn() {
  const int turn = Core().gameState->gameTurn->playerturnindex;
  // Each badge is switched on or off here, so the mark of the previous player goes out without a
  // separate clearing call.
  for (const auto& badge : playerslist)
    if (badge && badge->PlayerIcon && badge->PlayerIcon->turn)
      badge->PlayerIcon->turn->SetActive(badge->playerindex == turn);
}

void GUIPlacePlayers::ClearMarkTurns() {
  for (const auto& badge : playerslist)
    if (badge && badge->PlayerIcon && badge->PlayerIcon->turn)
      badge->PlayerIcon->turn->SetActive(false);
}

void GUIPlacePlayers::UpdateIconsPlayers() {
  for (const auto& badge : playerslist)
    if (badge) badge->FreshIcons();
}

void GUIPlacePlayers::UpdateScorePlayers() {
  for (const auto& badge : playerslist)
    if (badge) {
      badge->FreshScore();
      badge->FreshShips();
    }
}

void GUIPlacePlayers::SetPlayerLogo(const Ref<Player>& player, engine::SpriteRef sprite) {
  if (PlayerGUI* badge = BadgeOf(player); badge && badge->PlayerIcon)
    badge->PlayerIcon->SetIconSprite(std::move(sprite));
}

void GUIPlacePlayers::SetPlayerLogo(const Ref<Player>& player,
                                    std::shared_ptr<engine::Picture> texture2D) {
  if (PlayerGUI* badge = BadgeOf(player); badge && badge->PlayerIcon)
    badge->PlayerIcon->SetIconTexture(std::move(texture2D), true);
}

void GUIPlacePlayers::SetLogoLastic(const Ref<Player>& player) {
  PlayerGUI* badge = BadgeOf(player);
  if (!badge || !badge->PlayerIcon) return;
  badge->PlayerIcon->SetIconSprite(GuiController::IconLastikLogo());
  badge->PlayerIcon->AnimateIcon(true);
}

void GUIPlacePlayers::StartTurnTimer(bool start) {
  TimerControllerComponent* t = timer ? timer() : nullptr;
  if (!t) return;
  // The seconds are loaded in both cases. Among friends `start` is false: the time is set, but it
  // does not run while the device changes hands.
  t->SetSecondsTimer(Core().gameState->gameSettings->CountTimer());
  if (start) t->StarTimer();
}

bool GUIPlacePlayers::LastEntryIsOwn(int playerindex) const {
  const auto& history = Core().gameState->historylist;
  // True when the newest shot came from this player, which means a hit kept the turn. With no
  // shots yet it is false, so callers treat an empty history separately.
  return !history.empty() && history.back().playerindex == playerindex;
}

void GUIPlacePlayers::OpenCpu() {
  auto& core = Core();
  Ref<Player> current = core.playersController->GetCurrentlyTurnPlayer();
  // A robot in an online match never reaches the logic below. The local player must be set by now,
  // as it is read without a test.
  if (GameTypeNow() == GameType::Net) {
    // Only the device that drives robots ends their turn, at once and without a shot.
    if (core.playersController->GetIndexNextPlayerForRobot() ==
            core.localplayer->dataplayer->playerindex &&
        actionController) {
      actionController->Pass();
      actionController->ActionSetTurn();
    }
    return;
  }
  if (guiController) {
    guiController->ActiveLastikVoice = 1;
    guiController->LastikSay();
  }
  StartTurnTimer(true);
  if (gUIPointTimer)
    gUIPointTimer->SetTextLevel(LocalizationText::index4() + "\n" +
                                current->dataplayer->playername);
  if (!core.logic) return;
  // The answer comes through a callback, so the component is held by a handle and tested again
  // when it arrives.
  engine::Handle<GUIPlacePlayers> self(this);
  core.logic->RunLogicTurn([self](const Logic::LogicToken& answer) {
    if (!self) return;
    // The logic is fetched anew because it may have been dropped or replaced since the request. An
    // answer whose token it does not recognise belongs to an earlier request and is ignored.
    auto* logic = CoreController::CoreBuild().logic.get();
    if (!logic || !logic->IsPoolLogic(answer.token)) return;
    if (self->robotShot)
      self->robotShot(answer, RobotShotDelay(CoreController::CoreBuild(),
                                             CoreConfigController::CoreBuild().configSystem));
  });
}

void GUIPlacePlayers::OpenHuman() {
  auto& core = Core();
  Ref<Player> current = core.playersController->GetCurrentlyTurnPlayer();
  const std::string& name = current->dataplayer->playername;
  const int index = current->dataplayer->playerindex;
  const bool empty = core.gameState->historylist.empty();
  if (GameTypeNow() == GameType::Friend) {
    StartTurnTimer(false);
    // The flag is used up by the first friend turn. Left set, it would bring up the hand-over
    // panel at once on every later turn, even after a hit.
    const bool resumed = resumed_;
    resumed_ = false;
    if (empty || resumed) {
      // The first turn of a match, new or resumed: nobody holds the device yet.
      ShowHandOver(name);
    } else if (LastEntryIsOwn(index)) {
      // The same friend shoots again and already holds the device, so no panel is needed.
      TakeDevice();
    } else {
      // The shot's result stays in view a moment before the panel covers the seas; the taps stay
      // off meanwhile, as the incoming friend has not taken the device yet.
      StopAllRoutines();
      // Routines still waiting were stopped just before, so at most one hand-over is pending. The
      // turn number and the count of shots are passed as they are now, for the routine to compare
      // after its wait.
      StartRoutine(HandOverLater(name, Core().gameState->gameTurn->gameturnindex,
                                 core.gameState->historylist.size()));
      feedback::PlayNextTurn();
    }
    const std::string text = LocalizationText::index4() + "\n" + name;
    feedback::Popup(text);
    if (gUIPointTimer) gUIPointTimer->SetTextLevel(text);
    return;
  }
  // From here on the match is not among friends: the device stays with one player, so the timer
  // runs and the taps go on at once.
  StartTurnTimer(true);
  if (actionController) actionController->SetActiveTap(true);
  // A hit keeps the turn: the player already knows it is theirs, so no second "Your turn".
  if (empty || !LastEntryIsOwn(index)) feedback::Popup(LocalizationText::index39());
  if (actionController) actionController->OpenButtonPlayer();
  if (gUIPointTimer) gUIPointTimer->SetTextLevel(LocalizationText::index39());
  if (empty || !LastEntryIsOwn(index)) feedback::PlayNextTurn();
}

void GUIPlacePlayers::ShowHandOver(const std::string& name) {
  // No seat has the index -1, so no fleet matches and all are hidden. This comes before the panel
  // so that the next friend never sees the ships of the last one.
  if (gUIFieldController) gUIFieldController->ShowOnlyShipsOf(-1);
  if (gUIPanelNextPlayer) gUIPanelNextPlayer->SetShowPanelNextPlayer(true, name);
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could point to a string that is gone after the wait.
engine::Routine GUIPlacePlayers::HandOverLater(std::string name, int turn, std::size_t shots) {
  co_await engine::WaitSeconds{kHandOverDelay};
  // A match left or ended meanwhile, or a turn that moved on, has no hand-over to show.
  const auto& state = *Core().gameState;
  // If the wait began at turn 7 with 12 shots and a thirteenth is recorded meanwhile, the counts
  // differ and no panel appears.
  if (Core().flagslocal.stopgame || state.gameTurn->gameturnindex != turn ||
      state.historylist.size() != shots)
    co_return;
  ShowHandOver(name);
}

void GUIPlacePlayers::TakeDevice() {
  // Runs before the fleets are switched, and the turn index is read after it, so a change made by
  // the callback is respected.
  if (openChipPlayer) openChipPlayer();
  if (gUIFieldController && GameTypeNow() == GameType::Friend)
    gUIFieldController->ShowOnlyShipsOf(Core().gameState->gameTurn->playerturnindex);
}

void GUIPlacePlayers::OpenOnline() {
  auto& core = Core();
  // The clock is reset for both sides, also when this device only waits for the other player.
  if (TimerControllerComponent* t = timer ? timer() : nullptr) t->ResetTimer();
  Ref<Player> current = core.playersController->GetCurrentlyTurnPlayer();
  const bool local = current->dataplayer->playerindex == core.localplayer->dataplayer->playerindex;
  if (!local) {
    // The ribbon shows moving dots until another text is set. Taps and the select button are left
    // as they are.
    if (gUIPointTimer) gUIPointTimer->SetTextLevelRunThink();
    return;
  }
  if (gUIPointTimer) {
    gUIPointTimer->SetTextLevel(LocalizationText::index39());
    if (gUIPointTimer->ImageMarkTextLevel) gUIPointTimer->ImageMarkTextLevel->SetVisible(true);
  }
  if (actionController) actionController->SetActiveTap(true);
  // The sound marks a turn that has just arrived; one kept by a hit opens silently.
  if (core.gameState->historylist.empty() || !LastEntryIsOwn(current->dataplayer->playerindex))
    feedback::PlayNextTurn();
  if (actionController) actionController->OpenButtonPlayer();
}

void GUIPlacePlayers::SetOpenPlayer() {
  auto& core = Core();
  if (!core.playersController) return;
  // The messages of a turn go when the turn moves to another player.
  const int turn = core.gameState->gameTurn->playerturnindex;
  // A hit opens the same seat again and leaves the messages in place. Moving from seat 0 to seat 1
  // clears them.
  if (turn != lastopened_) {
    if (auto* popups = PopupMessage::Instance(); popups && lastopened_ >= 0) popups->ClearStack();
    lastopened_ = turn;
  }
  Ref<Player> current = core.playersController->GetCurrentlyTurnPlayer();
  if (current) {
    // Taken away before the switch, because OpenOnline may put it back for the local player.
    if (gUIPointTimer && gUIPointTimer->ImageMarkTextLevel)
      gUIPointTimer->ImageMarkTextLevel->SetVisible(false);
    switch (current->dataplayer->playertype) {
      case PlayerType::CPU:
        OpenCpu();
        break;
      case PlayerType::Human:
        OpenHuman();
        break;
      case PlayerType::Online:
        OpenOnline();
        break;
      case PlayerType::Tutorial:
        // The turn always returns to seat 0 here, and the turn mark below then shows on that
        // badge.
        core.gameState->gameTurn->playerturnindex = 0;
        if (actionController) actionController->SetActiveTap(true);
        break;
      default:
        break;
    }
  }
  // Both refreshes follow the switch, since a case may have changed the turn index they read. They
  // also run when there is no current player.
  if (gUIPanelSelectStrike) gUIPanelSelectStrike->UpdateButtonBudget();
  ShowPlayerWhoTurn();
}

}  // namespace nf
