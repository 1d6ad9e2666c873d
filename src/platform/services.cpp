#include "platform/services.h"

namespace platform {
namespace {
std::unique_ptr<KeyValueStore>& StoreSlot() {
  static std::unique_ptr<KeyValueStore> slot = std::make_unique<MemoryStore>();
  return slot;
}
std::unique_ptr<CredentialStore>& CredentialSlot() {
  static std::unique_ptr<CredentialStore> slot = std::make_unique<MemoryCredentials>();
  return slot;
}
}  // namespace

KeyValueStore& Services::Store() { return *StoreSlot(); }
CredentialStore& Services::Credentials() { return *CredentialSlot(); }

void Services::SetStore(std::unique_ptr<KeyValueStore> store) { StoreSlot() = std::move(store); }
void Services::SetCredentials(std::unique_ptr<CredentialStore> credentials) {
  CredentialSlot() = std::move(credentials);
}

void Services::UseMemory() {
  SetStore(std::make_unique<MemoryStore>());
  SetCredentials(std::make_unique<MemoryCredentials>());
}

}  // namespace platform
