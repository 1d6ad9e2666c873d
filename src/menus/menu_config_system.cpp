// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_config_system.h"

#include <cmath>
#include <cstdio>

#include "battle/gui_controller.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/dropdown.h"
#include "flow/game_controller.h"
#include "flow/match_setup.h"
#include "menus/menu_controller.h"
#include "menus/menu_main.h"
#include "menus/menu_name_edit.h"
#include "menus/menu_touch_calibrate.h"
#include "menus/theme_controller.h"
#include "platform/log.h"
#include "platform/services.h"
#include "text/language_choice.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/audio_controller.h"
#include "toolkit/localization_controller.h"
#include "toolkit/menu_builders.h"
#include "toolkit/popup_message.h"
#include "toolkit/screen_parts.h"

namespace nf {

namespace {

// Builds the settings screen and the in-match menu, and keeps their controls, the stored
// configuration and the running game in step. MakeMenuConfigSystem makes the nodes and fills the
// handles; PanelStart then loads the configuration, wires the handlers, shows the values and
// settles the language, in that order. After that a control's handler writes its field in the
// shared configSystem and calls Save, while ShowValues carries the fields back into the controls
// without raising handlers. Rows are stacked from their visible children, so code that shows or
// hides a row has to stack again afterwards.
constexpr float kGap = 12;

// The theme names of the shipped table in both languages; a theme added later shows its own name.
TextPair ThemeName(const std::string& name, int position) {
  if (name == "daylight_sea") return {"Дневное море", "Daylight sea"};
  if (name == "night_sea") return {"Ночное море", "Night sea"};
  if (name == "paper_and_ink") return {"Бумага и чернила", "Paper and ink"};
  if (!name.empty()) return {name, name};
  // Positions count from zero, so a nameless theme at position 0 is shown as "Theme 1".
  const std::string number = std::to_string(position + 1);
  return {"Тема " + number, "Theme " + number};
}

// Stacks the shown children of `parent` from `top` below its top edge, `kGap` apart; answers
// the height they take.
float StackChildren(engine::Node& parent, float top) {
  // y goes down from the top edge as a negative number. With top 20 and two shown children of
  // heights 100 and 50, they are placed at -20 and -132, and y ends at -194.
  float y = -top;
  for (const auto& child : parent.children()) {
    // A hidden child takes neither height nor gap, so the rows below it close up at the next
    // stacking.
    if (!child->activeSelf()) continue;
    menus::PlaceTop(*child, y);
    y -= child->rectTransform().sizeDelta().y + kGap;
  }
  // The result includes `top` and one gap after the last child: 20 + 112 + 62 = 194 in the example
  // above. With no shown children it is just `top`.
  return -y;
}

// The settings column: its rows stacked and its height fitted.
void StackRows(engine::Node& content) {
  // The column starts 20 below its top edge and gets 100 more under the last row's gap, so a stack
  // that ends at 194 gives a content height of 294.
  menus::FitContent(content, StackChildren(content, 20) + 100);
}

// The in-match menu's body fitted round the controls it shows.
void StackSubmenu(engine::Node& submenu) {
  engine::Node* body = submenu.Find("body");
  if (!body) return;
  // The first 30 is the margin above the controls and the second the margin below them. The width
  // of the body is left as it was made.
  const float height = StackChildren(*body, 30) + 30;
  body->rectTransform().SetSizeDelta({body->rectTransform().sizeDelta().x, height});
}

// Takes no position, because StackChildren places the row later. The pointer result lets the
// caller put the toggle straight into a handle.
engine::Toggle* ToggleRow(engine::Node& parent, const std::string& name, const TextPair& caption) {
  return &menus::MakeToggleRow(parent, name, caption, 0);
}

// Like ToggleRow, leaves the placing to StackChildren; the width and height given here are what
// the stacking then reads from the button's node.
engine::Button* ButtonRow(engine::Node& parent, const std::string& name, const TextPair& text,
                          int color = 0) {
  return &menus::MakeButton(parent, name, text, 0, menus::kColumnWidth, menus::kButtonHeight,
                            color);
}

}  // namespace

// Both members are references, so they are bound here for the whole life of the screen and cannot
// be pointed at another controller later.
MenuConfigSystem::MenuConfigSystem()
    : coreController(CoreController::CoreBuild()),
      coreConfigController(CoreConfigController::CoreBuild()) {}

void MenuConfigSystem::Awake() {
  // The settings screen owns the device switches of the whole run: one finger at a time, no
  // vertical sync, and a screen that never dims while the game is open.
  auto& device = platform::Services::Device();
  device.SetMultiTouch(false);
  device.SetVSyncCount(0);
  device.SetScreenSleep(false);
}

void MenuConfigSystem::PanelStart() {
  // A second run would load the stored configuration over the one in use and attach the handlers
  // to the controls again.
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (PanelSubmenu) {
    PanelSubmenu->rectTransform().Stretch();
    PanelSubmenu->SetActive(false);
  }
  auto& config = coreConfigController.configSystem;
  // Loading comes before Wire and SetConfig because both read the fields: Wire passes some of them
  // as starting values, and SetConfig sends them to the sound controller and the controls.
  coreConfigController.ConfigLoad();
  // Set before Wire, since FillThemes picks the theme names and the page addresses by the current
  // language. ApplyLanguage below may still change it.
  Localization::selectlang = coreConfigController.SystemLanguage();
  Wire();
  SetConfig();
  coreConfigController.CheckListNames(config.playernames);

  // The language of the run: stored, or taken once from the device on the very first start (a
  // --lang given to the program stands for the device language).
  const auto& asked = platform::Services::Settings().Language();
  // A language asked for in the settings wins over the device's. Anything asked for other than
  // exactly "ru" counts as not Russian, whatever the device reports.
  const bool deviceIsRussian =
      asked ? *asked == "ru" : IsRussianLocale(platform::Services::Device().LanguageCode());
  const LanguageChoice choice =
      ChooseLanguageAtStart(config.startselectlang, config.systemlanguage, deviceIsRussian);
  // Comes last, when the controls are wired and filled, so that the language notification finds a
  // screen whose texts can be refreshed.
  ApplyLanguage(choice);
}

// Shared by the start of the run and the user's own choice. The language and both configuration
// fields are set before the notification goes out, so listeners that read them get the new values.
void MenuConfigSystem::ApplyLanguage(const LanguageChoice& choice) {
  auto& config = coreConfigController.configSystem;
  Localization::selectlang = choice.selectlang;
  config.systemlanguage = choice.systemlanguage;
  config.startselectlang = choice.startselectlang;
  if (choice.saveconfig) Save();
  GlobalChangeLang.Raise();
}

void MenuConfigSystem::Save() {
  // A failed save is logged and nothing more: the changed fields stay in memory and keep working
  // for this run.
  if (!coreConfigController.ConfigSave())
    platform::Log("settings: the configuration could not be stored");
}

// Attaches the handlers to the controls that exist; an empty handle is skipped, so a screen may
// lack some of them. PanelStart calls this once, behind its started_ check.
void MenuConfigSystem::Wire() {
  auto& config = coreConfigController.configSystem;
  // The settings screen and the in-match menu each add a toggle to this list. Both get the same
  // handler, so pressing either one updates the pair.
  for (auto& t : togglesfx)
    if (t)
      AddToggle(
          *t, [this](bool v) { SetSFX(v); }, config.sfx);
  for (auto& t : togglemusic)
    if (t)
      AddToggle(
          *t, [this](bool v) { SetMusic(v); }, config.music);
  for (auto& t : togglevibro)
    if (t)
      AddToggle(
          *t, [this](bool v) { SetVibro(v); }, config.vibro);
  // Single toggles share one loop through pointers to the handler methods. A new switch needs a
  // row here and another in ShowValues, or it will not show its stored state.
  const std::pair<engine::Handle<engine::Toggle>*, void (MenuConfigSystem::*)(bool)> toggles[] = {
      {&ToggleSaveBattery, &MenuConfigSystem::ActionSaveBattery},
      {&Togglerobotspeak, &MenuConfigSystem::RobotSpeak},
      {&Togglerobotscore, &MenuConfigSystem::RobotScore},
      {&ToggleFocusField, &MenuConfigSystem::FocusField},
      {&Toggleshowpensil, &MenuConfigSystem::ShowPensil},
      {&Toggleshowshootarrow, &MenuConfigSystem::ShowShootArrow},
      {&Togglesfxnext, &MenuConfigSystem::SfxNext},
      {&Toggledecorations, &MenuConfigSystem::DecorationShow},
      {&Toggleanimatebg, &MenuConfigSystem::ActionAnimateBg},
  };
  for (auto& [toggle, method] : toggles) {
    // A copy to capture: a structured binding cannot be captured by every compiler we build with.
    const auto handler = method;
    // The starting value false is a placeholder: PanelStart calls SetConfig right after Wire, and
    // ShowValues then puts the stored value into the toggle.
    if (*toggle)
      AddToggle(
          **toggle, [this, handler](bool v) { (this->*handler)(v); }, false);
  }
  // The stored speed goes through SliderValue first, so the slider starts within its range even if
  // the stored number is outside it.
  if (SliderSpeedRobot)
    AddSlider(
        *SliderSpeedRobot, [this](float v) { ActionSliderSpeedRobot(v); },
        SliderValue(config.speedrobot));

  // The page addresses are looked up when a button is pressed, not when it is wired, so the
  // licence and privacy pages follow a language changed during the run.
  const std::pair<engine::Handle<engine::Button>*, std::function<void()>> buttons[] = {
      {&button_EditNames, [this] { MenuController::Show(menuNameEdit); }},
      {&button_Language, [this] { ActionSelectLang(); }},
      {&button_GotoSite, [] { OpenPage(SiteAddress()); }},
      {&button_Licence, [] { OpenPage(LicenceAddress()); }},
      {&button_Privacy, [] { OpenPage(PrivacyAddress()); }},
      {&button_Information, [] { OpenPage(InformationAddress()); }},
      {&button_ExitToMenu, [this] { ActionExitToMenu(); }},
      {&button_PlayAgain, [this] { ActionPlayAgain(); }},
      {&button_closepanel, [this] { ActionHidePanel(); }},
      {&button_calibrate, [this] { ShowCalibrate(); }},
      {&button_calibrate_submenu, [this] { ShowCalibrate(); }},
      {&button_resume, [this] { SetActiveSubmenu(false); }},
  };
  for (auto& [button, call] : buttons)
    if (*button) AddButton(**button, call);
  FillShipSelector();
  FillThemes();
  if (content) {
    // The follower sits on the settings column and calls UpdateTexts for the texts that this class
    // composes itself, such as the robot's delay and the theme names.
    auto& follower = content->GetOrAddComponent<menus::LanguageFollower>();
    follower.onChange = [this] { UpdateTexts(); };
  }
}

// Pushes the loaded fields into the sound controller, if there is one, and then into the controls.
// It writes nothing to storage, and unlike the handlers it plays no sound and shows no popup.
void MenuConfigSystem::SetConfig() {
  const auto& config = coreConfigController.configSystem;
  if (auto* audio = AudioController::Instance()) {
    audio->SetSFX(config.sfx);
    audio->vibro = config.vibro;
    audio->SetMusic(config.music);
  }
  ShowValues();
}

// Besides the controls, this applies the frame rate and the decoration layer and refreshes the
// page buttons, which ends in a new stacking of the column. Going through the handlers instead
// would save the configuration for each control and show their popups.
void MenuConfigSystem::ShowValues() {
  auto& config = coreConfigController.configSystem;
  for (auto& t : togglesfx)
    if (t) t->SetIsOnWithoutNotify(config.sfx);
  for (auto& t : togglemusic)
    if (t) t->SetIsOnWithoutNotify(config.music);
  for (auto& t : togglevibro)
    if (t) t->SetIsOnWithoutNotify(config.vibro);
  // Pairs each single toggle with its field. The values are copied when the table is built, so the
  // table has to be made anew on each call.
  const std::pair<engine::Handle<engine::Toggle>*, bool> values[] = {
      {&ToggleSaveBattery, config.savebattery},
      {&Togglerobotspeak, config.robotspeak},
      {&Togglerobotscore, config.robotistopscore},
      {&ToggleFocusField, config.focusfield},
      {&Toggleshowpensil, config.showpensil},
      {&Toggleshowshootarrow, config.showshootarrow},
      {&Togglesfxnext, config.sfxnext},
      {&Toggledecorations, config.decoration},
      {&Toggleanimatebg, config.animatebg},
  };
  for (auto& [toggle, value] : values)
    if (*toggle) (*toggle)->SetIsOnWithoutNotify(value);
  if (SliderSpeedRobot) SliderSpeedRobot->SetValueWithoutNotify(SliderValue(config.speedrobot));
  if (speedRobotValue) speedRobotValue->SetText(SpeedText(config.speedrobot));
  // The frame rate follows the battery setting from the start.
  platform::Services::Device().SetTargetFrameRate(config.savebattery ? 60 : 120);
  if (SelectedSelectShips) {
    const int count = static_cast<int>(GuiController::shipsspritelist().size());
    // The selector is given a set number worked out from the count of sets there are now, not the
    // raw stored shipstheme.
    const int shown = coreConfigController.ShipsTheme(count);
    SelectedSelectShips->selectvalue = shown;
    SelectedSelectShips->SelecterOnWithoutNotify(shown);
  }
  if (DropTheme && ThemeController::obj())
    DropTheme->SetValueWithoutNotify(ThemeController::obj()->themeindex);
  // Runs after the toggles have their values, and settles whether the animation toggle can be
  // pressed and whether the decoration layer is shown.
  SetForBGField(config.decoration);
  UpdateLinkButtons();
}

// Builds one option per ship set, in the order of the sprite list, so the index handed to
// ActionDropSelectShips is the index of the set.
void MenuConfigSystem::FillShipSelector() {
  if (!SelectedSelectShips) return;
  std::vector<SelectedScroll::OptionData> options;
  const auto& sets = GuiController::shipsspritelist();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    // Each set is pictured by its fourth sprite, the ship of four decks.
    SelectedScroll::OptionData option;
    option.text = std::to_string(i);
    // A set with fewer than four sprites still gets its option, without a picture; leaving it out
    // would shift the numbers of the sets after it.
    option.image = sets[i].size() > 3 ? sets[i][3] : nullptr;
    options.push_back(std::move(option));
  }
  const int count = static_cast<int>(sets.size());
  AddSelectedScroll(
      *SelectedSelectShips, [this](int i) { ActionDropSelectShips(i); }, options,
      coreConfigController.ShipsTheme(count));
}

