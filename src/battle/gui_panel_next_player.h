// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over panel of a match among friends on one device: it covers the whole screen with the
// name of the player who takes the device next, so nobody sees another's fleet by accident. Its
// button hands the device over; its switch replays the last shot for the incoming player.
//
// Node tree made by MakeGUIPanelNextPlayer (covers its parent; hidden until shown):
//   GUIPanelNextPlayer            GUIPanelNextPlayer; an opaque cover that swallows touches
//     picture                     the hand-over picture
//     PanelNextPlayerLabel        "Player turn" and the name
//     button_closepanel           takes over the device
//     toggle_showprevshoot        replay the last shot (ConfigSystem.showprevshoot)
#pragma once

#include <functional>
#include <string>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/toggle.h"

namespace nf {

class GUIPanelNextPlayer : public engine::Component {
 public:
  engine::Handle<engine::Node> Panel;
  engine::Handle<engine::Text> PanelNextPlayerLabel;
  engine::Handle<engine::Button> button_closepanel;
  engine::Handle<engine::Toggle> toggle_showprevshoot;

  // The incoming player takes over (GameController::ActionOpenChipPlayer).
  std::function<void()> onOpenChipPlayer;
  // Replays the effects of the last shot (GuiController::ShowLastHistory).
  std::function<void()> onShowLastHistory;

  // "Player turn", a line break and `text`, then the panel shows. `act` is not used.
  void SetShowPanelNextPlayer(bool act, const std::string& text);
  void HidePanel();
  bool Shown() const;
  void ActionButton();
  void ActionShowPrevShoot(bool on);

 protected:
  void OnEnable() override;
};

GUIPanelNextPlayer& MakeGUIPanelNextPlayer(engine::Node& parent);

}  // namespace nf
