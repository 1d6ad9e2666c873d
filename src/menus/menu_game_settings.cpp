// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_game_settings.h"

#include <algorithm>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/resources.h"
#include "flow/timer_controller.h"
#include "menus/menu_controller.h"
#include "menus/menu_main.h"
#include "menus/menu_state_ships.h"
#include "rules/robot_levels.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"

namespace nf {

namespace {

// The first control's top edge below the top of `content`, and the gap between controls.
constexpr float kLayoutTop = 60.0f;
// Layout adds the gap after the last control as well, so the content ends 30 + 60 = 90 units below
// it.
constexpr float kLayoutGap = 30.0f;

// Looks the record up at each use instead of keeping it in a member, so the controls follow the
// game state if its settings are replaced. Both pointers are dereferenced untested and must be set
// by then.
GameSettings& Settings(CoreController& core) {
  return *core.gameState->gameSettings;
}

}  // namespace

// The control handles are still empty here; MakeMenuGameSettings fills them. From then on data
// runs two ways: a handler writes the settings record and saves it, and LoadUpdateSettings copies
// the record back into the controls without raising the handlers.
MenuGameSettings::MenuGameSettings()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

// The loop starts at 1 because the fixed first text stands for entry 0. Option numbers therefore
// equal timerlist indices and can be stored without conversion.
std::vector<std::string> MenuGameSettings::TimerOptions() {
  std::vector<std::string> options = {"--:--"};
  const auto& list = CoreConfigController::timerlist;
  for (std::size_t i = 1; i < list.size(); ++i)
    options.push_back(TimerController::GetTimeFormat(list[i]));
  return options;
}

// Option 0 means offsetindexplayer players, so the count is the index plus that offset: with an
// offset of 2, index 3 reads "5". RepairIndices does the reverse subtraction.
std::vector<std::string> MenuGameSettings::PlayersOptions() {
  std::vector<std::string> options;
  for (int n = CoreConfigController::offsetindexplayer; n <= CoreConfigController::limitplayers;
       ++n)
    options.push_back(std::to_string(n));
  return options;
}

// The order must match the table in LevelOfOption, which turns a position in this list into the
// stored level.
std::vector<std::string> MenuGameSettings::LevelOptions() {
  return {LocalizationText::levelbot_easy(), LocalizationText::levelbot_standard(),
          LocalizationText::levelbot_hard(), LocalizationText::levelbot_admiral()};
}

// Options outside the list, such as -1, give Standard. The bound is RobotLevel::count while the
// table lists its entries by hand, so a new level needs an entry here and a text in LevelOptions.
int MenuGameSettings::LevelOfOption(int option) {
  static constexpr int levels[] = {RobotLevel::Easy, RobotLevel::Standard, RobotLevel::Hard,
                                   RobotLevel::Admiral};
  return option >= 0 && option < RobotLevel::count ? levels[option] : RobotLevel::Standard;
}

// Inverts LevelOfOption by searching it, so there is no second table to keep in step. The stored
// Standard, 0, gives option 1. An unknown level is looked up again as Standard, and since Standard
// is in the table the recursion goes only one step deep.
int MenuGameSettings::OptionOfLevel(int level) {
  for (int option = 0; option < RobotLevel::count; ++option)
    if (LevelOfOption(option) == level) return option;
  return OptionOfLevel(RobotLevel::Standard);
}

// Runs once, and it wires only the controls whose handles are set at that moment; one assigned
// later would never get its handler. The flag is set before the work, so a nested call returns at
// once.
void MenuGameSettings::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  const auto& s = Settings(coreController);
  if (DropSelectTimer)
    AddDropDown(
        *DropSelectTimer, [this](int i) { ActionSelectTimer(i); }, TimerOptions(),
        s.indextimerstarted);
  if (DropSelectPlayers)
    AddDropDown(
        *DropSelectPlayers, [this](int i) { ActionSelectPlayers(i); }, PlayersOptions(),
        s.indexcountplayers);
  if (DropSelectWeapons)
    AddDropDown(
        *DropSelectWeapons, [this](int i) { ActionSelectWeapons(i); },
        std::vector<std::string>{LocalizationText::index33_1(), LocalizationText::index33_2()},
        s.indexuseweapon);
  // The other dropdowns start from the stored index directly; the level has to be turned into its
  // list position first.
  if (DropSelectLevel)
    AddDropDown(
        *DropSelectLevel, [this](int i) { ActionSelectLevel(i); }, LevelOptions(),
        OptionOfLevel(s.indexlevelbot));
  if (button_stateships) AddButton(*button_stateships, [this] { ActionStateShips(); });
  if (button_start)
    AddButton(*button_start, [this] {
      // Looked up at the press, not while wiring: MakeMenuLayer sets menuController only after
      // this method has already run.
      if (menuController && menuController->menuMain)
        menuController->menuMain->ActionStartSettingGame();
    });
  if (button_back) AddButton(*button_back, [this] { ActionHidePanel(); });
  if (ToggleOnlyFriends)
    AddToggle(
        *ToggleOnlyFriends, [this](bool on) { ActionToggleOnlyFiends(on); }, s.onlyfriends);
  if (ToggleAllowWatch)
    AddToggle(
        *ToggleAllowWatch, [this](bool on) { ActionToggleAllowWatch(on); }, s.allowwatch);
  UpdateLanguage();
}

