// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include <sys/stat.h>

#include "platform/file_credentials.h"
#include "platform/log.h"
#include "platform/sqlite_store.h"

namespace platform {
namespace {

// Keeps one replaceable implementation of each platform service. Slot holds a static pointer for
// each pair of template arguments and fills it with the default type on first use, so the getters
// work before anything is installed. The setters move a new object in and destroy the old one, so
// a reference from a getter lasts only until the next set. UseMemory and UseDataDir install their
// groups through the same setters.
template <class T, class Default>
std::unique_ptr<T>& Slot() {
  static std::unique_ptr<T> slot = std::make_unique<Default>();
  return slot;
}

auto& StoreSlot() {
  return Slot<KeyValueStore, MemoryStore>();
}
auto& CredentialSlot() {
  return Slot<CredentialStore, MemoryCredentials>();
}
auto& DeviceSlot() {
  return Slot<platform::Device, FixedDevice>();
}
auto& BrowserSlot() {
  return Slot<platform::Browser, RecordingBrowser>();
}
auto& SettingsSlot() {
  return Slot<platform::Settings, platform::Settings>();
}

}  // namespace

KeyValueStore& Services::Store() {
  return *StoreSlot();
}
CredentialStore& Services::Credentials() {
  return *CredentialSlot();
}
Device& Services::Device() {
  return *DeviceSlot();
}
Browser& Services::Browser() {
  return *BrowserSlot();
}

// The pointer must not be null: Store() dereferences the slot without a check, as the other
// getters do.
void Services::SetStore(std::unique_ptr<KeyValueStore> store) {
  StoreSlot() = std::move(store);
}
void Services::SetCredentials(std::unique_ptr<CredentialStore> credentials) {
  CredentialSlot() = std::move(credentials);
}
void Services::SetDevice(std::unique_ptr<platform::Device> device) {
  DeviceSlot() = std::move(device);
}
void Services::SetBrowser(std::unique_ptr<platform::Browser> browser) {
  BrowserSlot() = std::move(browser);
}

const Settings& Services::Settings() {
  return *SettingsSlot();
}
void Services::SetSettings(platform::Settings settings) {
  SettingsSlot() = std::make_unique<platform::Settings>(std::move(settings));
}

void Services::UseMemory() {
  SetSettings(platform::Settings{});
  SetStore(std::make_unique<MemoryStore>());
  SetCredentials(std::make_unique<MemoryCredentials>());
  SetDevice(std::make_unique<FixedDevice>());
  SetBrowser(std::make_unique<RecordingBrowser>());
}

bool Services::UseDataDir(const std::filesystem::path& dataDir) {
  std::error_code ec;
  // Only a directory made here is narrowed to its owner; an existing one keeps its mode.
  if (!std::filesystem::exists(dataDir, ec)) {
    std::filesystem::create_directories(dataDir, ec);
    ::chmod(dataDir.c_str(), S_IRWXU);
  }
  OpenLogFile(dataDir);
  // Installed before the store is tried, so credentials stay file-backed even when the store falls
  // back to memory and the result is false.
  SetCredentials(std::make_unique<FileCredentials>(dataDir / FileCredentials::kFileName));
  auto store = SqliteStore::Open(dataDir / SqliteStore::kFileName);
  if (!store) {
    Log("store: nothing will be kept after the game closes");
    SetStore(std::make_unique<MemoryStore>());
    return false;
  }
  SetStore(std::move(store));
  return true;
}

}  // namespace platform
