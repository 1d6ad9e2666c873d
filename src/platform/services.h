// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game finds its platform services. main() installs the real backends once at start;
// tests install in-memory ones (see Services::UseMemory). Nothing here owns game state.
#pragma once
#include <memory>

#include "platform/browser.h"
#include "platform/credential_store.h"
#include "platform/device.h"
#include "platform/key_value_store.h"
#include "platform/settings.h"

namespace platform {

class Services {
 public:
  static KeyValueStore& Store();
  static CredentialStore& Credentials();
  static platform::Device& Device();
  static platform::Browser& Browser();
  static void SetStore(std::unique_ptr<KeyValueStore> store);
  static void SetCredentials(std::unique_ptr<CredentialStore> credentials);
  static void SetDevice(std::unique_ptr<platform::Device> device);
  static void SetBrowser(std::unique_ptr<platform::Browser> browser);
  // The settings of this run (server address, request secret, pages); empty, so every feature
  // that needs one is off, until main() installs the loaded ones.
  static const platform::Settings& Settings();
  static void SetSettings(platform::Settings settings);
  // Fresh in-memory store and credentials, a FixedDevice, a RecordingBrowser and empty
  // settings: every test starts from nothing stored and nothing opened.
  static void UseMemory();
  // The on-disk store and credentials of `dataDir` (created 0700 when missing), and its log file.
  // A store that cannot be opened there falls back to memory with a log line, so the game still
  // runs; false in that case.
  static bool UseDataDir(const std::filesystem::path& dataDir);
};

}  // namespace platform
