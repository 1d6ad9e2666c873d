// SPDX-License-Identifier: GPL-3.0-or-later
// The coin wallet of the device. The stored record is the authority: every coin operation reloads
// it first, changes coin and saves.
#pragma once

#include "core/game_shop.h"
#include "core/hub_slot.h"

namespace nf {

class CoreStoreController {
 public:
  using GameShop = nf::GameShop;

  static constexpr const char* storekey = "shop";

  static CoreStoreController& CoreBuild();
  static CoreStoreController* Instant();
  static void Reset();

  CoreStoreController(const CoreStoreController&) = delete;
  CoreStoreController& operator=(const CoreStoreController&) = delete;

  // Writes gameShop under "shop" and flushes. False when the store could not be written.
  bool ShopSave();
  // Replaces gameShop by the stored record and answers true; with nothing readable stored (or a
  // negative purse) gameShop stays and the answer is false.
  bool ShopLoad();

  GameShop gameShop;

 private:
  friend class HubSlot<CoreStoreController>;
  CoreStoreController() = default;
};

}  // namespace nf