// Used both for the first filling and after a language change, because the names are turned into
// plain text here and do not change by themselves.
void MenuConfigSystem::FillThemes() {
  if (!DropTheme) return;
  std::vector<std::string> names;
  int value = 0;
  if (auto* themes = ThemeController::obj()) {
    // Names are added in the order of themeDatas without leaving any out, so a dropdown index can
    // be used directly as a theme index.
    for (std::size_t i = 0; i < themes->themeDatas.size(); ++i)
      names.push_back(
          Localization::localization(ThemeName(themes->themeDatas[i].name, static_cast<int>(i))));
    value = themes->themeindex;
  }
  // No listener yet means the first filling, which also attaches the handler. Later calls replace
  // only the options and restore the chosen value silently; adding the handler again would run it
  // more than once for a single choice.
  if (DropTheme->onValueChanged.Count() == 0) {
    AddDropDown(
        *DropTheme, [this](int i) { ActionSelectTheme(i); }, names, value);
  } else {
    DropTheme->ClearOptions();
    DropTheme->AddOptions(names);
    DropTheme->SetValueWithoutNotify(value);
    DropTheme->RefreshShownValue();
  }
  // The theme row is shown only when there is a choice.
  if (DropTheme->node().parent()) DropTheme->node().parent()->SetActive(names.size() > 1);
}

