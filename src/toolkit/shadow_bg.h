// SPDX-License-Identifier: GPL-3.0-or-later
// ShadowBG: a shadow directly behind a panel, laid out as the panel is.
#pragma once

#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class ShadowBG : public engine::Component {
 public:
  engine::Handle<engine::Node> pl;  // the shadow
  bool dontdestroy = false;         // keep the shadow while the panel is hidden

  void UpdateSize();
  void UpdatePosition();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The shipped shadow ("prefShadowBG"): a soft dark card that takes no taps.
engine::Node& MakeShadowBG(engine::Node& parent);

}  // namespace nf
