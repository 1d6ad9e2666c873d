// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of core and rules tests: every test starts from nothing stored, fresh singletons
// and a seeded random source. Rules tests derive from CoreFixture and call nf::RulesBuild(Core())
// in their own SetUp after CoreFixture::SetUp().
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/core_store_controller.h"
#include "platform/random.h"
#include "platform/services.h"

namespace nf::testing {

// Fresh in-memory store and credentials, new singletons, seeded randomness.
inline void ResetCore(std::uint64_t seed = 12345) {
  platform::Services::UseMemory();
  CoreController::Reset();
  CoreConfigController::Reset();
  CoreStoreController::Reset();
  platform::Random::Seed(seed);
}

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetCore(); }
  void TearDown() override {
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
  }

  static CoreController& Core() { return CoreController::CoreBuild(); }
  static CoreConfigController& Config() { return CoreConfigController::CoreBuild(); }
  static CoreStoreController& Shop() { return CoreStoreController::CoreBuild(); }
  static platform::KeyValueStore& Store() { return platform::Services::Store(); }
  // Flushes made so far; the in-memory store counts them.
  static int Saves() {
    auto* memory = dynamic_cast<platform::MemoryStore*>(&platform::Services::Store());
    return memory ? memory->saves() : -1;
  }
};

}  // namespace nf::testing