// Redoes what depends on the language but is composed in code: the unit after the robot's delay,
// the theme names, and the page buttons, since an address may exist in one language and not in the
// other.
void MenuConfigSystem::UpdateTexts() {
  if (speedRobotValue)
    speedRobotValue->SetText(SpeedText(coreConfigController.configSystem.speedrobot));
  FillThemes();
  UpdateLinkButtons();
}

void MenuConfigSystem::UpdateLinkButtons() {
  const std::pair<engine::Handle<engine::Button>*, std::string> links[] = {
      {&button_GotoSite, SiteAddress()},
      {&button_Licence, LicenceAddress()},
      {&button_Privacy, PrivacyAddress()},
      {&button_Information, InformationAddress()},
  };
  // Becomes true as soon as one page has an address, whether or not its button exists, and decides
  // if the heading above the page buttons is shown.
  bool any = false;
  for (auto& [button, address] : links) {
    if (*button) (*button)->node().SetActive(!address.empty());
    any = any || !address.empty();
  }
  // The buttons are handled by now; the heading and the stacking both need the column, so without
  // it there is nothing left to do.
  if (!content) return;
  // The heading of the pages goes with them.
  if (engine::Node* heading = content->Find("heading_about")) heading->SetActive(any);
  // Buttons may have just appeared or gone, so the column is stacked again to close the holes or
  // make room.
  StackRows(*content);
}

