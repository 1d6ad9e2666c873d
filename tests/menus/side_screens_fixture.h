// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the settings, shop and score tests: fresh singletons and stores, the rule
// controllers, and a headless app on a virtual clock with the decoration layer, the menu hub, the
// settings, shop and score screens, the ask dialog and the popups. Boot and Shutdown make and end
// one run of the app, so a test can restart it on the same stored data.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "battle/gui_env_controller.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
#include "menus/menu_config_system.h"
#include "menus/menu_controller.h"
#include "menus/menu_name_edit.h"
#include "menus/menu_score.h"
#include "menus/menu_shop.h"
#include "menus/menu_statistics.h"
#include "menus/menu_touch_calibrate.h"
#include "menus/side_screens.h"
#include "menus/theme_controller.h"
#include "rules/rules_build.h"
#include "text/localization.h"
#include "toolkit/ask_panel.h"
#include "toolkit/popup_message.h"

namespace nf::testing {

class SideScreensFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Localization::selectlang = Localization::kRussian;
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
  }
  void TearDown() override {
    Shutdown();
    CoreFixture::TearDown();
  }

  // One run of the app over whatever is stored now, stepped through its first frames.
  void Boot() {
    RulesBuild(Core());
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
    ASSERT_EQ(app->Init(), engine::App::InitResult::Ok);
    engine::Node& canvas = app->canvas();
    MakeGUIEnvController(canvas);
    engine::Node& layer = canvas.AddChild("Menus");
    layer.rectTransform().Stretch();
    controller = &layer.AddComponent<MenuController>();
    controller->Panel = &layer;
    screens = MakeSideScreens(layer, canvas, *controller);
    MakeAskPanel(canvas);
    MakePopupMessage(canvas);
    app->Step(0.1);
  }

  // Ends the run: the app goes, and so do the hubs; what was stored stays.
  void Shutdown() {
    app.reset();
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
  }

  // A fresh data directory of the real on-disk store, removed after the test.
  void UseDataDir() {
    dataDir = std::filesystem::temp_directory_path() /
              ("nf_menus_b_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    ASSERT_TRUE(platform::Services::UseDataDir(dataDir));
  }
  void ReopenDataDir() { ASSERT_TRUE(platform::Services::UseDataDir(dataDir)); }
  void RemoveDataDir() {
    if (dataDir.empty()) return;
    platform::Services::UseMemory();
    std::filesystem::remove_all(dataDir);
  }

  MenuConfigSystem& Settings() { return *screens.menuConfigSystem; }
  MenuShop& ShopScreen() { return *screens.menuShop; }
  MenuScore& Score() { return *screens.menuScore; }
  MenuStatistics& Statistics() { return *screens.menuStatistics; }
  MenuNameEdit& Names() { return *screens.menuNameEdit; }
  MenuTouchCalibrate& Calibrate() { return *screens.menuTouchCalibrate; }
  ThemeController& Themes() { return *screens.themeController; }

  engine::Node* Visible(const std::string& path) { return app->scene().FindActiveBySuffix(path); }

  // Scrolls the list holding `node` (if any) so the node is in the middle of the list's view.
  void Reveal(engine::Node& node) {
    auto* scroll = node.GetComponentInParent<engine::ScrollRect>();
    if (!scroll || !scroll->vertical() || !scroll->content()) return;
    const engine::Rect view = scroll->node().rectTransform().ScreenRect();
    const engine::Rect rect = node.rectTransform().ScreenRect();
    const float scale = app->canvasComponent().scaleFactor();
    auto& content = scroll->content()->rectTransform();
    const engine::Vec2 at = content.anchoredPosition();
    content.SetAnchoredPosition({at.x, at.y + (view.center().y - rect.center().y) / scale});
    app->Step(0.05);
  }

  // Presses the control at `path` with a finger at its centre (scrolling its list to it first)
  // and lets a few frames pass.
  void Tap(const std::string& path) {
    engine::Node* node = Visible(path);
    ASSERT_NE(node, nullptr) << path << " is not on screen";
    Reveal(*node);
    app->Tap(node->rectTransform().ScreenRect().center());
    app->Step(0.1);
  }

  static std::string LabelOf(const engine::Node& node) {
    auto* text = node.GetComponentInChildren<engine::Text>(true);
    return text ? text->text() : std::string();
  }

  std::unique_ptr<engine::App> app;
  MenuController* controller = nullptr;
  SideScreens screens;
  std::filesystem::path dataDir;
};

}  // namespace nf::testing
