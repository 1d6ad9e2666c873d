// SPDX-License-Identifier: GPL-3.0-or-later
// MenuMain: the first screen. The kinds of match (against robots, among friends on this device,
// online, and the tutorial), the local best players, the settings and the shop. Choosing a kind of
// match makes that kind's stored settings current, offers to resume its saved match if there is
// one, and otherwise opens the game setup screen. The match operations themselves belong to the
// match flow (MatchSetup); this screen forwards to them.
//
// Node tree made by MakeMenuMain:
//   MenuMain            this screen; its Panel
//     emblem, title
//     button_single, button_friends, button_online, button_tutorial,
//     button_topscorelocal, button_config, button_shop
//     versionthis       "v." and the application's version
#pragma once

#include <string>
#include <vector>

#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;
class CoreController;
class MatchSetup;
class MenuController;

class MenuMain : public MonoPanel {
 public:
  MenuMain();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  // The match operations of the flow; set by the scene assembly.
  MatchSetup* matchSetup = nullptr;
  engine::Handle<engine::Text> versionthis;
  engine::Handle<engine::Button> button_single, button_friends, button_online, button_topscorelocal,
      button_config, button_shop, button_tutorial;

  void PanelStart() override;
  // Shows the menu with a mark on each match kind that has a saved match to continue.
  void ActionShowPanel() override;
  void UpdateSavedMarks();

  // Prepares a match of game type `g_type` (Single, Friend, Net, Tutorial) and leads to the next
  // screen: the resume question, the setup screen, the online screen, or the tutorial match.
  void ActionPreparePanelStartSetting(int g_type);
  // Starts the prepared match (the setup screen's start button; the tutorial directly).
  void ActionStartSettingGame();
  // Resets the per-match state before a new match.
  void DropCountsGame();
  // A new match from the current settings.
  void PrepareGame();
  // The same settings again, at once (the in-match menu's play-again control).
  void ActionPlayAgain();

  // The second line of the resume answer: the saved turn time as mm:ss, the weapon set's name
  // and the number of players, e.g. "00:30 - Advanced - 2".
  static std::string SavedMatchLine(int countTimer, int indexuseweapon, int maxPlayers);
  // The answer's text with the saved match's settings below it.
  static std::string ContinueText(int countTimer, int indexuseweapon, int maxPlayers);

  // The fixed labels in the current language.
  void UpdateLanguage();

 private:
  void AskResume(int g_type, const struct GameStateSaves& saves);
  bool started_ = false;
};

// The screen under `parent` (the menu layer), hidden until the menu layer shows it.
MenuMain& MakeMenuMain(engine::Node& parent);

}  // namespace nf
