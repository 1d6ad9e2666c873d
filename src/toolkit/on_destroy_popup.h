// SPDX-License-Identifier: GPL-3.0-or-later
// OnDestroyPopup: marks a popup whose destruction the popup stack must hear about.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace nf {

class OnDestroyPopup : public engine::Component {
 public:
  // Raised with the popup's object when it is destroyed.
  static inline engine::Event<engine::Node&> PopupDestroy;

 protected:
  void OnDestroy() override { PopupDestroy.Raise(node()); }
};

}  // namespace nf