void MenuConfigSystem::ActionShowPanel() {
  // The values only: the music keeps playing where it is.
  ShowValues();
  // The values are refreshed before the base class shows the panel, so the screen does not open
  // with old ones.
  MonoPanel::ActionShowPanel();
  if (content) StackRows(*content);
}

void MenuConfigSystem::ActionHidePanel() {
  MonoPanel::ActionHidePanel();
  Save();
}

void MenuConfigSystem::SetActiveSubmenu(bool act) {
  if (!PanelSubmenu) return;
  // Values are refreshed only on opening; closing leaves the controls as they are and saves
  // nothing, since the handlers save their own changes.
  if (act) ShowValues();
  PanelSubmenu->SetActive(act);
}

void MenuConfigSystem::ShowPlayAgainButton(bool show) {
  if (button_PlayAgain) button_PlayAgain->node().SetActive(show);
  // The body shrinks or grows with the button: its height changes by the button's height plus
  // kGap, and the controls below it move.
  if (PanelSubmenu) StackSubmenu(*PanelSubmenu);
}

void MenuConfigSystem::ShowRobotSpeed(bool show) {
  // The slider's parent is the whole row, so the caption and the value go with it. The column is
  // then stacked again to close or open the space.
  if (SliderSpeedRobot && SliderSpeedRobot->node().parent())
    SliderSpeedRobot->node().parent()->SetActive(show);
  if (content) StackRows(*content);
}

