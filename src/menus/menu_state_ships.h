// SPDX-License-Identifier: GPL-3.0-or-later
// MenuStateShips: the fleet arrangement screen. It shows the sea of each human player of the
// match in turn; the player drags ships to new cells and turns them with a tap (the ships view in
// its ship-moving mode), places the whole fleet at random, or remembers the arrangement for later
// matches. In a Friend match every player arranges on the same device and nothing is remembered.
//
// Node tree made by MakeMenuStateShips:
//   MenuStateShips                   this screen; its Panel
//     title, playername              whose fleet is shown
//     GUIField                       the sea view with its tap source, ships and badge
//     button_random                  a switch, on while the fleet shown is a random one
//     button_member                  a switch, on while the fleet shown is the remembered one
//       indicator                    one of the indicators: the fleet is not remembered
//     button_ok, button_calibrate
//     handover                       among friends, between two arrangements: an opaque cover
//       picture, label, button_ready "Player №2, take the device" and its "I'm ready"
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/event_system.h"
#include "toolkit/mono_panel.h"

namespace nf {

class ActionController;
class CoreConfigController;
class CoreController;
class GUIField;
class MenuController;
class TapController;

class MenuStateShips : public MonoPanel {
 public:
  MenuStateShips();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  engine::Handle<GUIField> gUIField;
  engine::Handle<TapController> tapController;
  // The action controller the sea's taps are routed through.
  engine::Handle<ActionController> actionController;
  engine::Handle<engine::Toggle> button_random, button_member;
  std::vector<engine::Handle<engine::Node>> indicators;
  engine::Handle<engine::Button> button_ok, button_calibrate;
  engine::Handle<engine::Text> playername;
  // The hand-over between two friends' arrangements, so nobody sees another's fleet placed.
  engine::Handle<engine::Node> handover;
  engine::Handle<engine::Text> handoverlabel;
  engine::Handle<engine::Button> button_ready;
  int countnext = 0;

  void PanelStart() override;
  // Starts with the first player of the match.
  void Prepare();
  void ActionShowPanel() override;
  void ActionRandom(bool on);
  void ActionMember(bool on);
  void ActionOk();
  void ActionOpenPanelCalibrate();
  void SetIndicators(bool on);
  // The sea of the player at countnext.
  void ShowPlayerField();
  // Arranging by keys: Tab (Shift+Tab) picks the next (previous) ship, the arrows move it to the
  // next place it may stand, R turns it, Enter accepts the fleet. True when the key was taken.
  bool KeyDown(const engine::KeyEventData& key);
  // The ship the keys move (its index in the fleet), -1 before the first key.
  int keyship = -1;
  // Covers the screen with the hand-over to the player at countnext; "I'm ready" uncovers it.
  void ShowHandOver();
  void ActionReady();

 private:
  bool MemberAllowed() const;
  void MarkKeyShip();
  bool started_ = false;
  engine::Subscription keys_;
  // What the hand-over cover put away, shown again on "I'm ready".
  std::vector<engine::Handle<engine::Node>> covered_;
};

MenuStateShips& MakeMenuStateShips(engine::Node& parent);

}  // namespace nf
