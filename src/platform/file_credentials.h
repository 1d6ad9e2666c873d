// SPDX-License-Identifier: GPL-3.0-or-later
// The protected credential storage on disk: one small JSON file readable by the user only
// (mode 0600), kept apart from the key-value store.
//
// Every change rewrites the whole file through a temporary file in the same directory that is
// synced and then renamed over the old one, so a crash at any moment leaves either the old
// contents or the new, never a mixture. Values never reach the log.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace platform {

class FileCredentials : public CredentialStore {
 public:
  // The name of the credential file inside the user data directory.
  static constexpr const char* kFileName = "credentials.json";

  // Reads `file` if it exists. Leftover temporary files of an interrupted write are removed; a
  // file that cannot be read as credentials is set aside as "<name>.corrupt-<time>".
  explicit FileCredentials(std::filesystem::path file);

  std::optional<std::string> Get(const std::string& key) override;
  bool Set(const std::string& key, const std::string& value) override;
  bool Erase(const std::string& key) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  void Load();
  bool Write(const std::map<std::string, std::string>& values);

  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
};

}  // namespace platform
