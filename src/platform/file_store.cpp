// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_store.h"

#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"
#include "platform/log.h"

namespace platform {

// Loads a JSON object of integers and strings into memory once, and serves every read and change
// from there. Setters and deletions only mark the store dirty, so changes reach the disk when Save
// is called and not before. Loading is all or nothing: entries collect in a local map that becomes
// the store's contents only if each of them was acceptable.
FileStore::FileStore(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  if (!std::filesystem::exists(file_, ec)) return;
  const auto parsed = nlohmann::json::parse(ReadWholeFile(file_).value_or(""), nullptr,
                                            /*allow_exceptions=*/false);
  bool ok = parsed.is_object();
  std::map<std::string, std::variant<int, std::string>> values;
  // The loop runs only for an object and stops at the first value it cannot hold. Besides strings,
  // only whole numbers that fit an int are taken: 1.5, true or 3000000000 (above 2147483647) makes
  // the document count as damaged.
  for (auto it = parsed.begin(); ok && it != parsed.end(); ++it) {
    const auto& v = it.value();
    if (v.is_string()) {
      values[it.key()] = v.get<std::string>();
    } else if (v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
               v.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
      values[it.key()] = static_cast<int>(v.get<std::int64_t>());
    } else {
      ok = false;
    }
  }
  if (!ok) {
    // Nothing of a damaged document is taken, and nothing of it is lost: it is kept aside.
    const auto aside = SetFileAside(file_);
    Log("store: ", file_.string(), " is damaged; ",
        aside ? "set aside as " + aside->string() : std::string("could not set it aside"),
        ", starting a fresh store");
    return;
  }
  values_ = std::move(values);
}

int FileStore::GetInt(const std::string& key, int fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // Types are not converted: a key holding the text "5" gives the fallback here.
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

void FileStore::SetInt(const std::string& key, int value) {
  // The new value replaces the old one together with its type, so GetString on this key then
  // returns its fallback.
  values_[key] = value;
  dirty_ = true;
}

std::string FileStore::GetString(const std::string& key, const std::string& fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}

void FileStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_ = true;
}

bool FileStore::HasKey(const std::string& key) {
  return values_.count(key) > 0;
}

void FileStore::DeleteKey(const std::string& key) {
  // erase returns the number of entries removed, so deleting a missing key does not cause a write.
  if (values_.erase(key)) dirty_ = true;
}

bool FileStore::Save() {
  // With nothing changed since loading or the last successful save, the disk is not touched.
  if (!dirty_) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const int* v = std::get_if<int>(&value))
      doc[key] = *v;
    else
      doc[key] = std::get<std::string>(value);
  }
  // Text that is not UTF-8 (a name typed from a broken keyboard layout) is written with the
  // replacement character rather than failing the whole save.
  const std::string data = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string error;
  if (!ReplaceWholeFile(file_, data, &error)) {
    Log("store: cannot write ", file_.string(), ": ", error);
    return false;
  }
  // Cleared only after the file was replaced, so a failed save is tried again by the next call.
  dirty_ = false;
  return true;
}

}  // namespace platform
