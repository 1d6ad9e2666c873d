// SPDX-License-Identifier: GPL-3.0-or-later
// A key-value store kept as one small JSON document on disk, for where no database library is
// built in (the browser build keeps it in a folder synced to the browser's own storage).
//
// Every value lives in memory; Save rewrites the whole document through a temporary file and a
// rename, so an interrupted write leaves the previous document. A document that cannot be read
// as a store is set aside as "<name>.corrupt-<time>" and the store starts empty.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "platform/key_value_store.h"

namespace platform {

class FileStore : public KeyValueStore {
 public:
  static constexpr const char* kFileName = "store.json";

  explicit FileStore(std::filesystem::path file);

  int GetInt(const std::string& key, int fallback = 0) override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& fallback = "") override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  void DeleteKey(const std::string& key) override;
  bool Save() override;

 private:
  std::filesystem::path file_;
  std::map<std::string, std::variant<int, std::string>> values_;
  bool dirty_ = false;
};

}  // namespace platform
