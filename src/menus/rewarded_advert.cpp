// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/rewarded_advert.h"

#include <utility>

namespace nf {

namespace {
// Keeps the one advert provider of the process, made on first use and never null, so Provider()
// can dereference it unchecked.
std::unique_ptr<RewardedAdvert>& Slot() {
  static std::unique_ptr<RewardedAdvert> provider = std::make_unique<NoAdverts>();
  return provider;
}
}  // namespace

RewardedAdvert& RewardedAdvert::Provider() {
  return *Slot();
}

void RewardedAdvert::SetProvider(std::unique_ptr<RewardedAdvert> provider) {
  // Null restores NoAdverts; the replaced provider is destroyed.
  Slot() = provider ? std::move(provider) : std::make_unique<NoAdverts>();
}

}  // namespace nf