// Only the level and weapon lists hold translated words, so the player and timer lists, made of
// digits and signs, are not rebuilt.
void MenuGameSettings::UpdateLanguage() {
  menus::FixedText::RefreshAll(node());
  if (DropSelectLevel) {
    std::vector<engine::Dropdown::OptionData> levels;
    for (const auto& text : LevelOptions()) levels.push_back({text, {}});
    DropSelectLevel->SetOptions(levels);
    // The selection is set again after the options are replaced, and silently, so that a language
    // change does not reach the handler and save the configuration.
    DropSelectLevel->SetValueWithoutNotify(OptionOfLevel(Settings(coreController).indexlevelbot));
    DropSelectLevel->RefreshShownValue();
  }
  if (!DropSelectWeapons) return;
  DropSelectWeapons->SetOptions(
      {{LocalizationText::index33_1(), {}}, {LocalizationText::index33_2(), {}}});
  DropSelectWeapons->SetValueWithoutNotify(Settings(coreController).indexuseweapon);
  DropSelectWeapons->RefreshShownValue();
  // Comes after RefreshShownValue so that this name is the last text written to the caption.
  if (auto caption = DropSelectWeapons->captionText())
    caption->SetText(LocalizationText::GetWeaponName(Settings(coreController).indexuseweapon));
}

// The order matters: LoadUpdateSettings repairs the indices in the live record, and PrepareGame
// runs last, so the match is prepared from the repaired values.
void MenuGameSettings::ActionShowPanel() {
  PanelStart();
  LoadUpdateSettings();
  MonoPanel::ActionShowPanel();
  UpdateIndicator();
  if (menuController && menuController->menuMain) menuController->menuMain->PrepareGame();
}

void MenuGameSettings::UpdateIndicator() {
  // The check is made only when this method is called, so a changed fleet needs another call
  // before the mark follows it.
  if (indicator_but_state)
    indicator_but_state->SetActive(!coreController.shipsController->ShipsLocalCheck());
}

void MenuGameSettings::LoadUpdateSettings() {
  PanelStart();
  auto& s = Settings(coreController);
  // Must come before the controls are filled, as they take the indices as they are. It changes the
  // record in memory; nothing is saved until a handler next calls ConfigSave.
  RepairIndices(s);
  if (DropSelectPlayers) DropSelectPlayers->SetValueWithoutNotify(s.indexcountplayers);
  if (DropSelectWeapons) DropSelectWeapons->SetValueWithoutNotify(s.indexuseweapon);
  if (DropSelectTimer) DropSelectTimer->SetValueWithoutNotify(s.indextimerstarted);
  if (DropSelectLevel) {
    DropSelectLevel->SetValueWithoutNotify(OptionOfLevel(s.indexlevelbot));
    // Only a match against robots has a robot level to choose.
    DropSelectLevel->node().parent()->SetActive(s.indexgametype == GameType::Single);
  }
  for (auto* d : {DropSelectPlayers.get(), DropSelectWeapons.get(), DropSelectTimer.get(),
                  DropSelectLevel.get()})
    if (d) d->RefreshShownValue();
  if (ToggleOnlyFriends) {
    ToggleOnlyFriends->SetIsOnWithoutNotify(s.onlyfriends);
    // Only an online game can be limited to friends.
    ToggleOnlyFriends->node().parent()->SetActive(s.indexgametype == GameType::Net);
  }
  if (ToggleAllowWatch) {
    ToggleAllowWatch->SetIsOnWithoutNotify(s.allowwatch);
    ToggleAllowWatch->node().parent()->SetActive(s.indexgametype == GameType::Net);
  }
  // Runs after the SetActive calls above, because it leaves no room for rows that are switched
  // off.
  Layout();
}

