// SPDX-License-Identifier: GPL-3.0-or-later
// The whole game scene, headless on a virtual clock, driven as a player drives it: taps on named
// controls, presses, drags and releases on the seas. A restart builds a new app and scene over
// the same stored data, as when the game is started again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "battle/gui_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/node.h"
#include "engine/script_runner.h"
#include "engine/text.h"
#include "rules/rules_build.h"

namespace nf::testing {

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCore(4242);
    Start();
  }
  void TearDown() override {
    app.reset();
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
  }

  // The game starts (again) over whatever is stored.
  void Start() {
    app.reset();
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
    ASSERT_EQ(app->Init(), engine::App::InitResult::Ok);
    scene = &BuildGameScene(*app, 1);
    app->Step(0.1);
  }

  static CoreController& Core() { return CoreController::CoreBuild(); }
  static CoreConfigController& Config() { return CoreConfigController::CoreBuild(); }
  GameState& State() { return *Core().gameState; }
  int Turn() { return State().gameTurn->playerturnindex; }
  int Phase() { return State().gameTurn->gameturnindex; }

  engine::Node* Find(const std::string& path) const {
    engine::ScriptRunner runner(*app);
    return runner.FindVisible(path);
  }
  bool Visible(const std::string& path) const { return Find(path) != nullptr; }
  std::string TextOf(const std::string& path) const {
    engine::Node* n = Find(path);
    if (!n) return "<" + path + " not shown>";
    return engine::ScriptRunner::ShownText(*n).value_or("<no text>");
  }
  std::string TurnLabel() const { return TextOf("GUIPointTimer/text_turn"); }
  std::string TimerLabel() const { return TextOf("GUIPointTimer/text_timer"); }

  // Presses and releases at the centre of a shown control.
  void Tap(const std::string& path) {
    engine::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << path << " is not shown";
    app->Tap(n->rectTransform().ScreenRect().center());
    app->Step(1.0 / 60);
  }

  // Advances the clock in steps of `step` until `done` holds or `limit` seconds have passed;
  // answers whether it held.
  bool StepUntil(const std::function<bool()>& done, double limit, double step = 0.05,
                 double frame = 1.0 / 60) {
    for (double t = 0; t <= limit; t += step) {
      if (done()) return true;
      app->Step(step, frame);
    }
    return done();
  }

  GUIField* Sea(int index) const {
    return scene->guiController->gUIFieldController->GetGuiFieldByIndex(index);
  }
  // The screen point of a cell of a sea.
  engine::Vec2 CellPoint(int sea, int cell) {
    return Sea(sea)->GetSnapPointCellByIndexPlace(cell).snappoint;
  }

  // A finger goes down at `from`, is dragged in steps so that the aim arrives at `to`, and is
  // lifted. Its first two moves, just past the drag threshold, are the jitter the tap source
  // absorbs, so the finger ends that far beyond `to`.
  void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 8) {
    const engine::Vec2 jitter{12, 0};
    app->PointerDown(from, 0);
    app->Step(1.0 / 60);
    app->PointerMove(from + jitter, 0);
    app->PointerMove(from + jitter, 0);
    for (int i = 1; i <= steps; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(steps);
      app->PointerMove(from + jitter + (to - from) * k, 0);
      app->Step(1.0 / 60);
    }
    app->PointerUp(0);
    app->Step(1.0 / 60);
  }

  // A cell of sea `sea` with a deck of a ship (hit) or one next to nothing (a sure miss), that
  // has not been fired at.
  int DeckCell(int sea) const;
  int WaterCell(int sea) const;

  // Starts a match from the main menu: the match button, a new match instead of a saved one,
  // the seat count on the setup screen, its start button; the first-match question about
  // zooming is answered "Cancel".
  void StartFromMenu(const std::string& button, int seats, bool answerZoomQuestion = true);
  // Steps until the human seat 0 holds the turn with taps on.
  bool WaitForHumanTurn(double limit = 120);

  std::unique_ptr<engine::App> app;
  GameScene* scene = nullptr;
};

}  // namespace nf::testing
