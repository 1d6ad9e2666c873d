// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/shadow_bg.h"

#include "engine/image.h"
#include "engine/resources.h"

namespace nf {

// Gives a panel a shadow that is its sibling, not its child, so that it can be drawn behind it.
// Enabling the panel makes the shadow if there is none and copies the panel's layout; disabling
// hides or destroys it. Later changes to the panel reach the shadow only through UpdateSize and
// UpdatePosition.
engine::Node& MakeShadowBG(engine::Node& parent) {
  engine::Node& n = parent.AddChild("prefShadowBG");
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor({0, 0, 0, 0.35f});
  image.SetRaycastTarget(false);
  return n;
}

void ShadowBG::OnEnable() {
  engine::Node* parent = node().parent();
  if (!parent) return;
  if (!pl) pl = &MakeShadowBG(node());
  auto& me = rectTransform();
  auto& sh = pl->rectTransform();
  if (pl->parent() != parent) pl->SetParent(parent, false);
  sh.SetAnchors(me.anchorMin(), me.anchorMax());
  sh.SetPivot(me.pivot());
  sh.SetSizeDelta(me.sizeDelta());
  sh.SetAnchoredPosition(me.anchoredPosition());
  sh.SetLocalScale({1, 1, 1});
  // Directly behind the panel: the panel's own place among its siblings, the panel after it.
  int index = node().GetSiblingIndex();
  int mine = pl->GetSiblingIndex();
  // Taking the shadow out from before the panel shifts the panel down by one. Shadow at 1 and
  // panel at 3: it goes to 2. Shadow at 5 and panel at 2: it goes to 2 and pushes the panel to 3.
  pl->SetSiblingIndex(mine < index ? index - 1 : index);
  pl->SetActive(true);
}

void ShadowBG::OnDisable() {
  if (!pl) return;
  if (dontdestroy) {
    pl->SetActive(false);
    return;
  }
  engine::Destroy(pl);
  pl.reset();
}

void ShadowBG::UpdateSize() {
  if (pl) pl->rectTransform().SetSizeDelta(rectTransform().sizeDelta());
}

void ShadowBG::UpdatePosition() {
  if (pl) pl->rectTransform().SetAnchoredPosition(rectTransform().anchoredPosition());
}

}  // namespace nf
