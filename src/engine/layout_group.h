// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic layout: a vertical or horizontal group places its active children one after another,
// a size fitter makes a node as large as its content wants, and a layout element tells a group
// what size a child wants. Layout runs after the frame's updates (LateUpdate) and on demand with
// LayoutRebuilder::ForceRebuild.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/text.h"

namespace engine {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// What a child asks of a group; -1 means "no opinion".
class LayoutElement : public Component {
 public:
  float preferredWidth = -1, preferredHeight = -1, minWidth = -1, minHeight = -1;
  bool ignoreLayout = false;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Whether the group sets its children's size along each axis (to their preferred size, or to
  // the whole cross axis with force-expand), or leaves their sizes alone.
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  // Places the children now.
  virtual void Rebuild() = 0;
  // The size the group wants for its children, padding included.
  virtual Vec2 PreferredSize() const = 0;

 protected:
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override { Rebuild(); }
  // The size a child wants: its layout element, a label's text, else its current size.
  static Vec2 ChildPreferred(const Node& child);
  void Place(bool vertical);
  Vec2 Preferred(bool vertical) const;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  void Rebuild() override { Place(true); }
  Vec2 PreferredSize() const override { return Preferred(true); }
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  void Rebuild() override { Place(false); }
  Vec2 PreferredSize() const override { return Preferred(false); }
};

// Sizes its node to the preferred size of its layout group, or of its label.
class ContentSizeFitter : public Component {
 public:
  enum class Fit { Unconstrained, PreferredSize };
  Fit horizontalFit = Fit::Unconstrained, verticalFit = Fit::Unconstrained;
  void Rebuild();

 protected:
  void OnEnable() override { Rebuild(); }
  void LateUpdate() override { Rebuild(); }
};

class LayoutRebuilder {
 public:
  // Lays out the node's subtree now, the deepest groups and fitters first.
  static void ForceRebuild(Node& node);
};

}  // namespace engine