void MenuGameSettings::RepairIndices(GameSettings& s) {
  // A stored index the lists do not hold (a damaged store) becomes the value the match would
  // play with anyway, so the controls never show one thing while the match does another.
  s.indexcountplayers = s.MaxPlayers() - CoreConfigController::offsetindexplayer;
  // There are two weapon options, so whatever is not 1, for example -1 or 7, becomes 0.
  if (s.indexuseweapon != 1) s.indexuseweapon = 0;
  // Taken as int so that the comparison with the signed index converts neither side.
  const int timers = static_cast<int>(CoreConfigController::timerlist.size());
  if (s.indextimerstarted < 0 || s.indextimerstarted >= timers) s.indextimerstarted = 0;
  if (s.indexlevelbot < 0 || s.indexlevelbot >= RobotLevel::count)
    s.indexlevelbot = RobotLevel::Standard;
}

// Stacks the active controls downwards and fits the content's height to them. Two controls 100
// high land at -60 and -190, and the content becomes 2 * 130 + 60 = 320 high.
void MenuGameSettings::Layout() {
  if (!content) return;
  std::vector<engine::Node*> controls;
  auto row = [](auto& handle) -> engine::Node* {
    // A dropdown or a switch is laid out with the row that holds its caption.
    return handle ? handle->node().parent() : nullptr;
  };
  controls.push_back(row(DropSelectPlayers));
  controls.push_back(row(DropSelectWeapons));
  controls.push_back(row(DropSelectTimer));
  controls.push_back(row(DropSelectLevel));
  controls.push_back(button_stateships ? &button_stateships->node() : nullptr);
  controls.push_back(button_start ? &button_start->node() : nullptr);
  // The online friends switch comes last, so the start button takes the fleet button's place in
  // an online game.
  controls.push_back(row(ToggleOnlyFriends));
  controls.push_back(row(ToggleAllowWatch));
  float s = 0;
  for (engine::Node* control : controls) {
    // Tests the control's own switch and not its parents', so the layout also works while the
    // whole screen is hidden.
    if (!control || !control->activeSelf()) continue;
    auto& rt = control->rectTransform();
    rt.SetAnchoredPosition({rt.anchoredPosition().x, -kLayoutTop - s});
    // sizeDelta is the true height only for a control that is not stretched vertically, so rows
    // added to the list must have a fixed height.
    s += rt.sizeDelta().y + kLayoutGap;
  }
  auto& crt = content->rectTransform();
  crt.SetSizeDelta({crt.sizeDelta().x, s + kLayoutTop});
}

void MenuGameSettings::ShowStateShipsButton(bool show) {
  if (button_stateships) button_stateships->node().SetActive(show);
  // Repeated here so that the controls below close the gap, or make room again.
  Layout();
}

// Can be called without the dropdown, so it sets the shown value itself, silently to avoid calling
// itself again. The index is stored unchecked; RepairIndices corrects a bad one at the next load.
// Unlike the weapon, timer and level handlers, this one also prepares the match anew, after the
// new count is stored.
void MenuGameSettings::ActionSelectPlayers(int index) {
  if (DropSelectPlayers) DropSelectPlayers->SetValueWithoutNotify(index);
  Settings(coreController).indexcountplayers = index;
  coreConfigController.ConfigSave();
  if (menuController && menuController->menuMain) menuController->menuMain->PrepareGame();
}

void MenuGameSettings::ActionSelectWeapons(int index) {
  if (DropSelectWeapons) DropSelectWeapons->SetValueWithoutNotify(index);
  Settings(coreController).indexuseweapon = index;
  coreConfigController.ConfigSave();
}

void MenuGameSettings::ActionSelectTimer(int index) {
  if (DropSelectTimer) DropSelectTimer->SetValueWithoutNotify(index);
  Settings(coreController).indextimerstarted = index;
  coreConfigController.ConfigSave();
}

