// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/shine.h"

#include "engine/image.h"
#include "engine/resources.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/anime_scale_gui.h"

namespace nf {

namespace {
// Spawns short effects that grow while they fade in and out, then remove themselves. Awake
// registers the component as the shared instance and fills in the templates left unset;
// ActiveShine and SetExplosion call those templates, so they need Awake to have run or the
// templates to be set.
engine::Node& MakeEffect(engine::Node& parent, const char* name, const char* picture, float size,
                         float seconds) {
  engine::Node& n = parent.AddChild(name);
  // Kept inactive until both animations have their settings, so that they do not start with
  // default values.
  n.SetActive(false);
  n.rectTransform().SetSizeDelta({size, size});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite(picture));
  image.SetRaycastTarget(false);  // an effect never takes a tap meant for what lies below
  auto& scale = n.AddComponent<AnimeScaleGUI>();
  scale.AutoAnime = true;
  scale.From = {0.3f, 0.3f, 1};
  scale.To = {1.2f, 1.2f, 1};
  scale.ScaleTimer = seconds;
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  fader.autofadeinout = true;
  // The two fades add up to the growth time: for 0.8 s, 0.24 s in and 0.56 s out.
  fader.durationFadeIn = seconds * 0.3f;
  fader.durationFadeOut = seconds * 0.7f;
  fader.DestroyAfterOut = true;
  n.SetActive(true);
  return n;
}
}  // namespace

engine::Node& MakeShineEffect(engine::Node& parent) {
  return MakeEffect(parent, "shine", "battle/shine", 260, 0.8f);
}

engine::Node& MakeExplosionEffect(engine::Node& parent) {
  return MakeEffect(parent, "explosion", "battle/explosion", 160, 0.6f);
}

void Shine::Awake() {
  instance_ = this;
  if (!PrefShine) PrefShine = MakeShineEffect;
  if (!PrefExplosion) PrefExplosion = MakeExplosionEffect;
}

void Shine::OnDestroy() {
  // A newer Shine may have taken the place already, and its registration must survive this one's
  // end.
  if (instance_.get() == this) instance_.reset();
}

engine::Node* Shine::ActiveShine(engine::Node& parent) {
  engine::Node& n = PrefShine(parent);
  n.rectTransform().SetAnchoredPosition({0, 0});
  return &n;
}

engine::Node* Shine::SetExplosion(engine::Node& transformplayer, int /*selectcolor*/) {
  engine::Node& n = PrefExplosion(transformplayer);
  n.rectTransform().SetAnchoredPosition({0, 0});
  if (LayerExplosion) {
    // Centred on the player first, then moved to the layer with its place on screen kept.
    n.SetParent(LayerExplosion.get(), true);
    n.SetAsLastSibling();
  }
  return &n;
}

}  // namespace nf
