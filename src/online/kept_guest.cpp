// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/kept_guest.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/services.h"

namespace nf {

// Checks, saves, loads and erases one guest record, whose two halves live in different stores.
// Save and Load put both halves through the same two tests, so what fails on the way out would
// also have been refused on the way in. When Load finds either half unusable it clears both. The
// limit of 18 digits keeps an identifier within a signed 64-bit integer.
bool NetIdentifierUsable(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A space or control character fails the first comparison; a byte above 126 fails one of the two,
// whether char is signed or not.
bool NetTokenUsable(const std::string& token) {
  return !token.empty() && token.size() <= 256 &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

bool KeptGuestStore::Save(const KeptGuest& guest) {
  if (!NetIdentifierUsable(guest.netindex) || !NetTokenUsable(guest.regtoken)) return false;
  auto& store = platform::Services::Store();
  // The token first: an identifier is never kept without the token that proves it.
  if (!platform::Services::Credentials().Set(credentialregtoken, guest.regtoken)) {
    Clear();
    return false;
  }
  store.SetString(storekey, guest.netindex);
  return store.Save();
}

std::optional<KeptGuest> KeptGuestStore::Load() {
  auto& store = platform::Services::Store();
  if (!store.HasKey(storekey)) return std::nullopt;
  KeptGuest guest;
  guest.netindex = store.GetString(storekey);
  // A missing token reads as empty, which fails the test below and drops the record.
  guest.regtoken = platform::Services::Credentials().Get(credentialregtoken).value_or("");
  if (!NetIdentifierUsable(guest.netindex) || !NetTokenUsable(guest.regtoken)) {
    platform::Log("kept guest identity dropped: ",
                  NetIdentifierUsable(guest.netindex) ? "no usable token" : "no usable identifier");
    Clear();
    return std::nullopt;
  }
  return guest;
}

void KeptGuestStore::Clear() {
  auto& store = platform::Services::Store();
  // Erased even when no identifier is kept, so a token left alone goes too.
  platform::Services::Credentials().Erase(credentialregtoken);
  if (store.HasKey(storekey)) {
    store.DeleteKey(storekey);
    store.Save();
  }
}

}  // namespace nf
