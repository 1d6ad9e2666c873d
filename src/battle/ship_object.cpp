// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/ship_object.h"

#include "battle/battle_pictures.h"
#include "engine/image.h"
#include "engine/time.h"

namespace nf {

void ShipObject::OnEnable() {
  // Rockets of an earlier showing are removed first, so each enabling starts with one hidden
  // rocket per entry of pointrocket.
  ClearRockets();
  for (std::size_t i = 0; i < pointrocket.size(); ++i) {
    // `prefrocket` makes the rocket when it is set; otherwise a plain picture of 160 by 48 is
    // built that takes no touches.
    engine::Node& rocket = prefrocket ? prefrocket(node()) : [this]() -> engine::Node& {
      engine::Node& n = node().AddChild("rocket");
      n.rectTransform().SetSizeDelta({160, 48});
      auto& image = n.AddComponent<engine::Image>();
      image.SetSprite(BattlePictures::Piece("battle/rocket"));
      image.SetRaycastTarget(false);
      return n;
    }();
    rocket.rectTransform().SetAnchoredPosition(pointrocket[i]);
    rocket.SetActive(false);
    rocketlist.push_back(&rocket);
    // The starts are staggered: three points launch after 1.1, 1.4 and 1.7 seconds.
    StartRoutine(Fly(&rocket, 1.1f + 0.3f * static_cast<float>(i)));
  }
}

void ShipObject::OnDisable() {
  ClearRockets();
}

void ShipObject::ClearRockets() {
  for (auto& rocket : rocketlist)
    if (auto* r = rocket.get()) {
      r->SetActive(false);
      r->Destroy();
    }
  rocketlist.clear();
}

// The rocket is passed as a Handle and looked up again after each wait, because ClearRockets may
// destroy it in between; the flight then ends.
engine::Routine ShipObject::Fly(engine::Handle<engine::Node> rocket, float delay) {
  co_await engine::WaitSeconds{delay};
  if (auto* r = rocket.get()) r->SetActive(true);
  const float length = rocketdirection.Length();
  // Scaled to length 1, so rocketspeed alone sets the pace in units per second. A zero direction
  // would divide by zero and flies left instead.
  const engine::Vec2 dir = length > 0 ? rocketdirection / length : engine::Vec2{-1, 0};
  // The rocket flies for three seconds, then it is gone.
  float elapsed = 0;
  while (elapsed < 3.0f) {
    co_await engine::NextFrame{};
    const float dt = engine::Time::deltaTime();
    elapsed += dt;
    auto* r = rocket.get();
    if (!r) co_return;
    r->rectTransform().SetAnchoredPosition(r->rectTransform().anchoredPosition() +
                                           dir * (rocketspeed * dt));
  }
  if (auto* r = rocket.get()) {
    r->SetActive(false);
    r->Destroy();
  }
}

ShipObject& MakeShipObject(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetSizeDelta({600, 280});
  auto& image = node.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("battle/deco_ship"));
  image.SetRaycastTarget(false);
  auto& ship = node.AddComponent<ShipObject>();
  ship.pointrocket = {{-120, 60}, {-40, 70}, {40, 70}};
  return ship;
}

}  // namespace nf
