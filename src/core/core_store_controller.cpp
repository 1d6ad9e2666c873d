#include "core/core_store_controller.h"

#include <memory>

#include "platform/services.h"

namespace nf {
namespace {
std::unique_ptr<CoreStoreController>& Slot() {
  static std::unique_ptr<CoreStoreController> slot;
  return slot;
}
}  // namespace

CoreStoreController& CoreStoreController::CoreBuild() {
  auto& slot = Slot();
  if (!slot) slot.reset(new CoreStoreController());
  return *slot;
}

CoreStoreController* CoreStoreController::Instant() {
  return Slot().get();
}

void CoreStoreController::Reset() {
  Slot().reset();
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
