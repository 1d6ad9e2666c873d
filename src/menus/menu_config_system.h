// SPDX-License-Identifier: GPL-3.0-or-later
// MenuConfigSystem: the settings screen. It edits the device configuration (sounds, music,
// vibration, battery saving, the robot, the look of the battle screen, the ship pictures, the
// language), opens the player-name editor and the touch calibration, opens the maker's pages, and
// owns the in-match menu panel (leave the match, play again, calibrate). Its start is where the
// stored configuration is first read and the language of the run is chosen.
//
// Every control handler first shows the new value in its control (all controls of a group)
// without raising the handler again, then stores the field and saves the configuration at once.
//
// Node tree made by MakeMenuConfigSystem:
//   MenuConfigSystem                      this screen; its Panel
//     title, button_closepanel
//     list/viewport/content               the settings, scrolling
//       togglesfx/toggle, togglemusic/toggle, togglevibro/toggle, ToggleSaveBattery/toggle,
//       Togglerobotspeak/toggle, Togglerobotscore/toggle, SliderSpeedRobot/slider (+ /value),
//       Togglesfxnext/toggle, ToggleFocusField/toggle, Toggleshowpensil/toggle,
//       Toggleshowshootarrow/toggle, Toggledecorations/toggle, Toggleanimatebg/toggle,
//       SelectedSelectShips (the ship-picture selector), dropdown_theme/dropdown,
//       button_EditNames, button_Language, button_calibrate,
//       button_GotoSite, button_Licence, button_Privacy, button_Information (hidden when the
//       settings of this run name no address for them)
//   PanelSubmenu                          the in-match menu (made under the overlay parent)
//     body/ togglesfx_submenu/toggle, togglemusic_submenu/toggle, togglevibro_submenu/toggle,
//           button_calibrate_submenu, button_PlayAgain, button_ExitToMenu, button_resume
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/slider.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "flow/robot_turn.h"
#include "toolkit/localization_controller.h"
#include "toolkit/mono_panel.h"
#include "toolkit/selected_scroll.h"

namespace nf {

class CoreConfigController;
class CoreController;
class GameController;
class MenuController;
class MenuNameEdit;
class MenuTouchCalibrate;
struct LanguageChoice;

class MenuConfigSystem : public MonoPanel {
 public:
  // The robot-speed slider's range: the stored speedrobot keeps its sign (negative), and its
  // absolute value is the robot's delay in seconds, so the right end is the fastest robot.
  static constexpr float kSpeedRobotMin = kRobotSpeedSliderMin;
  static constexpr float kSpeedRobotMax = kRobotSpeedSliderMax;

  MenuConfigSystem();

  // The language-change notification the settings screen raises (the toolkit's class-wide one).
  static inline engine::Event<>& GlobalChangeLang = nf::GlobalChangeLang;

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  // The match screen, for leaving a match; found through the main menu's match operations when
  // unset.
  GameController* gameController = nullptr;
  // Plays the ended match again; the main menu's ActionPlayAgain when unset.
  std::function<void()> playAgain;

  std::vector<engine::Handle<engine::Toggle>> togglesfx, togglemusic, togglevibro;
  engine::Handle<engine::Toggle> ToggleSaveBattery, Togglerobotspeak, Togglerobotscore,
      ToggleFocusField, Toggleshowpensil, Toggleshowshootarrow, Togglesfxnext, Toggledecorations,
      Toggleanimatebg;
  engine::Handle<engine::Slider> SliderSpeedRobot;
  engine::Handle<engine::Text> speedRobotValue;
  engine::Handle<SelectedScroll> SelectedSelectShips;
  engine::Handle<engine::Dropdown> DropTheme;
  engine::Handle<engine::Button> button_closepanel, button_EditNames, button_Language,
      button_calibrate, button_calibrate_submenu, button_ExitToMenu, button_PlayAgain,
      button_GotoSite, button_Licence, button_Privacy, button_Information, button_resume;
  engine::Handle<engine::Node> PanelSubmenu;
  engine::Handle<engine::Node> content;  // the scrolling column of the settings
  // The battle screen's decoration layer, shown only while decorations are on.
  engine::Handle<engine::Node> decorationLayer;
  engine::Handle<MenuNameEdit> menuNameEdit;
  engine::Handle<MenuTouchCalibrate> menuTouchCalibrate;

  void PanelStart() override;
  void ActionShowPanel() override;
  // Hides the screen and saves the configuration.
  void ActionHidePanel() override;

  // The configuration into the sound controller and every control (without raising handlers).
  void SetConfig();
  // The configuration into every control only.
  void ShowValues();
  void AskSelectLang(int indexbutton);
  // The language question: "РУС" or "ENG".
  void ActionSelectLang();
  // Shows or hides the in-match menu.
  void SetActiveSubmenu(bool act);
  void ShowPlayAgainButton(bool show);
  void ShowRobotSpeed(bool show);
  void ShowCalibrate();

  // Control handlers.
  void SetSFX(bool value);
  void SetMusic(bool value);
  void SetVibro(bool value);
  void ActionSaveBattery(bool value);
  void RobotSpeak(bool value);
  void RobotScore(bool value);
  void FocusField(bool value);
  void ShowPensil(bool value);
  void ShowShootArrow(bool value);
  void SfxNext(bool value);
  void DecorationShow(bool value);
  void ActionAnimateBg(bool value);
  void ActionSliderSpeedRobot(float value);
  void ActionDropSelectShips(int index);
  void ActionSelectTheme(int index);
  void ActionExitToMenu();
  void ActionPlayAgain();

  // The maker's pages of this run's settings: the site, the licence and privacy pages in the
  // current language, and the information page. "" when the settings name none.
  static std::string SiteAddress();
  static std::string LicenceAddress();
  static std::string PrivacyAddress();
  static std::string InformationAddress();
  // The robot's delay shown under the slider: "1.0 s" / "1.0 с".
  static std::string SpeedText(float speedrobot);
  // A stored speedrobot placed on the slider: the same sign convention, within the range.
  static float SliderValue(float speedrobot);

 protected:
  void Awake() override;

 private:
  void Wire();
  void ApplyLanguage(const LanguageChoice& choice);
  void SetForBGField(bool on);
  void UpdateLinkButtons();
  void UpdateTexts();
  void FillShipSelector();
  void FillThemes();
  void Save();
  static void OpenPage(const std::string& address);
  bool started_ = false;
};

// The screen under `parent` (the menu layer) and its in-match menu under `overlay` (a layer
// drawn above the battle screen), both hidden until shown.
MenuConfigSystem& MakeMenuConfigSystem(engine::Node& parent, engine::Node& overlay);

}  // namespace nf