void MenuConfigSystem::ShowCalibrate() {
  // Both calibration buttons lead here. The in-match menu is closed first so that it does not stay
  // open over the calibration; from the settings screen it is normally hidden already.
  if (PanelSubmenu) PanelSubmenu->SetActive(false);
  MenuController::Show(menuTouchCalibrate);
}

void MenuConfigSystem::ActionExitToMenu() {
  SetActiveSubmenu(false);
  // A match screen set directly is preferred; otherwise it is looked up through the main menu's
  // match setup, with each link checked. If neither leads to one, pressing the button just closes
  // the in-match menu.
  GameController* game = gameController;
  if (!game && menuController && menuController->menuMain && menuController->menuMain->matchSetup)
    game = menuController->menuMain->matchSetup->gameController;
  if (game) game->ActionEndGame();
}

void MenuConfigSystem::ActionPlayAgain() {
  SetActiveSubmenu(false);
  // A playAgain function set from outside replaces the main menu's action, so the two never both
  // run for one press.
  if (playAgain) {
    playAgain();
  } else if (menuController && menuController->menuMain) {
    menuController->menuMain->ActionPlayAgain();
  }
}

void MenuConfigSystem::ActionSelectLang() {
  auto* ask = AskPanel::Instance();
  if (!ask) return;
  // The title holds both languages, so it can be read whichever one is in use. The chosen button's
  // index goes on to AskSelectLang, and the second callback does nothing.
  ask->SetAskPanel([this](int answer) { AskSelectLang(answer); }, [] {},
                   "Выбор языка\nSelect language", LocalizationText::index1(), {"РУС", "ENG"});
}

// ApplyLanguage saves only when the choice asks for it, which is why a save of its own follows
// here.
void MenuConfigSystem::AskSelectLang(int indexbutton) {
  ApplyLanguage(
      ChooseLanguageByUser(coreConfigController.configSystem.startselectlang, indexbutton));
  // The user's choice is stored even when it names the language already in use.
  Save();
}

// ---- handlers ----

void MenuConfigSystem::SetSFX(bool value) {
  // Pressing one toggle has to move its twin in the other menu too. The silent setter keeps that
  // from calling this handler again.
  for (auto& t : togglesfx)
    if (t) t->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.sfx = value;
  if (auto* audio = AudioController::Instance()) {
    // The new setting is applied before PlayButton, so the click is played under it and not under
    // the old one.
    audio->SetSFX(value);
    audio->PlayButton();
  }
  // The popup appears on switching on only; switching off is silent.
  if (value)
    if (auto* popup = PopupMessage::Instance()) popup->SetOnceFastText(LocalizationText::index15());
  Save();
}

void MenuConfigSystem::SetMusic(bool value) {
  for (auto& t : togglemusic)
    if (t) t->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.music = value;
  // The sound controller is told only when the toggle really changes or at the start, which is why
  // ShowValues leaves the music alone.
  if (auto* audio = AudioController::Instance()) audio->SetMusic(value);
  if (value)
    if (auto* popup = PopupMessage::Instance()) popup->SetOnceFastText(LocalizationText::index14());
  Save();
}

void MenuConfigSystem::SetVibro(bool value) {
  for (auto& t : togglevibro)
    if (t) t->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.vibro = value;
  if (auto* audio = AudioController::Instance()) {
    // The flag is set before PlayVibro, so the trial vibration already follows the new setting.
    audio->vibro = value;
    audio->PlayVibro();
  }
  if (value)
    if (auto* popup = PopupMessage::Instance()) popup->SetOnceFastText(LocalizationText::index16());
  Save();
}

