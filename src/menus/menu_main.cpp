// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_main.h"

#include <utility>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/resources.h"
#include "flow/match_setup.h"
#include "flow/robot_turn.h"
#include "flow/timer_controller.h"
#include "menus/menu_controller.h"
#include "menus/menu_game_settings.h"
#include "menus/menu_guide.h"
#include "platform/log.h"
#include "platform/services.h"
#include "rules/rules_build.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/menu_builders.h"

namespace nf {

namespace {

// Bonus coins every seat gets at the start of a match, the tutorial's too.
constexpr int kBonusCoinsPerSeat = 2;

}  // namespace

// Both core members are references, so they are bound here once and cannot be reseated later. The
// remaining members start null and are filled by MakeMenuMain or by the scene assembly, which is
// why the methods below test their pointers before using them.
MenuMain::MenuMain()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

// Wires the screen once: the guard keeps a second call from adding every listener again. The click
// handlers read menuController when pressed, but the online button's state is decided here, so
// menuController and its menuOnline must be set before the first call.
void MenuMain::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (versionthis) versionthis->SetText("v." + platform::Services::Device().VersionText());
  // Makes one click handler per match kind. The type is captured by value because the parameter is
  // gone long before the button is pressed.
  auto prepare = [this](int type) {
    return [this, type] { ActionPreparePanelStartSetting(type); };
  };
  if (button_single) AddButton(*button_single, prepare(GameType::Single));
  if (button_friends) AddButton(*button_friends, prepare(GameType::Friend));
  if (button_online) AddButton(*button_online, prepare(GameType::Net));
  if (button_tutorial) AddButton(*button_tutorial, prepare(GameType::Tutorial));
  if (button_topscorelocal)
    AddButton(*button_topscorelocal, [this] {
      if (menuController && menuController->hooks.showBestScore)
        menuController->hooks.showBestScore();
    });
  if (button_config)
    AddButton(*button_config, [this] {
      if (menuController) MenuController::Show(menuController->menuConfigSystem);
    });
  if (button_shop)
    AddButton(*button_shop, [this] {
      if (menuController) MenuController::Show(menuController->menuShop);
    });
  // The screens whose controls lead to nothing on this scene stay visible but inert, so the
  // layout never jumps; online play comes with the online client.
  if (button_online) button_online->SetInteractable(menuController && menuController->menuOnline);
  // Comes last, so the first showing also brings the saved marks up to date.
  ActionShowPanel();
}

// The marks are worked out again at each showing, since a match may have been saved or used up
// since the menu was last seen.
void MenuMain::ActionShowPanel() {
  MonoPanel::ActionShowPanel();
  UpdateSavedMarks();
}

// Only the robot and friends kinds carry a mark. The two children are found by name, "savedmark"
// and "Text", and a button lacking either is skipped silently, so renaming one in MakeMenuMain
// turns the mark off without an error.
void MenuMain::UpdateSavedMarks() {
  const std::pair<engine::Button*, int> kinds[] = {{button_single.get(), GameType::Single},
                                                   {button_friends.get(), GameType::Friend}};
  for (const auto& [button, gametype] : kinds) {
    if (!button) continue;
    engine::Node* mark = button->node().Find("savedmark");
    engine::Node* label = button->node().Find("Text");
    if (!mark || !label) continue;
    const bool saved = coreController.saveController.Resumable(gametype);
    // On a button 150 high the label's box runs from 10 to 140 without a mark. With one it runs
    // from 50 to 144, which leaves the lower part to the mark.
    mark->SetActive(saved);
    // The button's name moves up to make room for the line under it.
    if (saved)
      label->rectTransform().Stretch({30, 50}, {-30, -6});
    else
      label->rectTransform().Stretch({30, 10}, {-30, -10});
  }
}

// The version line is not among the refreshed labels: PanelStart sets it and it does not depend on
// the language.
void MenuMain::UpdateLanguage() {
  menus::FixedText::RefreshAll(node());
}

std::string MenuMain::SavedMatchLine(int countTimer, int indexuseweapon, int maxPlayers) {
  // A match without a time limit reads "--:--", as on the setup screen.
  return (countTimer > 0 ? TimerController::GetTimeFormat(countTimer) : std::string("--:--")) +
         " - " + LocalizationText::GetWeaponName(indexuseweapon) + " - " +
         std::to_string(maxPlayers);
}

// The first line is the same caption that AskResume hands to the dialog, so the answer keeps its
// wording and gains a second line.
std::string MenuMain::ContinueText(int countTimer, int indexuseweapon, int maxPlayers) {
  return LocalizationText::index26() + "\n" +
         SavedMatchLine(countTimer, indexuseweapon, maxPlayers);
}

