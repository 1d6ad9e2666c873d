// SPDX-License-Identifier: GPL-3.0-or-later
// AnimateMoveUpdate: every frame its object closes min(1, 50 x frame time) of the distance to
// `moveto` (world position by default), so setting moveto glides it there.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace nf {

class AnimateMoveUpdate : public engine::Component {
 public:
  engine::Vec3 moveto;
  bool anchored = false;  // false: world position; true: anchored position

  engine::Vec3 Current() const;

 protected:
  void Update() override;
};

}  // namespace nf
