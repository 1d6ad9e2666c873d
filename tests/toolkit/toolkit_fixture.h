// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the toolkit's screen tests: a headless app on a virtual clock at the portrait
// reference size, fresh in-memory services and singletons, a seeded random source.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/node.h"
#include "platform/services.h"

namespace nf::testing {

class ToolkitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCore();
    std::string error;
    ASSERT_EQ(app.Init(&error), engine::App::InitResult::Ok) << error;
  }
  void TearDown() override {
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
  }

  engine::Node& canvas() { return app.canvas(); }
  void Step(double seconds) { app.Step(seconds); }
  // Taps the centre of a node on screen.
  void Tap(const engine::Node& n) { app.Tap(n.rectTransform().ScreenRect().center()); }
  static platform::FixedDevice& Device() {
    return static_cast<platform::FixedDevice&>(platform::Services::Device());
  }

  engine::App app{engine::AppOptions::Headless(1080, 1920)};
};

}  // namespace nf::testing