void MenuGameSettings::ActionSelectLevel(int option) {
  if (DropSelectLevel) DropSelectLevel->SetValueWithoutNotify(option);
  // The dropdown keeps the list position while the record gets the level: option 1 is stored as
  // Standard, 0.
  Settings(coreController).indexlevelbot = LevelOfOption(option);
  coreConfigController.ConfigSave();
}

void MenuGameSettings::ActionToggleOnlyFiends(bool state) {
  if (ToggleOnlyFriends) ToggleOnlyFriends->SetIsOnWithoutNotify(state);
  auto& settings = Settings(coreController);
  // Watching follows a change as its default: open tables may be watched, friends-only ones
  // not, until the maker says otherwise.
  if (settings.onlyfriends != state) {
    settings.allowwatch = !state;
    if (ToggleAllowWatch) ToggleAllowWatch->SetIsOnWithoutNotify(!state);
  }
  // Written after the comparison above, which needs the old value. Calling again with the same
  // state therefore keeps a watching choice made in between: friends only switches watching off,
  // the player allows it, and a second call with true leaves it allowed.
  settings.onlyfriends = state;
  coreConfigController.ConfigSave();
  // The online game list is cleared by the online screen when it next polls the lobby.
}

// The link goes one way: this choice leaves onlyfriends as it is.
void MenuGameSettings::ActionToggleAllowWatch(bool state) {
  if (ToggleAllowWatch) ToggleAllowWatch->SetIsOnWithoutNotify(state);
  Settings(coreController).allowwatch = state;
  coreConfigController.ConfigSave();
}

void MenuGameSettings::ActionStateShips() {
  // Does nothing until the layer has linked the screens. Both the fleet button and
  // MenuController::ShowFleetSetup come through here.
  if (!menuController || !menuController->menuStateShips) return;
  menuController->menuStateShips->Prepare();
  menuController->menuStateShips->ActionShowPanel();
}

// Builds the nodes and fills the handles, but leaves menuController null for the caller to set.
// The vertical positions given to the controls in the content are provisional, since Layout
// replaces them for each active control and keeps only the horizontal ones.
MenuGameSettings& MakeMenuGameSettings(engine::Node& parent) {
  using namespace menus;
  engine::Node& screen = MakeScreen(parent, "MenuGameSettings");
  auto& menu = screen.AddComponent<MenuGameSettings>();
  menu.Panel = &screen;

  engine::Node& title = MakeColumn(screen, "title", 120, 140);
  MakeFixedLabel(title, "Text", {"Настройки игры", "Game settings"}, 80)
      .SetFontStyle(engine::FontStyle::Bold);
  menu.button_back = &MakeButton(screen, "button_back", {"Назад", "Back"}, -1720, 420, 130, 4);

  engine::Node& content = MakeColumn(screen, "content", 300, 900);
  menu.content = &content;
  menu.DropSelectPlayers =
      &MakeDropdownRow(content, "dropdown_countplayers", {"Игроков", "Players"}, -60);
  menu.DropSelectWeapons =
      &MakeDropdownRow(content, "dropdown_useweapon", {"Оружие", "Weapons"}, -220);
  menu.DropSelectTimer =
      &MakeDropdownRow(content, "dropdown_timerstarted", {"Время хода", "Turn time"}, -380);
  menu.DropSelectLevel = &MakeDropdownRow(content, "dropdown_levelbot", {"Робот", "Robot"}, -460);
  menu.ToggleOnlyFriends =
      &MakeToggleRow(content, "toggle_onlyfriends", {"Только с друзьями", "Friends only"}, -540);
  menu.ToggleAllowWatch =
      &MakeToggleRow(content, "toggle_allowwatch", {"Пускать зрителей", "Allow spectators"}, -620);
  menu.button_stateships =
      &MakeButton(content, "button_stateships", {"Расставить корабли", "Arrange the fleet"}, -700,
                  kColumnWidth, kButtonHeight, 1);
  // The mark is a child of the fleet button, so it disappears with it when ShowStateShipsButton
  // hides the button.
  menu.indicator_but_state =
      &MakeAttentionMark(menu.button_stateships->node(), "indicator_but_state", 64);
  menu.button_start = &MakeButton(content, "button_start", {"В бой", "To battle"}, -880,
                                  kColumnWidth, kButtonHeight + 20, 3);
  // Comes after every handle is filled, because the wiring happens once and skips empty handles.
  menu.PanelStart();
  return menu;
}

}  // namespace nf