// The order matters: per-match state is reset first, then the settings of this kind become
// current, and after that the setup screen and the coin display are brought up to date. An unknown
// type therefore has already replaced the current settings when the switch returns.
void MenuMain::ActionPreparePanelStartSetting(int g_type) {
  auto& core = coreController;
  DropCountsGame();
  core.gameState->gameSettings = coreConfigController.TransferGameSettingsByTypeGame(g_type);
  MenuGameSettings* setup = menuController ? menuController->menuGameSettings.get() : nullptr;
  // An empty Hooks stands in when there is no controller, so each call below needs to test just
  // its own hook. It is a named local because `hooks` is a reference and may refer to it until the
  // method ends.
  MenuController::Hooks none;
  const auto& hooks = menuController ? menuController->hooks : none;
  if (setup) setup->LoadUpdateSettings();
  if (hooks.updateCoin) hooks.updateCoin();
  const GameStateSaves saves = core.saveController.GameStateCheck();

  // Single and Friend leave the switch and go on to the saved match check. Net and Tutorial return
  // from inside it, so no resume question is asked for them.
  switch (g_type) {
    case GameType::Single:
      if (hooks.showRobotSpeed) hooks.showRobotSpeed(true);
      if (setup) setup->ShowStateShipsButton(true);
      break;
    case GameType::Friend:
      if (hooks.showRobotSpeed) hooks.showRobotSpeed(false);
      if (setup) setup->ShowStateShipsButton(true);
      break;
    case GameType::Net:
      if (hooks.showRobotSpeed) hooks.showRobotSpeed(false);
      if (setup) setup->ShowStateShipsButton(false);
      if (menuController) MenuController::Show(menuController->menuOnline);
      return;
    case GameType::Tutorial:
      // Skips the setup screen. The method called here recognises the tutorial by the game type in
      // the settings made current above.
      ActionStartSettingGame();
      return;
    default:
      return;
  }

  if (saves.gameStatesSaveList.empty()) {
    if (setup) setup->ActionShowPanel();
    return;
  }
  AskResume(g_type, saves);
}

// Expects a non-empty save list, which the caller has checked, because the last state's settings
// are read without a test.
void MenuMain::AskResume(int g_type, const GameStateSaves& saves) {
  MenuGameSettings* setup = menuController ? menuController->menuGameSettings.get() : nullptr;
  AskPanel* ask = AskPanel::Instance();
  if (!ask) {
    // Without a dialog on the scene nothing can be asked; the saved match stays for later.
    platform::Log("no ask dialog: the saved match is not offered");
    if (setup) setup->ActionShowPanel();
    return;
  }
  // Refers into the caller's `saves`, so it is used only before this method returns and is not
  // captured by the answer handler.
  const GameSettings& saved = *saves.laststate->gameSettings;
  // The answer arrives later, when this screen may already be destroyed. The handle lets the
  // handler notice that, which a captured `this` could not.
  engine::Handle<MenuMain> self(this);
  // Answer 0 resumes the saved match and then refreshes the coins. Another answer opens the setup
  // screen, and nothing here removes the saved match.
  ask->SetAskPanel(
      [self, g_type](int answer) {
        if (!self) return;
        MenuController* routes = self->menuController;
        if (answer == 0) {
          if (self->matchSetup) self->matchSetup->ResumeSavedGame(g_type);
          if (routes && routes->hooks.updateCoin) routes->hooks.updateCoin();
        } else if (routes && routes->menuGameSettings) {
          routes->menuGameSettings->ActionShowPanel();
        }
      },
      [] {}, LocalizationText::index25(), LocalizationText::index1(),
      {LocalizationText::index26(), LocalizationText::index37()});
  // The first answer also tells which match would be continued.
  if (engine::Node* first = ask->GetButton(0)) {
    // Must follow SetAskPanel, which is given the plain caption for this button; the longer text
    // then replaces it.
    const std::string text =
        ContinueText(saved.CountTimer(), saved.indexuseweapon, saved.MaxPlayers());
    if (auto* label = first->GetComponentInChildren<engine::Text>(true)) label->SetText(text);
  }
}

// Does nothing without the match flow. Every type but the tutorial is handed on to it, while the
// tutorial is assembled here step by step.
void MenuMain::ActionStartSettingGame() {
  auto& core = coreController;
  if (!matchSetup) return;
  if (core.gameState->gameSettings->indexgametype != GameType::Tutorial) {
    matchSetup->ActionStartSettingGame();
    return;
  }
  // The tutorial: its seats are made like every match's, then the learner takes seat 0 against
  // one robot. The match itself begins when the guide turns to its first empty page.
  matchSetup->PrepareGame();
  auto& seats = core.gameState->players->playerslist;
  // With two seats, seat 0 becomes the learner and seat 1 a robot whose name ends in "_1". The
  // types are written over whatever PrepareGame gave the seats.
  for (std::size_t i = 0; i < seats.size(); ++i) {
    auto& player = *seats[i]->dataplayer;
    player.playertype = i == 0 ? PlayerType::Tutorial : PlayerType::CPU;
    if (i > 0) player.playername = LocalizationText::index36() + "_" + std::to_string(i);
    seats[i]->datagamescore->bonuscoins = kBonusCoinsPerSeat;
  }
  // The turn is set before CreateLogic, and the guide is started last, so both find the seats,
  // coins and turn already in place.
  core.gameState->gameTurn->gameturnindex = 1;
  core.gameState->gameTurn->playerturnindex = 0;
  CreateLogic(core);
  if (menuController && menuController->menuGuide) menuController->menuGuide->ActionBeginTutorial();
}

