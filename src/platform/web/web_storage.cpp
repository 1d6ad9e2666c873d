// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/web_storage.h"

#include <emscripten.h>

#include <memory>
#include <system_error>

#include "platform/file_credentials.h"
#include "platform/file_store.h"
#include "platform/log.h"
#include "platform/services.h"

namespace platform::web {
namespace {

// The store, with every successful save copied to the browser's storage.
class SyncedStore : public KeyValueStore {
 public:
  explicit SyncedStore(std::unique_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}
  int GetInt(const std::string& key, int fallback) override {
    return inner_->GetInt(key, fallback);
  }
  void SetInt(const std::string& key, int value) override { inner_->SetInt(key, value); }
  std::string GetString(const std::string& key, const std::string& fallback) override {
    return inner_->GetString(key, fallback);
  }
  void SetString(const std::string& key, const std::string& value) override {
    inner_->SetString(key, value);
  }
  bool HasKey(const std::string& key) override { return inner_->HasKey(key); }
  void DeleteKey(const std::string& key) override { inner_->DeleteKey(key); }
  // The setters above change only the inner store, so nothing is copied until a Save succeeds. The
  // result is the inner store's alone: it says nothing about whether the copy to the browser
  // worked.
  bool Save() override {
    const bool ok = inner_->Save();
    if (ok) SyncToBrowser();
    return ok;
  }

 private:
  std::unique_ptr<KeyValueStore> inner_;
};

// Credentials have no separate save step here, so each Set or Erase that succeeds asks for a copy
// itself, through Synced. A failed one passes its false on and starts no copy.
class SyncedCredentials : public CredentialStore {
 public:
  explicit SyncedCredentials(std::unique_ptr<CredentialStore> inner) : inner_(std::move(inner)) {}
  std::optional<std::string> Get(const std::string& key) override { return inner_->Get(key); }
  bool Set(const std::string& key, const std::string& value) override {
    return Synced(inner_->Set(key, value));
  }
  bool Erase(const std::string& key) override { return Synced(inner_->Erase(key)); }

 private:
  static bool Synced(bool ok) {
    if (ok) SyncToBrowser();
    return ok;
  }
  std::unique_ptr<CredentialStore> inner_;
};

}  // namespace

// Does nothing when the page has not installed its function, so callers need no check. No result
// comes back to the C++ side.
void SyncToBrowser() {
  // The page's script owns the copying (it knows whether one is under way).
  EM_ASM({
    if (Module.nfSyncStorage) Module.nfSyncStorage();
  });
}

void UseBrowserStorage(const std::filesystem::path& dataDir) {
  std::error_code ec;
  // The folder comes first because the log file, the credentials and the store are all placed in
  // it. With `ec` a failure here does not throw, and the setup goes on.
  std::filesystem::create_directories(dataDir, ec);
  OpenLogFile(dataDir);
  Services::SetCredentials(std::make_unique<SyncedCredentials>(
      std::make_unique<FileCredentials>(dataDir / FileCredentials::kFileName)));
  Services::SetStore(
      std::make_unique<SyncedStore>(std::make_unique<FileStore>(dataDir / FileStore::kFileName)));
}

}  // namespace platform::web
