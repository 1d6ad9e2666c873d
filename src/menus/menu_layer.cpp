// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_layer.h"

#include "flow/match_setup.h"
#include "menus/menu_controller.h"
#include "menus/menu_game_settings.h"
#include "menus/menu_guide.h"
#include "menus/menu_main.h"
#include "menus/menu_state_ships.h"
#include "menus/side_screens.h"
#include "toolkit/localization_controller.h"

namespace nf {

namespace {

// Keeps the composed texts of the screens (the weapon names of the setup screen) in the
// current language.
class MenuLanguage : public engine::Component {
 public:
  engine::Handle<MenuMain> menuMain;
  engine::Handle<MenuGameSettings> menuGameSettings;

 protected:
  void Awake() override {
    changed_ = GlobalChangeLang.Add([this] {
      if (menuMain) menuMain->UpdateLanguage();
      if (menuGameSettings) menuGameSettings->UpdateLanguage();
    });
  }

 private:
  engine::Subscription changed_;
};

}  // namespace

MenuLayer MakeMenuLayer(engine::Node& canvas, const MenuLayerLinks& links) {
  engine::Node& layer = canvas.AddChild("Menus");
  layer.rectTransform().Stretch();
  auto& controller = layer.AddComponent<MenuController>();
  controller.Panel = &layer;
  controller.guiController = links.battleView;
  controller.netController = links.netController;

  MenuMain& menuMain = MakeMenuMain(layer);
  MenuGameSettings& setup = MakeMenuGameSettings(layer);
  MenuStateShips& ships = MakeMenuStateShips(layer);
  // The settings, shop and score screens, with their overlay above the battle screen; the guide
  // over everything, as the tutorial's pages are read during its match.
  SideScreens side = MakeSideScreens(layer, canvas, controller);
  MenuGuide& guide = MakeMenuGuide(canvas);

  menuMain.menuController = &controller;
  menuMain.matchSetup = links.matchSetup;
  setup.menuController = &controller;
  ships.menuController = &controller;
  guide.menuController = &controller;
  controller.menuMain = &menuMain;
  controller.menuGameSettings = &setup;
  controller.menuStateShips = &ships;
  controller.menuGuide = &guide;
  if (links.matchSetup) links.matchSetup->menuController = &controller;

  auto& language = layer.AddComponent<MenuLanguage>();
  language.menuMain = &menuMain;
  language.menuGameSettings = &setup;

  controller.PanelStart();
  menuMain.PanelStart();
  return {&controller, &guide, side};
}

}  // namespace nf