// ActionPreparePanelStartSetting calls this before it assigns the new settings. Without a match
// flow there is no reset.
void MenuMain::DropCountsGame() {
  if (matchSetup) matchSetup->DropCountsGame();
}

void MenuMain::PrepareGame() {
  if (matchSetup) matchSetup->PrepareGame();
}

void MenuMain::ActionPlayAgain() {
  if (matchSetup) matchSetup->ActionPlayAgain();
}

// Builds the nodes and fills the button handles, but leaves menuController and matchSetup null;
// the caller sets them before PanelStart runs.
MenuMain& MakeMenuMain(engine::Node& parent) {
  using namespace menus;
  engine::Node& screen = MakeScreen(parent, "MenuMain");
  auto& menu = screen.AddComponent<MenuMain>();
  menu.Panel = &screen;

  engine::Node& emblem = MakeColumn(screen, "emblem", 90, 240);
  auto& picture = emblem.AddComponent<engine::Image>();
  picture.SetSprite(engine::Resources::LoadSprite("menu/emblem"));
  picture.SetPreserveAspect(true);
  picture.SetRaycastTarget(false);
  engine::Node& title = MakeColumn(screen, "title", 350, 140);
  MakeFixedLabel(title, "Text", {"Девять флотов", "Nine Fleets"}, 100)
      .SetFontStyle(engine::FontStyle::Bold);

  // The pointer to member lets one loop both build a button and store its handle in the right
  // field. A new button needs a field in the class and a row in the table.
  struct Item {
    const char* name;
    TextPair text;
    engine::Handle<engine::Button> MenuMain::*field;
    int color;
  };
  const Item items[] = {
      {"button_single", {"Бой с роботом", "Battle a robot"}, &MenuMain::button_single, 0},
      {"button_friends", {"Друзья", "Friends"}, &MenuMain::button_friends, 1},
      {"button_online", {"Онлайн", "Online"}, &MenuMain::button_online, 2},
      {"button_tutorial", {"Обучение", "Tutorial"}, &MenuMain::button_tutorial, 4},
      {"button_topscorelocal",
       {"Лучшие игроки", "Best players"},
       &MenuMain::button_topscorelocal,
       0},
      {"button_config", {"Настройки", "Settings"}, &MenuMain::button_config, 0},
      {"button_shop", {"Магазин", "Shop"}, &MenuMain::button_shop, 3},
  };
  // Buttons follow the table's order down the screen. The step of 180 is the button height of 150
  // and a gap of 30, so the first stands at -530 and the seventh at -1610.
  float y = -530;
  for (const Item& item : items) {
    menu.*(item.field) = &MakeButton(screen, item.name, item.text, y, 760, 150, item.color);
    y -= 180;
  }
  // A saved match shows on its kind's button from the start: a line under the button's name.
  for (engine::Button* button : {menu.button_single.get(), menu.button_friends.get()}) {
    // UpdateSavedMarks looks this child up by its name and turns it on or off.
    engine::Node& mark = button->node().AddChild("savedmark");
    auto& rt = mark.rectTransform();
    rt.SetAnchors({0, 0}, {1, 0});
    rt.SetPivot({0.5f, 0});
    // The strip is as wide as the button less 30 on each side, 48 high, and sits 10 above the
    // button's lower edge.
    rt.SetSizeDelta({-60, 48});
    rt.SetAnchoredPosition({0, 10});
    auto& text = MakeFixedLabel(mark, "",
                                {"▶ продолжить сохранённый бой", "▶ continue the saved match"}, 34);
    text.SetColor(engine::Color::White());
    // Relies on MakeFixedLabel having put a ThemedText on the label's node, as the result is used
    // without a test.
    text.node().GetComponent<ThemedText>()->role = ThemedText::Role::OnButton;
    mark.SetActive(false);
  }

  engine::Node& version = screen.AddChild("versionthis");
  version.rectTransform().SetAnchors({0, 0}, {1, 0});
  version.rectTransform().SetPivot({0.5f, 0});
  version.rectTransform().SetSizeDelta({-40, 70});
  version.rectTransform().SetAnchoredPosition({0, 30});
  // Left empty here; PanelStart writes the version into it.
  menu.versionthis = &MakeLabel(version, "", "", 36);
  // Light on the dark sea at the foot of the screen; each theme gives its own foot colour.
  menu.versionthis->SetColor(engine::Color::Bytes(220, 236, 246));
  version.GetComponent<ThemedText>()->role = ThemedText::Role::Foot;
  return menu;
}

}  // namespace nf
