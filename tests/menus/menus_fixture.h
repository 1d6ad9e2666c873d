// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the menu tests: fresh singletons and stores, the rule controllers, a headless
// app on a virtual clock with the menu layer, the ask dialog, the popups and the match screen's
// GameController, and the flow's MatchSetup behind the main menu. Controls are pressed the way a
// finger presses them: at the centre of the node on screen, so a control covered by another one
// is not reached.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "commerce/count_access.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/button.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "flow/game_controller.h"
#include "flow/match_setup.h"
#include "flow/server_controller.h"
#include "menus/menu_controller.h"
#include "menus/menu_game_settings.h"
#include "menus/menu_guide.h"
#include "menus/menu_layer.h"
#include "menus/menu_main.h"
#include "menus/menu_state_ships.h"
#include "rules/rules_build.h"
#include "text/localization.h"
#include "toolkit/ask_panel.h"
#include "toolkit/popup_message.h"

namespace nf::testing {

class MenusFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RulesBuild(Core());
    // The touch calibration that the first match setup ever opens has been seen already.
    CountAccess::notShow("showcalibrate", 1);
    Localization::selectlang = Localization::kEnglish;
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
    app.Init();
    engine::Node& canvas = app.canvas();
    engine::Node& game = canvas.AddChild("GameController");
    gameController = &game.AddComponent<GameController>();
    // Made after the singletons were reset: it holds the hub.
    setup = std::make_unique<MatchSetup>();
    setup->gameController = gameController;
    layer = MakeMenuLayer(canvas, {setup.get(), nullptr, nullptr});
    gameController->menuController = layer.menuController;
    MakeAskPanel(canvas);
    MakePopupMessage(canvas);
    turns = ServerController::ServerDataOnceTurn.Add([this] { ++turnsRaised; });
    app.Step(0.1);
  }

  MenuController& Menus() { return *layer.menuController; }
  MenuMain& Main() { return *Menus().menuMain; }
  MenuGameSettings& GameSetup() { return *Menus().menuGameSettings; }
  MenuStateShips& Ships() { return *Menus().menuStateShips; }
  MenuGuide& Guide() { return *layer.menuGuide; }
  AskPanel& Ask() { return *AskPanel::Instance(); }

  // The visible node whose path ends with `path`, or null.
  engine::Node* Visible(const std::string& path) { return app.scene().FindActiveBySuffix(path); }

  // Presses the control at `path` with a finger and lets a few frames pass.
  void Tap(const std::string& path) {
    engine::Node* node = Visible(path);
    ASSERT_NE(node, nullptr) << path << " is not on screen";
    app.Tap(node->rectTransform().ScreenRect().center());
    app.Step(0.1);
  }

  static std::string LabelOf(engine::Node& node) {
    auto* text = node.GetComponentInChildren<engine::Text>(true);
    return text ? text->text() : std::string();
  }

  engine::App app{engine::AppOptions::Headless(1080, 1920)};
  std::unique_ptr<MatchSetup> setup;
  GameController* gameController = nullptr;
  MenuLayer layer;
  engine::Subscription turns;
  int turnsRaised = 0;
};

}  // namespace nf::testing
