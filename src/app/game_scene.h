// SPDX-License-Identifier: GPL-3.0-or-later
// The whole scene of the game, built once for the run: the decoration, the battle screen
// (PanelGame with the seas, the status line, the action bar, the strike panel and the hand-over
// panel), the match flow, the menus, and the toolkit's dialog, popups and sound on top. Screens
// are shown and hidden, never destroyed.
#pragma once

#include <memory>

#include "engine/app.h"
#include "engine/component.h"
#include "engine/event.h"

namespace nf {

class ActionController;
class ActionGUIButton;
class GameController;
class GuiController;
class MatchSetup;
class MenuController;
class ReadOnlyBattle;
class ReplayPlayer;

// The scene's root component (on the canvas); it owns the match setup and names the main parts.
class GameScene : public engine::Component {
 public:
  GameScene();
  ~GameScene() override;

  std::unique_ptr<MatchSetup> matchSetup;
  engine::Handle<GuiController> guiController;
  engine::Handle<GameController> gameController;
  engine::Handle<ActionGUIButton> actionGUIButton;
  engine::Handle<ActionController> actionController;
  engine::Handle<MenuController> menus;
  // The battle screen shown read-only: replays and watched tables.
  engine::Handle<ReadOnlyBattle> readOnlyBattle;
  engine::Handle<ReplayPlayer> replayPlayer;
  // The in-match menu, which holds the clock of a local match while it is open.
  engine::Handle<engine::Node> inMatchMenu;
  // Focus lost or the app paused: every press on the seas ends, as no release will come.
  engine::Subscription focusLost;

 protected:
  void Update() override;

 private:
  // Local matches (robots, friends, the tutorial) wait for their player: the turn clock stands
  // still while the in-match menu, the shop or a question dialog is over the battle. Online the
  // clock runs on, as the other devices do not wait.
  void HoldLocalClock();
  // A panel opened over the tutorial's match (the strike panel, the in-match menu, the shop, a
  // question) closes the lesson's page, which would cover it; the guide's "next" stays, so the
  // lesson goes on.
  void CloseLessonUnderPanels();
};

// Reads the stored configuration, sets the text language (0 Russian, 1 English) and builds the
// scene under the app's canvas. The app opens on the main menu.
GameScene& BuildGameScene(engine::App& app, int language);

}  // namespace nf
