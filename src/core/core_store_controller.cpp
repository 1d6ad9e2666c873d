#include "core/core_store_controller.h"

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
  auto stored = platform::LoadRecord<GameShop>(storekey);
  // A purse below zero is no wallet this game ever wrote.
  if (!stored || stored->coin < 0) return false;
  gameShop = *stored;
  return true;
}

}  // namespace nf
