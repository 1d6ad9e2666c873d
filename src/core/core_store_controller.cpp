// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/core_store_controller.h"

#include "platform/json_form.h"
#include "platform/services.h"
#include "platform/stored_record.h"

namespace nf {

CoreStoreController& CoreStoreController::CoreBuild() {
  return HubSlot<CoreStoreController>::Build();
}

CoreStoreController* CoreStoreController::Instant() {
  return HubSlot<CoreStoreController>::Get();
}

void CoreStoreController::Reset() {
  HubSlot<CoreStoreController>::Reset();
}

bool CoreStoreController::ShopSave() {
  return platform::SaveRecord(storekey, gameShop);
}

bool CoreStoreController::ShopLoad() {
  // The wallet is its one counter, so it is read whole: a coin of the wrong type is no wallet,
  // and the coins in memory stay instead of falling to the creation value.
  const auto text = platform::Services::Store().GetStored(storekey);
  const auto stored = text ? platform::json::FromText<GameShop>(*text) : std::nullopt;
  // A purse below zero or past the cap is no wallet this game ever wrote.
  if (!stored || stored->coin < 0 || stored->coin > GameShop::maxcoin) return false;
  gameShop = *stored;
  return true;
}

}  // namespace nf