void MenuConfigSystem::ActionSaveBattery(bool value) {
  if (ToggleSaveBattery) ToggleSaveBattery->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.savebattery = value;
  // The same pair of rates stands in ShowValues, which applies it at the start; change both
  // together, or the rate will differ until the toggle is next pressed.
  platform::Services::Device().SetTargetFrameRate(value ? 60 : 120);
  Save();
}

void MenuConfigSystem::RobotSpeak(bool value) {
  if (Togglerobotspeak) Togglerobotspeak->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.robotspeak = value;
  Save();
}

void MenuConfigSystem::RobotScore(bool value) {
  if (Togglerobotscore) Togglerobotscore->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.robotistopscore = value;
  Save();
}

void MenuConfigSystem::FocusField(bool value) {
  if (ToggleFocusField) ToggleFocusField->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.focusfield = value;
  if (value)
    if (auto* popup = PopupMessage::Instance())
      popup->SetOnceFastText(LocalizationText::index83_1());
  Save();
}

void MenuConfigSystem::ShowPensil(bool value) {
  if (Toggleshowpensil) Toggleshowpensil->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.showpensil = value;
  Save();
}

void MenuConfigSystem::ShowShootArrow(bool value) {
  if (Toggleshowshootarrow) Toggleshowshootarrow->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.showshootarrow = value;
  Save();
}

void MenuConfigSystem::SfxNext(bool value) {
  if (Togglesfxnext) Togglesfxnext->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.sfxnext = value;
  Save();
}

void MenuConfigSystem::DecorationShow(bool value) {
  if (Toggledecorations) Toggledecorations->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.decoration = value;
  // Applies the change at once to the decoration layer and to the animation toggle, without
  // waiting for the next ShowValues.
  SetForBGField(value);
  Save();
}

void MenuConfigSystem::ActionAnimateBg(bool value) {
  if (Toggleanimatebg) Toggleanimatebg->SetIsOnWithoutNotify(value);
  coreConfigController.configSystem.animatebg = value;
  Save();
}

// With decorations off, the animation toggle cannot be pressed but keeps its value, so the earlier
// choice is back when decorations are switched on again.
void MenuConfigSystem::SetForBGField(bool on) {
  if (Toggleanimatebg) Toggleanimatebg->SetInteractable(on);
  if (decorationLayer) decorationLayer->SetActive(on);
}

void MenuConfigSystem::ActionSliderSpeedRobot(float value) {
  // The value is brought into range before it is stored. SpeedText does the same to its argument,
  // so the text and the stored number agree.
  coreConfigController.configSystem.speedrobot = SliderValue(value);
  if (speedRobotValue) speedRobotValue->SetText(SpeedText(value));
  Save();
}

void MenuConfigSystem::ActionDropSelectShips(int index) {
  const int count = static_cast<int>(GuiController::shipsspritelist().size());
  // An index outside the sprite list is ignored and the stored set stays, so the configuration
  // never receives from here a number without a set.
  if (index < 0 || index >= count) return;
  coreConfigController.configSystem.shipstheme = index;
  Save();
}

void MenuConfigSystem::ActionSelectTheme(int index) {
  auto* themes = ThemeController::obj();
  if (!themes) return;
  // The background and both kinds of button get the same index, so the parts of a theme change
  // together. Without a theme controller the choice has no effect.
  themes->ChangeThemeBG(index);
  themes->ChangeThemeWhiteButton(index);
  themes->ChangeThemeActButton(index);
}

// ---- pages and values ----

void MenuConfigSystem::OpenPage(const std::string& address) {
  // An empty address means that this run has no such page, so nothing is opened.
  if (!address.empty()) platform::Services::Browser().Open(address);
}

std::string MenuConfigSystem::SiteAddress() {
  return platform::Services::Settings().Site();
}

std::string MenuConfigSystem::LicenceAddress() {
  const auto& settings = platform::Services::Settings();
  // The language number goes through ValidIndex before it is used to look up a page. An empty
  // string stands for no licence page in that language, and UpdateLinkButtons then hides the
  // button.
  const int lang = Localization::ValidIndex(Localization::selectlang);
  return settings.HasLicence(lang) ? settings.Licence(lang) : std::string();
}

