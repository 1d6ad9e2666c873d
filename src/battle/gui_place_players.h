// SPDX-License-Identifier: GPL-3.0-or-later
// The badges of a match: collecting them when the seas are built, refreshing them after every
// shot, the "whose turn" mark, and opening each turn by the type of the player whose turn it is
// (the robot aims, a friend is handed the device, the human's taps go on, an online player is
// waited for).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/player.h"
#include "core/ref.h"
#include "engine/component.h"
#include "engine/sprite.h"
#include "rules/logic.h"

namespace nf {

class BattleActions;
class GUIFieldController;
class GUIPanelNextPlayer;
class GUIPanelSelectStrike;
class GUIPointTimer;
class GuiController;
class PlayerGUI;
class TimerControllerComponent;

class GUIPlacePlayers : public engine::Component {
 public:
  engine::Handle<GuiController> guiController;
  engine::Handle<GUIFieldController> gUIFieldController;
  engine::Handle<GUIPointTimer> gUIPointTimer;
  engine::Handle<GUIPanelNextPlayer> gUIPanelNextPlayer;
  engine::Handle<GUIPanelSelectStrike> gUIPanelSelectStrike;
  std::vector<engine::Handle<PlayerGUI>> playerslist;  // in player order
  int indexfirst = 0;                                  // carried; nothing reads it

  // What a turn's opening asks of the rest of the screen and of the match flow.
  BattleActions* actionController = nullptr;  // taps and the select-strike button
  // The turn timer of the match (the match controller's).
  std::function<TimerControllerComponent*()> timer;
  // GameController::ActionOpenChipPlayer: the incoming friend takes the device.
  std::function<void()> openChipPlayer;
  // ActionGUIButton::StartRobotShot: the robot's shot after `delay` seconds, if its token is
  // still current then.
  std::function<void(const Logic::LogicToken& choice, double delay)> robotShot;
  // A tap on a badge's avatar (the chat of an online match); none by default.
  std::function<void(int playerindex)> onIconClick;

  void MakePlayers();
  PlayerGUI* GetPlayerGui(int index) const;
  void ShowPlayerWhoTurn();
  void ClearMarkTurns();
  void UpdateIconsPlayers();
  void UpdateScorePlayers();
  void SetPlayerLogo(const Ref<Player>& player, engine::SpriteRef sprite);
  void SetPlayerLogo(const Ref<Player>& player, std::shared_ptr<engine::Picture> texture2D);
  void SetLogoLastic(const Ref<Player>& player);
  // Opens the turn of GameTurn.playerturnindex.
  void SetOpenPlayer();
  // The friend whose turn it is has taken the device ("I'm ready", or a hit kept the turn): the
  // turn opens and that friend's own fleet shows on the own sea, every other fleet hidden.
  void TakeDevice();

  // How long the result of a miss stays in view before the hand-over panel covers the seas.
  static constexpr double kHandOverDelay = 1.0;

 private:
  void StartTurnTimer(bool start);
  void OpenCpu();
  void OpenHuman();
  void OpenOnline();
  bool LastEntryIsOwn(int playerindex) const;
  PlayerGUI* BadgeOf(const Ref<Player>& player) const;
  // The hand-over panel for `name`; every fleet hides behind it.
  void ShowHandOver(const std::string& name);
  engine::Routine HandOverLater(std::string name, int turn, std::size_t shots);
  // Until the first turn opens on badges of a resumed match: a resumed match among friends
  // starts with the hand-over panel.
  bool resumed_ = false;
  // The seat whose turn was opened last (-1: none yet on these badges).
  int lastopened_ = -1;
};

}  // namespace nf
