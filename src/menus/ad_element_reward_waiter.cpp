// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/ad_element_reward_waiter.h"

#include "engine/button.h"
#include "engine/node.h"
#include "menus/rewarded_advert.h"

namespace nf {

// Subscribes to the advert availability event for later changes, then asks the provider once for
// the present state, which the subscription alone would not deliver.
void AdElementRewardWaiter::Awake() {
  availability_ = RewardedAdvert::Availability.Add([this](bool ready) { SetReady(ready); });
  SetReady(RewardedAdvert::Provider().Ready());
}

void AdElementRewardWaiter::SetReady(bool ready) {
  if (auto* button = GetComponent<engine::Button>()) button->SetInteractable(ready);
}

}  // namespace nf