std::string MenuConfigSystem::PrivacyAddress() {
  const auto& settings = platform::Services::Settings();
  // Looked up by language in the same way as the licence, but on its own, so one of the two pages
  // may exist without the other.
  const int lang = Localization::ValidIndex(Localization::selectlang);
  return settings.HasPrivacy(lang) ? settings.Privacy(lang) : std::string();
}

std::string MenuConfigSystem::InformationAddress() {
  return platform::Services::Settings().Information();
}

float MenuConfigSystem::SliderValue(float speedrobot) {
  // A damaged value (not a number, zero, or beyond the slider) lands on the nearest end; a
  // positive one keeps its delay under the stored sign.
  if (!std::isfinite(speedrobot)) return -1.0f;
  // Forces the stored sign: 2 and -2 both become -2 here, before the range is applied. The range
  // itself is negative, so its minimum is the longest delay.
  const float negative = -std::fabs(speedrobot);
  if (negative < kSpeedRobotMin) return kSpeedRobotMin;
  if (negative > kSpeedRobotMax) return kSpeedRobotMax;
  return negative;
}

std::string MenuConfigSystem::SpeedText(float speedrobot) {
  char number[32];
  // Going through SliderValue makes the text match the slider's position even for a damaged value:
  // one that is not a number becomes -1.0 and is shown as "1.0 s".
  std::snprintf(number, sizeof number, "%.1f", std::fabs(SliderValue(speedrobot)));
  return Localization::localization(
      TextPair{std::string(number) + " с", std::string(number) + " s"});
}

// ---- the screen ----

