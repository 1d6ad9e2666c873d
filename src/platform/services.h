// Where the game finds its platform services. main() installs the real backends once at start;
// tests install in-memory ones (see Services::UseMemory). Nothing here owns game state.
#pragma once

#include <memory>

#include "platform/credential_store.h"
#include "platform/key_value_store.h"

namespace platform {

class Services {
 public:
  static KeyValueStore& Store();
  static CredentialStore& Credentials();

  static void SetStore(std::unique_ptr<KeyValueStore> store);
  static void SetCredentials(std::unique_ptr<CredentialStore> credentials);

  // Fresh in-memory store and credentials: every test starts from nothing stored.
  static void UseMemory();
};

}  // namespace platform
