// SPDX-License-Identifier: GPL-3.0-or-later
// The settings, shop and score screens of the menu layer, made and joined to the MenuController
// in one call: the settings screen (with its name editor and theme applicator) goes on the menu
// layer; the in-match menu, the shop, the touch calibration, the score board and the statistics
// panel go on an overlay drawn above the battle screen, because they are opened during a match.
// The routes of the MenuController that these screens own are set here.
#pragma once

#include "engine/node.h"

namespace nf {

class MenuConfigSystem;
class MenuController;
class MenuNameEdit;
class MenuScore;
class MenuShop;
class MenuStatistics;
class MenuTouchCalibrate;
class ThemeController;

struct SideScreens {
  MenuConfigSystem* menuConfigSystem = nullptr;
  MenuNameEdit* menuNameEdit = nullptr;
  MenuTouchCalibrate* menuTouchCalibrate = nullptr;
  MenuShop* menuShop = nullptr;
  MenuScore* menuScore = nullptr;
  MenuStatistics* menuStatistics = nullptr;
  ThemeController* themeController = nullptr;
  engine::Node* overlay = nullptr;
};

// `layer` is the MenuController's panel ("Menus"); `canvas` receives the overlay
// "MenusOverlay" (made now, so call this after the battle screen and the menu layer exist) and
// the theme applicator. The battle screen's decoration layer is found below `canvas`.
SideScreens MakeSideScreens(engine::Node& layer, engine::Node& canvas, MenuController& controller);

}  // namespace nf
