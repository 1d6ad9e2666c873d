// SPDX-License-Identifier: GPL-3.0-or-later
// MenuGameSettings: the game setup screen. The number of players, the weapon set and the turn time
// of the match being prepared, a button to the fleet arrangement screen (with a mark while no
// arrangement is remembered) and the start button. The controls edit the match's GameSettings,
// which is the very record kept for its game type in the stored configuration, so every change is
// stored at once.
//
// Node tree made by MakeMenuGameSettings:
//   MenuGameSettings                 this screen; its Panel
//     title, button_back
//     content                        the controls, its height fitted to the ones shown
//       dropdown_countplayers/dropdown    (caption on the left)
//       dropdown_useweapon/dropdown
//       dropdown_timerstarted/dropdown
//       dropdown_levelbot/dropdown         robot matches only
//       toggle_onlyfriends/toggle          online games only
//       toggle_allowwatch/toggle           online games only: players without a seat may watch
//       button_stateships/indicator_but_state
//       button_start
#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;
class CoreController;
class MenuController;
struct GameSettings;

class MenuGameSettings : public MonoPanel {
 public:
  MenuGameSettings();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  engine::Handle<engine::Node> content;
  engine::Handle<engine::Dropdown> DropSelectPlayers, DropSelectWeapons, DropSelectTimer,
      DropSelectLevel;
  engine::Handle<engine::Button> button_stateships, button_start, button_back;
  engine::Handle<engine::Node> indicator_but_state;
  engine::Handle<engine::Toggle> ToggleOnlyFriends, ToggleAllowWatch;

  // The option texts: "--:--" then entries 1 to 9 of timerlist as mm:ss; "2" ... "9".
  static std::vector<std::string> TimerOptions();
  static std::vector<std::string> PlayersOptions();
  // The robot levels from the weakest to the strongest, in the current language: Easy, Standard,
  // Hard, Admiral. The list's order is not the stored order (0 is Standard, the stored default).
  static std::vector<std::string> LevelOptions();
  static int LevelOfOption(int option);
  static int OptionOfLevel(int level);

  // Builds the controls once and wires them.
  void PanelStart() override;
  // LoadUpdateSettings, show, the fleet mark, then a new match from the settings.
  void ActionShowPanel() override;
  // The settings into the controls (without raising their handlers), then the layout.
  void LoadUpdateSettings();
  // The fleet button's mark: shown while no valid arrangement is remembered.
  void UpdateIndicator();
  // The weapon set's names in the current language.
  void UpdateLanguage();

  // Control handlers.
  void ActionSelectPlayers(int index);
  void ActionSelectWeapons(int index);
  void ActionSelectTimer(int index);
  void ActionSelectLevel(int option);
  void ActionToggleOnlyFiends(bool state);
  void ActionToggleAllowWatch(bool state);
  void ActionStateShips();
  // Out-of-range stored indices fall back to the value the match plays with: the nearest player
  // count, the advanced weapon set, no turn limit, the standard robot.
  static void RepairIndices(GameSettings& s);
  // Shows or hides the fleet button (by game type; the layout skips hidden controls).
  void ShowStateShipsButton(bool show);

 private:
  // The controls in layout order, each placed below the active ones before it.
  void Layout();
  bool started_ = false;
};

// The screen under `parent` (the menu layer), hidden until shown.
MenuGameSettings& MakeMenuGameSettings(engine::Node& parent);

}  // namespace nf
