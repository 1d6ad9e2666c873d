// SPDX-License-Identifier: GPL-3.0-or-later
// The guest identity of this device, kept between runs: with no account in use the device signs
// in again as the same guest (his name, figures and friends stay his) instead of asking the server
// for a new one every time the online screen opens, which the server's limit of new guests per
// address would soon refuse.
//
// The identifier goes into the key-value store, the registration token that proves it into the
// protected credential storage. What is read back is treated as hostile: a record that is no
// usable one is erased, and only the server's answer to the sign-in says whose it is.
#pragma once

#include <optional>
#include <string>

namespace nf {

struct KeptGuest {
  std::string netindex;  // the guest's identifier on the server
  std::string regtoken;  // the token he signs in with
};

class KeptGuestStore {
 public:
  static constexpr const char* storekey = "onlineguest";
  static constexpr const char* credentialregtoken = "onlineguest_regtoken";

  // Keeps `guest` in place of any kept before. False (and nothing kept) when it is no usable
  // identity or the store or the credentials failed.
  static bool Save(const KeptGuest& guest);
  // The kept guest, or nothing; an unusable record is erased and logged.
  static std::optional<KeptGuest> Load();
  static void Clear();
};

// An identifier the server gives: a decimal number of a sane length.
bool NetIdentifierUsable(const std::string& text);
// A token that may go into forms: printable ASCII of a sane length.
bool NetTokenUsable(const std::string& token);

}  // namespace nf
