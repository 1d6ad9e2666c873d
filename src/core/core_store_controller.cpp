#include "core/core_store_controller.h"

#include "platform/services.h"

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
  auto& store = platform::Services::Store();
  store.SetString(storekey, platform::json::ToText(gameShop));
  return store.Save();
}

bool CoreStoreController::ShopLoad() {
  auto stored =
      platform::json::FromStored<GameShop>(platform::Services::Store().GetStored(storekey));
  // A purse below zero is no wallet this game ever wrote.
  if (!stored || stored->coin < 0) return false;
  gameShop = *stored;
  return true;
}

}  // namespace nf
