// SPDX-License-Identifier: GPL-3.0-or-later
// The menu layer of the scene: the main menu, the game setup and fleet arrangement screens under
// the MenuController, and the guide panel above both the battle and the menus. The scene assembly
// calls MakeMenuLayer once, after the battle screen, so the menus are drawn over it.
#pragma once

#include "engine/node.h"
#include "menus/side_screens.h"

namespace nf {

class ActionController;
class BattleView;
class MatchSetup;
class MenuController;
class MenuGuide;
class NetBridge;

struct MenuLayerLinks {
  MatchSetup* matchSetup = nullptr;    // the flow's match operations
  BattleView* battleView = nullptr;    // the battle screen
  NetBridge* netController = nullptr;  // the online client, when there is one
};

struct MenuLayer {
  MenuController* menuController = nullptr;
  MenuGuide* menuGuide = nullptr;
  SideScreens side;  // settings, shop, score board, statistics, calibration
};

// Builds the layer under `canvas`: "Menus" (the MenuController's panel, shown: the game opens on
// the main menu) with every menu screen, "MenusOverlay" with the screens opened during a match,
// and "MenuGuide" above them. The match setup's menu routes become the controller.
MenuLayer MakeMenuLayer(engine::Node& canvas, const MenuLayerLinks& links);

}  // namespace nf
