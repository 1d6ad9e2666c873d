// SPDX-License-Identifier: GPL-3.0-or-later
// AdElementRewardWaiter: on a button that starts a rewarded advert, it keeps the button pressable
// exactly while an advert is ready. Without an advertising provider the button stays disabled.
#pragma once

#include "engine/component.h"
#include "engine/event.h"

namespace nf {

class AdElementRewardWaiter : public engine::Component {
 protected:
  void Awake() override;

 private:
  void SetReady(bool ready);
  engine::Subscription availability_;
};

}  // namespace nf
