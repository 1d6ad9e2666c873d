// SPDX-License-Identifier: GPL-3.0-or-later
#include "commerce/count_access.h"

#include "platform/services.h"

namespace nf {
namespace {

// A counter is stored the moment it changes, so a quit right after cannot give a second "first".
void StoreCount(const std::string& key, int value) {
  auto& store = platform::Services::Store();
  store.SetInt(key, value);
  store.Save();
}

}  // namespace

bool CountAccess::notShow(const std::string& key, int maxvalue) {
  const int count = platform::Services::Store().GetInt(key, 0);
  if (count >= maxvalue) return false;
  StoreCount(key, count + 1);
  return true;
}

bool CountAccess::Show(const std::string& key, int maxvalue) {
  const int count = platform::Services::Store().GetInt(key, 0);
  if (count <= maxvalue) StoreCount(key, count + 1);
  return count > maxvalue;
}

}  // namespace nf
