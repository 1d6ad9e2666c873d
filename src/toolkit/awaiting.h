// SPDX-License-Identifier: GPL-3.0-or-later
// Awaiting: a spinner; it turns clockwise once a second while its object is active.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class Awaiting : public engine::Component {
 public:
  engine::Vec3 rotationEuler;  // degrees

 protected:
  void Update() override;
};

// A spinner picture at a position of `parent`, `size` units across.
engine::Node& MakeAwaiting(engine::Node& parent, engine::Vec2 position, float size);

}  // namespace nf
