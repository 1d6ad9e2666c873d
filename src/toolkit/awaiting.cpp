// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/awaiting.h"

#include <cmath>

#include "engine/image.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace nf {

// Spins a picture by frame time and builds the tinted image that it turns. The angle lives in
// rotationEuler.z and is written to the transform on each update.
void Awaiting::Update() {
  rotationEuler.z -= 360 * engine::Time::deltaTime();
  // Kept within one turn so that a long wait never loses precision.
  rotationEuler.z = std::fmod(rotationEuler.z, 360.f);
  rectTransform().SetLocalRotationZ(rotationEuler.z);
}

engine::Node& MakeAwaiting(engine::Node& parent, engine::Vec2 position, float size) {
  engine::Node& n = parent.AddChild("AwaitinIndicator");
  n.rectTransform().SetAnchoredPosition(position);
  n.rectTransform().SetSizeDelta({size, size});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/icon_replay"));
  image.SetColor(engine::Color::Bytes(46, 134, 193));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  n.AddComponent<Awaiting>();
  return n;
}

}  // namespace nf
