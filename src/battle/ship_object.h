// SPDX-License-Identifier: GPL-3.0-or-later
// The decorative warship: each time it is shown it launches a rocket from each launch point, one
// after another.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class ShipObject : public engine::Component {
 public:
  std::function<engine::Node&(engine::Node& parent)> prefrocket;
  std::vector<engine::Handle<engine::Node>> rocketlist;
  std::vector<engine::Vec2> pointrocket;  // launch points, local to the ship
  engine::Vec2 rocketdirection{-1, 0.35f};
  float rocketspeed = 600.0f;  // canvas units per second

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ClearRockets();
  engine::Routine Fly(engine::Handle<engine::Node> rocket, float delay);
};

ShipObject& MakeShipObject(engine::Node& parent, std::string name = "ShipObject");

}  // namespace nf
