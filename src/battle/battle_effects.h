// Small effects of the seas: a fade that removes its object when it ends, a fill-in of an image,
// the explosion over a hit deck, and the sounds of a shot. Beams, arrows and explosions are never
// removed by whoever makes them: they play their effect and take themselves away.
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

// Fills an image in from empty to full over `duration` seconds after `delay` seconds.
class FillIn : public engine::Component {
 public:
  float delay = 0.0f;
  float duration = 0.3f;
  void Restart();

 protected:
  void OnEnable() override { Restart(); }

 private:
  engine::Routine Play();
  engine::RoutineId running_;
};

// An explosion of `size` (canvas units) centred on a world point, under `parent`; it bursts and
// fades away by itself.
engine::Node& SetExplosion(engine::Node& parent, engine::Vec2 worldpoint, engine::Vec2 size);

// The sounds of the seas. Each call goes to the game's sound controller when one is wired (the
// screen assembly sets these); without one the seas are silent.
struct BattleSound {
  static inline std::function<void()> weaponStrike;  // a shot was fired: once per shot
  static inline std::function<void()> shootHit;      // a deck was hit, the ship still afloat
  static inline std::function<void()> shootDestroy;  // the hit that sank a ship
  static void PlayWeaponStrike();
  static void PlayShootHit();
  static void PlayShootDestroy();
};

}  // namespace nf
