// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/canvas.h"

#include <cmath>

#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

void Canvas::SetReferenceResolution(Vec2 r) {
  reference_ = r;
  Apply();
}
void Canvas::SetScaleMode(ScaleMode m) {
  mode_ = m;
  Apply();
}
void Canvas::SetMatchWidthOrHeight(float m) {
  match_ = Clamp01(m);
  Apply();
}
void Canvas::SetSortingOrder(int order) {
  sorting_order_ = order;
  RequestRedraw();
}

void Canvas::Apply() {
  // Resizing the root below can raise OnRectTransformDimensionsChange, which calls Apply again;
  // the flag turns that nested call into a no-op.
  if (applying_) return;
  applying_ = true;
  Vec2 screen = scene().screenSize();
  float sw = std::max(1.f, screen.x), sh = std::max(1.f, screen.y);
  float kx = sw / std::max(1.f, reference_.x), ky = sh / std::max(1.f, reference_.y);
  switch (mode_) {
    case ScaleMode::Expand:
      scale_ = std::min(kx, ky);
      break;
    case ScaleMode::Shrink:
      scale_ = std::max(kx, ky);
      break;
    case ScaleMode::MatchWidthOrHeight:
      // Blends the exponents, so opposite ratios cancel: kx 2 and ky 0.5 at match 0.5 give log2
      // values 1 and -1, hence a scale of 1.
      scale_ = std::pow(2.f, Lerp(std::log2(kx), std::log2(ky), match_));
      break;
    case ScaleMode::ConstantPixelSize:
      scale_ = 1;
      break;
  }
  // Written as a negation so that NaN, which fails the comparison, also falls back to 1 before the
  // divisions below.
  if (!(scale_ > 0)) scale_ = 1;
  auto& rt = rectTransform();
  // Only a root canvas is sized to the screen; a nested one keeps its placement.
  if (!node().parent()) {
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetLocalScale({scale_, scale_, 1});
    rt.SetLocalRotationZ(0);
    rt.SetAnchoredPosition({sw / 2, sh / 2});
    // Dividing by the scale undoes SetLocalScale: a 540 x 1200 screen with the default reference
    // in Expand has scale 0.5 and size 1080 x 2400.
    rt.SetSizeDelta({sw / scale_, sh / scale_});
  }
  applying_ = false;
}

void CanvasGroup::SetAlpha(float a) {
  a = Clamp01(a);
  if (a == alpha_) return;
  alpha_ = a;
  RequestRedraw();
}
void CanvasGroup::SetInteractable(bool v) {
  interactable_ = v;
  RequestRedraw();
}
void CanvasGroup::SetBlocksRaycasts(bool v) {
  blocks_raycasts_ = v;
}
void CanvasGroup::SetIgnoreParentGroups(bool v) {
  ignore_parent_ = v;
  RequestRedraw();
}

// Walks up from the node multiplying alphas: 0.5 under 0.8 gives 0.4. A disabled group is skipped
// along with its ignore flag.
float CanvasGroup::EffectiveAlpha(const Node& node) {
  float a = 1;
  for (const Node* n = &node; n; n = n->parent())
    for (auto* g : n->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      a *= g->alpha_;
      if (g->ignore_parent_) return a;
    }
  return a;
}

bool CanvasGroup::GroupsAllow(const Node& node, bool CanvasGroup::*flag) {
  for (const Node* n = &node; n; n = n->parent())
    for (auto* g : n->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      // Tested before the ignore flag, so a group that ignores its parents can still refuse for
      // its own subtree.
      if (!(g->*flag)) return false;
      if (g->ignore_parent_) return true;
    }
  return true;
}

bool CanvasGroup::GroupsAllowInteraction(const Node& node) {
  return GroupsAllow(node, &CanvasGroup::interactable_);
}

bool CanvasGroup::GroupsAllowRaycasts(const Node& node) {
  return GroupsAllow(node, &CanvasGroup::blocks_raycasts_);
}

}  // namespace engine
