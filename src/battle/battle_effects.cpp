// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle_effects.h"

#include <vector>

#include "battle/battle_pictures.h"
#include "engine/graphic.h"
#include "engine/image.h"
#include "engine/time.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/audio_controller.h"
#include "toolkit/shine.h"

namespace nf {

// Plays the brief visuals and sounds of a shot. ExplodeAtDeck picks between the scene's Shine and
// SetExplosion, which builds an image with a FadeDestroy on it; Play then fades and scales that
// node frame by frame and removes it. FadeOutAndDestroy leaves the same job to an AnimeFaderGUI,
// and BattleSound passes each call to a hook or to the AudioController.
void FadeDestroy::Start() {
  StartRoutine(Play());
}

engine::Routine FadeDestroy::Play() {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  struct Shade {
    engine::Handle<engine::Graphic> graphic;
    float alpha;
  };
  // Start alphas are read once, after the delay, so each graphic fades in proportion: one at 0.5
  // stands at 0.25 half way. Handles are kept because a graphic may vanish between frames.
  std::vector<Shade> shades;
  for (auto* g : node().GetComponentsInChildren<engine::Graphic>(true))
    shades.push_back({g, g->color().a});
  const engine::Vec3 startscale = rectTransform().localScale();
  float elapsed = 0;
  // A duration of zero or less skips the loop and goes straight to the end state.
  while (elapsed < duration) {
    const float t = duration > 0 ? elapsed / duration : 1.0f;
    for (auto& s : shades)
      if (auto* g = s.graphic.get()) g->SetAlpha(s.alpha * (1 - t));
    const float k = 1 + (scaleto - 1) * t;
    rectTransform().SetLocalScale(startscale * k);
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
  // The last pass of the loop has t below 1, so full transparency is set here; it matters when the
  // node is kept.
  for (auto& s : shades)
    if (auto* g = s.graphic.get()) g->SetAlpha(0);
  if (destroyafter) node().Destroy();
}

engine::Node& SetExplosion(engine::Node& parent, engine::Vec2 worldpoint, engine::Vec2 size) {
  engine::Node& node = parent.AddChild("explosion");
  node.rectTransform().SetSizeDelta(size);
  node.rectTransform().SetPosition(worldpoint);
  node.rectTransform().SetLocalScale({0.6f, 0.6f, 1});
  auto& image = node.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("battle/explosion"));
  image.SetRaycastTarget(false);
  auto& fade = node.AddComponent<FadeDestroy>();
  // Holds for 0.15 s, then grows from scale 0.6 to 0.6 * 2.2 = 1.32 while fading, and is gone
  // after about 0.75 s.
  fade.delay = 0.15f;
  fade.duration = 0.6f;
  fade.scaleto = 2.2f;
  return node;
}

// `size` counts only on the fallback route; Shine is given the deck alone.
void ExplodeAtDeck(engine::Node& deck, engine::Node& fallbacklayer, engine::Vec2 size) {
  if (auto* shine = Shine::Instance(); shine && shine->LayerExplosion) {
    shine->SetExplosion(deck);
    return;
  }
  SetExplosion(fallbacklayer, deck.rectTransform().ScreenRect().center(), size);
}

void FadeOutAndDestroy(engine::Node& node, float delay, float duration) {
  // On a hidden screen the fade could never run: the effect is simply gone.
  if (!node.activeInHierarchy()) {
    node.Destroy();
    return;
  }
  auto& fader = node.AddComponent<AnimeFaderGUI>();
  fader.waitdelayfadeout = delay;
  fader.durationFadeOut = duration;
  fader.DestroyAfterOut = true;
  fader.FadeOut();
}

void BattleSound::PlayWeaponStrike() {
  if (weaponStrike)
    weaponStrike();
  else if (auto* audio = AudioController::Instance())
    audio->PlayWeaponStrike();
}
void BattleSound::PlayShootHit() {
  if (shootHit)
    shootHit();
  else if (auto* audio = AudioController::Instance())
    audio->PlayShootHit();
}
void BattleSound::PlayShootDestroy() {
  if (shootDestroy)
    shootDestroy();
  else if (auto* audio = AudioController::Instance())
    audio->PlayShootDestroy();
}

}  // namespace nf
