// SPDX-License-Identifier: GPL-3.0-or-later
// Shine: the scene-wide spawner of two effects, the coin counter's shine and a ship's explosion.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class Shine : public engine::Component {
 public:
  using Template = std::function<engine::Node&(engine::Node& parent)>;
  Template PrefShine;      // MakeShineEffect by default
  Template PrefExplosion;  // MakeExplosionEffect by default
  engine::Handle<engine::Node> LayerExplosion;

  static Shine* Instance() { return instance_.get(); }

  // A shine over `parent`, at its position.
  engine::Node* ActiveShine(engine::Node& parent);
  // An explosion at the player's object, drawn in the explosion layer above the seas.
  engine::Node* SetExplosion(engine::Node& transformplayer, int selectcolor = 0);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<Shine> instance_;
};

// The shipped effects: a sparkle that pops up, fades and removes itself; a flame burst likewise.
engine::Node& MakeShineEffect(engine::Node& parent);
engine::Node& MakeExplosionEffect(engine::Node& parent);

}  // namespace nf
