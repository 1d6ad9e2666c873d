// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas a screen is laid out on, opacity groups and rectangular clipping.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// On a root node: sizes it to the screen in reference units (1080 x 1920 by default) and scales it
// to pixels. Expand keeps the whole reference area visible at any window shape; MatchWidthOrHeight
// blends between fitting the width (0) and the height (1).
class Canvas : public Component {
 public:
  enum class ScaleMode { Expand, Shrink, MatchWidthOrHeight, ConstantPixelSize };

  Vec2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 r);
  ScaleMode scaleMode() const { return mode_; }
  void SetScaleMode(ScaleMode m);
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m);
  // Screen pixels per reference unit.
  float scaleFactor() const { return scale_; }
  // Canvases draw in this order (then in root order); higher is on top.
  int sortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order);
  // Lays the canvas out for the current screen; runs by itself on start and on resize.
  void Apply();

 protected:
  void Awake() override { Apply(); }
  void OnRectTransformDimensionsChange() override { Apply(); }

 private:
  Vec2 reference_{1080, 1920};
  ScaleMode mode_ = ScaleMode::Expand;
  float match_ = 0.5f;
  float scale_ = 1;
  int sorting_order_ = 0;
  bool applying_ = false;
};

// Opacity and interactivity for a node and everything below it.
class CanvasGroup : public Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  bool blocksRaycasts() const { return blocks_raycasts_; }
  void SetBlocksRaycasts(bool v);
  bool ignoreParentGroups() const { return ignore_parent_; }
  void SetIgnoreParentGroups(bool v);

  // The opacity a node is drawn with: the product of its groups up to one that ignores parents.
  static float EffectiveAlpha(const Node& node);
  // False when a group on the way up is not interactable.
  static bool GroupsAllowInteraction(const Node& node);
  static bool GroupsAllowRaycasts(const Node& node);

 private:
  // False when a group on the way up has `flag` off; the walk stops at a group that ignores
  // its parents.
  static bool GroupsAllow(const Node& node, bool CanvasGroup::*flag);

  float alpha_ = 1;
  bool interactable_ = true, blocks_raycasts_ = true, ignore_parent_ = false;
};

// Clips everything below its node to the node's screen rectangle (and to any outer clip).
// A scroll view's viewport carries one.
class RectMask : public Component {
 protected:
  void OnEnable() override { RequestRedraw(); }
  void OnDisable() override { RequestRedraw(); }
};

}  // namespace engine
