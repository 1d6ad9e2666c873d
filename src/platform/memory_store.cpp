// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/key_value_store.h"

namespace platform {

// Keeps integers and strings in one map of variants, so a key holds a single value and setting
// either kind replaces the other. Changes are visible at once; saving only advances a counter and
// succeeds.
int MemoryStore::GetInt(const std::string& key, int fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

void MemoryStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
}

std::string MemoryStore::GetString(const std::string& key, const std::string& fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The pointer is null when the key holds an integer: after SetInt with 7, this returns the
  // fallback, not "7".
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
}

bool MemoryStore::HasKey(const std::string& key) {
  return values_.count(key) > 0;
}

void MemoryStore::DeleteKey(const std::string& key) {
  values_.erase(key);
}

bool MemoryStore::Save() {
  ++saves_;
  return true;
}

}  // namespace platform
