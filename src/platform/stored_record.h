// SPDX-License-Identifier: GPL-3.0-or-later
// A record of the JSON form kept under one key of the device's store.
#pragma once

#include <optional>
#include <string>

#include "platform/json_form.h"
#include "platform/services.h"

namespace platform {

// The record stored under `key`; nothing when the key is absent or its text is no record. A field
// of the wrong type keeps its creation value and the log names it.
template <class T>
std::optional<T> LoadRecord(const std::string& key) {
  return json::FromStored<T>(Services::Store().GetStored(key), key);
}

// Removes the record under `key` and flushes the store. False when the flush failed.
inline bool EraseRecord(const std::string& key) {
  auto& store = Services::Store();
  store.DeleteKey(key);
  return store.Save();
}

// Writes `record` under `key` and flushes the store. False when the flush failed.
template <class T>
bool SaveRecord(const std::string& key, const T& record) {
  auto& store = Services::Store();
  store.SetString(key, json::ToText(record));
  return store.Save();
}

}  // namespace platform
