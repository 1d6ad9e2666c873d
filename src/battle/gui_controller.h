// SPDX-License-Identifier: GPL-3.0-or-later
// The hub of the battle screen. It holds every battle component, loads the shared pictures (ship
// sets, strike icons, the default and the robot avatar), lays the panels out, sets the screen up
// at the start of a match and refreshes it in a fixed order after every shot. The match flow sees
// it as its BattleView.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_theme.h"
#include "core/game_settings.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "flow/battle_view.h"

namespace nf {

class CoreController;
class CoreConfigController;
class GUIEnvController;
class GUIFieldController;
class GUIPanelNextPlayer;
class GUIPanelSelectStrike;
class GUIPlacePlayers;
class GUIPointTimer;
class GUIStrike;
class MenuRoutes;
class BGTiled;

class GuiController : public engine::Component, public BattleView {
 public:
  GuiController();

  CoreController* coreController = nullptr;
  CoreConfigController* coreConfigController = nullptr;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::Node> GameLayer;  // carried; nothing here uses it
  engine::Handle<engine::Node> PanelGame;  // the battle panel
  engine::Handle<engine::Node> Disconnectimage;

  engine::Handle<GUIStrike> gUIStrike;
  engine::Handle<GUIFieldController> gUIFieldController;
  engine::Handle<GUIPlacePlayers> gUIPlacePlayers;
  engine::Handle<GUIPanelSelectStrike> gUIPanelSelectStrike;
  engine::Handle<GUIPanelNextPlayer> gUIPanelNextPlayer;
  engine::Handle<GUIPointTimer> gUIPointTimer;
  engine::Handle<GUIEnvController> gUIEnvController;
  engine::Handle<BGTiled> bGTiled;

  // The action bar (ActionGUIButton with ActionController) and the menus, as the flow names them.
  BattleActions* actionGUIButton = nullptr;
  MenuRoutes* menuController = nullptr;
  // The action bar's container (ActionGUIButton.ButtonContainer), measured by AlignGamePanels.
  engine::Handle<engine::Node> ButtonContainer;
  // ActionController::PrepareAction: the aimed sea's tap reset and its grid redrawn.
  std::function<void()> prepareAction;
  // ActionGUIButton::ActionSettings: the select-strike button shown only with every weapon.
  std::function<void(const GameSettings&)> actionSettings;
  // The online client's avatars (the local player's chosen one, every other player's from the
  // server); none on a device without online play.
  std::function<void()> requestNetAvatars;

  int ActiveLastikVoice = 0;  // 1 while the robot may speak at this turn's start

  // Shared pictures, loaded once and used by the menus too.
  static engine::SpriteRef IconTextureDefault();  // "userempty"
  static engine::SpriteRef IconLastikLogo();      // "lastic"
  static const std::vector<std::vector<engine::SpriteRef>>& shipsspritelist();
  static const std::vector<engine::SpriteRef>& iconshootspritelist();
  static engine::Canvas* canva();
  // The ship sets of a folder ("Ships"): every sheet one set of four (1 to 4 decks).
  static std::vector<std::vector<engine::SpriteRef>> LoadSprite(const std::string& patch);
  // The strike icons of a 2 x 4 sheet ("ShootIcons/shooticonset0"), top row first.
  static std::vector<engine::SpriteRef> LoadSpriteStream(const std::string& patch);

  // Disables the select-strike button, hides the result button, the next-player panel and the
  // disconnect picture.
  void SetPrepareBegin();
  // The seas take the panel between the action bar and the status line, 50 units narrower.
  void AlignGamePanels();
  // Draws the beams, the sound and the arrows of the last history entry.
  void ShowLastHistory();
  void ShowDisconnect();
  // The robot's call-out at the start of its turn: one time in five, when robotspeak is on.
  void LastikSay();

  // The seas and badges of the hub's match, made afresh: every sea bound to its fleet, every
  // badge with its picture (the robot's or the default one).
  void MakeSeasAndBadges();
  // The screen for the hub's match shown as it stands, read-only: seas and badges made afresh,
  // every shot of the history marked, every fleet in view, the badge on turn marked, the panels
  // and the action bar's buttons off, no clock. Nothing of a match start runs (no sound, no
  // question, no menu change).
  void ActionSetGUIReadOnly();

  // BattleView.
  void ActionSetGUIBeginGame() override;
  void UpdateGUIGame() override;
  void HideAllPanels() override;
  void SetOpenPlayer() override;
  void UpdateIconsPlayers() override;
  void UpdateScorePlayers() override;
  void ClearMarkTurns() override;
  void HidePanelNextPlayer() override;
  void DefaultStrike() override;
  void ClearTarget() override;
  void ShowAttackField() override;
  void UpdateFields() override;
  void ShowAllShips() override;
  void SetTimerText(const std::string& timer, const engine::Color& color) override;
  void SetTimerColor(const engine::Color& color) override;
  engine::Color TimerDefaultColor() const override;
  void SetTextLevel(const std::string& text) override;
  void ShowChat(const std::string& text, int seat) override;

 protected:
  void Awake() override;
  void Start() override;
  // A new window size (a turn of the device, a resized window, full screen) lays the panels out
  // again.
  void Update() override;

 private:
  void AskFieldScaling();
  engine::Vec2 screen_;
  // The seas and the strike panel take a theme's look.
  void ApplyLook(const BattleLook& look);
  // The seas follow the background theme the applicator reports.
  engine::Subscription themeChanged_;
};

}  // namespace nf