MenuConfigSystem& MakeMenuConfigSystem(engine::Node& parent, engine::Node& overlay) {
  // Builds the nodes and fills the handles; apart from the slider's range no behaviour is set up
  // here. The handles have to be in place before PanelStart, because Wire skips the empty ones.
  engine::Node& screen = menus::MakeScreen(parent, "MenuConfigSystem");
  auto& menu = screen.AddComponent<MenuConfigSystem>();
  menu.Panel = &screen;

  engine::Node& title = menus::MakeTitleStrip(screen);
  menus::MakeFixedLabel(title, "", {"Настройки", "Settings"}, 80)
      .SetFontStyle(engine::FontStyle::Bold);
  menu.button_closepanel = &menus::MakeCloseButton(screen);

  engine::Node& content = menus::MakeScrollList(screen, "list", 230, 30);
  menu.content = &content;
  menus::MakeHeading(content, "heading_sound", {"Звук", "Sound"}, 0);
  menu.togglesfx.emplace_back(ToggleRow(content, "togglesfx", {"Звуки", "Sounds"}));
  menu.togglemusic.emplace_back(ToggleRow(content, "togglemusic", {"Музыка", "Music"}));
  menu.togglevibro.emplace_back(ToggleRow(content, "togglevibro", {"Вибрация", "Vibration"}));
  menu.Togglesfxnext = ToggleRow(content, "Togglesfxnext", {"Звук смены хода", "Next-turn sounds"});

  menus::MakeHeading(content, "heading_robot", {"Робот", "Robot"}, 0);
  menu.Togglerobotspeak =
      ToggleRow(content, "Togglerobotspeak", {"Реплики робота", "Robot remarks"});
  menu.Togglerobotscore = ToggleRow(content, "Togglerobotscore",
                                    {"Роботы в лучших игроках", "Robots among the best players"});
  auto& slider =
      menus::MakeSliderRow(content, "SliderSpeedRobot", {"Пауза робота", "Robot's pause"}, 0);
  // The range is set before Wire gives the slider its stored value.
  slider.SetRange(MenuConfigSystem::kSpeedRobotMin, MenuConfigSystem::kSpeedRobotMax);
  menu.SliderSpeedRobot = &slider;
  // The text sits beside the slider in the same row and is found by its name. The result is used
  // without a check, so the row must keep a child called "value".
  menu.speedRobotValue = slider.node().parent()->Find("value")->GetComponent<engine::Text>();

  menus::MakeHeading(content, "heading_battle", {"Поле боя", "Battlefield"}, 0);
  menu.ToggleFocusField =
      ToggleRow(content, "ToggleFocusField", {"Масштабирование поля", "Field scaling"});
  menu.Toggleshowpensil = ToggleRow(content, "Toggleshowpensil", {"Метка прицела", "Aiming mark"});
  menu.Toggleshowshootarrow =
      ToggleRow(content, "Toggleshowshootarrow", {"Стрелки выстрелов", "Shot arrows"});
  menu.Toggledecorations = ToggleRow(content, "Toggledecorations", {"Украшения", "Decoration"});
  menu.Toggleanimatebg =
      ToggleRow(content, "Toggleanimatebg", {"Анимация украшений", "Animated decoration"});

  // The ship selector is made without a caption, so it gets a separate row above it, which is
  // stacked like the others.
  engine::Node& shipsCaption = content.AddChild("caption_ships");
  shipsCaption.rectTransform().SetSizeDelta({menus::kColumnWidth, 90});
  menus::MakeFixedLabel(shipsCaption, "", {"Корабли", "Ship pictures"}, 46,
                        engine::TextAnchor::MiddleLeft);
  menu.SelectedSelectShips =
      &MakeSelectedScroll(content, "SelectedSelectShips", {menus::kColumnWidth, 240});
  menu.DropTheme = &menus::MakeDropdownRow(content, "dropdown_theme", {"Оформление", "Theme"}, 0);

  menus::MakeHeading(content, "heading_device", {"Устройство", "Device"}, 0);
  menu.ToggleSaveBattery =
      ToggleRow(content, "ToggleSaveBattery", {"Экономия батареи", "Battery saving"});
  menu.button_calibrate =
      ButtonRow(content, "button_calibrate", {"Калибровка касания", "Touch calibration"}, 1);
  menu.button_EditNames =
      ButtonRow(content, "button_EditNames", {"Имена игроков", "Player names"}, 1);
  // The caption names the language in use, in that language, so the pair of texts is enough and no
  // code has to update it.
  menu.button_Language =
      ButtonRow(content, "button_Language", {"Язык: Русский", "Language: English"}, 2);

  menus::MakeHeading(content, "heading_about", {"Об игре", "About"}, 0);
  menu.button_GotoSite = ButtonRow(content, "button_GotoSite", {"Сайт игры", "Game site"}, 4);
  menu.button_Licence = ButtonRow(content, "button_Licence", {"Лицензия", "Licence"}, 4);
  menu.button_Privacy = ButtonRow(content, "button_Privacy", {"Конфиденциальность", "Privacy"}, 4);
  menu.button_Information =
      ButtonRow(content, "button_Information", {"Информация", "Information"}, 4);
  // A first stacking with all rows shown; UpdateLinkButtons and ShowRobotSpeed stack again once
  // some are hidden.
  StackRows(content);

  // The in-match menu: over the battle screen, so it lives on the overlay.
  engine::Node& body = menus::MakeDimmedBody(overlay, "PanelSubmenu", {980, 1320});
  // The parent of the body is the node that is shown and hidden as a whole, while the body inside
  // it is what StackSubmenu resizes.
  engine::Node& submenu = *body.parent();
  menu.PanelSubmenu = &submenu;
  engine::Node& subTitle = body.AddChild("title");
  subTitle.rectTransform().SetSizeDelta({menus::kColumnWidth, 130});
  menus::MakeFixedLabel(subTitle, "", {"Меню", "Menu"}, 64).SetFontStyle(engine::FontStyle::Bold);
  // Joins the settings screen's toggle in the same list, which is how both stay in step.
  menu.togglesfx.emplace_back(ToggleRow(body, "togglesfx_submenu", {"Звуки", "Sounds"}));
  menu.togglemusic.emplace_back(ToggleRow(body, "togglemusic_submenu", {"Музыка", "Music"}));
  menu.togglevibro.emplace_back(ToggleRow(body, "togglevibro_submenu", {"Вибрация", "Vibration"}));
  menu.button_calibrate_submenu =
      ButtonRow(body, "button_calibrate_submenu", {"Калибровка касания", "Touch calibration"}, 1);
  menu.button_PlayAgain = ButtonRow(body, "button_PlayAgain", {"Играть ещё раз", "Play again"}, 2);
  menu.button_ExitToMenu =
      ButtonRow(body, "button_ExitToMenu", {"Выйти в меню", "Exit to menu"}, 3);
  menu.button_resume = ButtonRow(body, "button_resume", {"Вернуться в бой", "Back to battle"}, 0);
  // Hidden before the stacking, so the body is fitted without it; ShowPlayAgainButton brings it in
  // and fits the body again.
  menu.button_PlayAgain->node().SetActive(false);
  StackSubmenu(submenu);
  // The in-match menu is outside the settings column, so it needs a follower of its own. No
  // onChange is set, as none of its texts are composed in code.
  submenu.AddComponent<menus::LanguageFollower>();
  return menu;
}

}  // namespace nf
