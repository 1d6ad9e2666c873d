// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/block_bg.h"

#include "engine/button.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/ui_on_click.h"

namespace nf {

// Lays an image over the canvas, right behind a panel, for as long as the panel is enabled.
// OnEnable makes it a sibling of the panel, fades it in and may let a tap on it close the panel;
// OnDisable removes it. The handle pl links the two.
engine::Node& MakeBlockBGObject(engine::Node& parent) {
  engine::Node& n = parent.AddChild("prefBlockBG");
  n.AddComponent<engine::Image>();
  return n;
}

void BlockBG::OnEnable() {
  engine::Node* parent = node().parent();
  if (!parent) return;
  engine::Node* canvas = scene().Find("Canvas");
  // A blocker left from an earlier enabling goes first, so that two never stack.
  if (pl) {
    pl->SetActive(false);
    engine::Destroy(pl);
  }
  engine::Node& blocker = MakeBlockBGObject(*parent);
  pl = &blocker;
  blocker.SetSiblingIndex(node().GetSiblingIndex());
  auto& rt = blocker.rectTransform();
  if (canvas) {
    // The whole canvas, wherever the owner sits: the blocker covers the screen.
    const auto& c = canvas->rectTransform();
    const engine::Vec3 parentScale = parent->rectTransform().lossyScale();
    const engine::Vec3 canvasScale = c.lossyScale();
    // Size is in the parent's units: a canvas 1000 wide at scale 1 needs 2000 under a parent
    // scaled 0.5.
    rt.SetSizeDelta(
        {c.size().x * canvasScale.x / parentScale.x, c.size().y * canvasScale.y / parentScale.y});
    rt.SetPosition(engine::Vec3(c.ScreenRect().center()));
  } else {
    rt.Stretch();
  }
  if (auto* image = blocker.GetComponent<engine::Image>()) image->SetColor(color);
  auto& fader = blocker.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.2f;
  fader.FadeIn();
  if (closeWithObject) {
    blocker.AddComponent<UIOnClick>();
    engine::Handle<engine::Node> owner(&node());
    // Deactivating the owner leads to OnDisable, which removes this blocker too.
    blocker.AddComponent<engine::Button>().onClick.AddListener([owner] {
      if (owner) owner->SetActive(false);
    });
  }
}

void BlockBG::OnDisable() {
  if (!pl) return;
  pl->SetActive(false);
  engine::Destroy(pl);
  pl.reset();
}

}  // namespace nf
