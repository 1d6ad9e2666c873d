// SPDX-License-Identifier: GPL-3.0-or-later
// Small effects of the seas: a fade that removes its object when it ends, the explosion over a hit
// deck, and the sounds of a shot. Beams, arrows and explosions are never removed by whoever makes
// them: they play their effect and take themselves away.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

// Fades every graphic of its node and the node's children from their colour to transparent, after
// `delay` seconds, over `duration` seconds; with `destroyafter` the node is destroyed at the end.
// `scaleto` other than 1 also grows (or shrinks) the node to that factor during the fade.
class FadeDestroy : public engine::Component {
 public:
  float delay = 0.3f;
  float duration = 0.5f;
  float scaleto = 1.0f;
  bool destroyafter = true;

 protected:
  void Start() override;

 private:
  engine::Routine Play();
};

// An explosion of `size` (canvas units) centred on a world point, under `parent`; it bursts and
// fades away by itself.
engine::Node& SetExplosion(engine::Node& parent, engine::Vec2 worldpoint, engine::Vec2 size);
// An explosion over a deck object: through the scene's Shine when it has an explosion layer, else
// under `fallbacklayer` (which stays visible while a hidden enemy ship is hit).
void ExplodeAtDeck(engine::Node& deck, engine::Node& fallbacklayer, engine::Vec2 size);

// Makes a beam or an arrow fade out after `delay` seconds over `duration` and then destroy itself
// (the fader's destroy-after flag).
void FadeOutAndDestroy(engine::Node& node, float delay, float duration);

// The sounds of the seas. A hook set here wins; otherwise each call goes to the game's sound
// controller (AudioController) when one exists, and without one the seas are silent.
struct BattleSound {
  static inline std::function<void()> weaponStrike;  // a shot was fired: once per shot
  static inline std::function<void()> shootHit;      // a deck was hit, the ship still afloat
  static inline std::function<void()> shootDestroy;  // the hit that sank a ship
  static void PlayWeaponStrike();
  static void PlayShootHit();
  static void PlayShootDestroy();
};

}  // namespace nf
