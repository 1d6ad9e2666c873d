// SPDX-License-Identifier: GPL-3.0-or-later
// Persistent key-value storage of integers and strings with an explicit flush.
//
// A value set since the last Save is read back at once; it becomes durable with Save, which
// writes every pending change in one commit.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // The stored value, or `fallback` when the key holds nothing or a value of the other kind.
  virtual int GetInt(const std::string& key, int fallback = 0) = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  // Makes every change since the last Save durable. False when the write failed.
  virtual bool Save() = 0;

  // Text stored under `key`, or nothing when the key is absent (for records in the JSON form).
  std::optional<std::string> GetStored(const std::string& key) {
    if (!HasKey(key)) return std::nullopt;
    return GetString(key);
  }
};

// The store of tests: everything in memory, Save counted so tests can see it happen.
class MemoryStore : public KeyValueStore {
 public:
  int GetInt(const std::string& key, int fallback = 0) override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& fallback = "") override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  void DeleteKey(const std::string& key) override;
  bool Save() override;

  int saves() const { return saves_; }

 private:
  std::map<std::string, std::variant<int, std::string>> values_;
  int saves_ = 0;
};

}  // namespace platform
