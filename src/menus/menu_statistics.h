// SPDX-License-Identifier: GPL-3.0-or-later
// MenuStatistics: the statistics panel of one player (its content is a NetScoreGUI). It keeps the
// last player shown and refreshes while it is open, after every refresh of the match screen.
//
// Node tree made by MakeMenuStatistics:
//   MenuStatistics            this panel, dimming what is behind it
//     body                    title, button_closepanel, list/viewport/content/NetScoreGUI
#pragma once

#include "core/player.h"
#include "core/ref.h"
#include "engine/button.h"
#include "toolkit/mono_panel.h"

namespace nf {

class NetScoreGUI;

class MenuStatistics : public MonoPanel {
 public:
  Ref<Player> player;
  int fieldsize = 10;
  bool ingame = false;
  engine::Handle<NetScoreGUI> netScoreGUI;
  engine::Handle<engine::Button> button_closepanel;

  void PanelStart() override;
  void PlayerLogoClickShowStatistics(const Ref<Player>& player, int fieldsize, bool ingame);
  // Shows the stored player again, only while the panel is open.
  void UpdateStatistics();

 private:
  bool started_ = false;
};

MenuStatistics& MakeMenuStatistics(engine::Node& parent);

}  // namespace nf
