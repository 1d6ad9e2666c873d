// SPDX-License-Identifier: GPL-3.0-or-later
// The protected credential storage: the account password and the registration token live here,
// never in the key-value store, and their values never reach a log.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::optional<std::string> Get(const std::string& key) = 0;
  // False when the value could not be written; the previous value is then still in place.
  virtual bool Set(const std::string& key, const std::string& value) = 0;
  virtual bool Erase(const std::string& key) = 0;
};

class MemoryCredentials : public CredentialStore {
 public:
  std::optional<std::string> Get(const std::string& key) override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string& key, const std::string& value) override {
    values_[key] = value;
    return true;
  }
  bool Erase(const std::string& key) override {
    values_.erase(key);
    return true;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace platform
