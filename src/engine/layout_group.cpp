// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/node.h"

namespace engine {

namespace {
// Measures the children of a group and places them along one axis, with one code path for both
// directions chosen by the vertical flag. Preferred adds up what the children want, and Place
// turns the same measurements into sizes and positions. Both take their children from this one
// list, so a skipped child neither takes room nor moves. Measuring goes down through nested
// groups, since ChildPreferred asks an inner group for its own preferred size. Fitters write such
// a measurement back to their node, and ForceRebuild works from the leaves up so that parents
// measure finished children.
std::vector<Node*> LaidOutChildren(const Node& n) {
  std::vector<Node*> out;
  for (auto& c : n.children()) {
    if (!c->activeSelf() || c->IsDestroying()) continue;
    if (auto* e = c->GetComponent<LayoutElement>(); e && e->ignoreLayout) continue;
    out.push_back(c.get());
  }
  return out;
}
}  // namespace

// An active group wins over a label, and a label over the current size. The layout element then
// overrides each axis separately, and minimums come last: a label 80 wide with preferredWidth 50
// and minWidth 60 gives 60.
Vec2 LayoutGroup::ChildPreferred(const Node& child) {
  Vec2 size = child.rectTransform().size();
  if (auto* g = child.GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) {
    size = g->PreferredSize();
  } else if (auto* t = child.GetComponent<Text>(); t && t->isActiveAndEnabled()) {
    size = {t->preferredWidth(), t->preferredHeight()};
  }
  if (auto* e = child.GetComponent<LayoutElement>(); e && e->isActiveAndEnabled()) {
    if (e->preferredWidth >= 0) size.x = e->preferredWidth;
    if (e->preferredHeight >= 0) size.y = e->preferredHeight;
    if (e->minWidth >= 0) size.x = std::max(size.x, e->minWidth);
    if (e->minHeight >= 0) size.y = std::max(size.y, e->minHeight);
  }
  return size;
}

// Sums along the axis and takes the largest child across it. Vertical heights 20 and 30 with
// spacing 5 and padding of 10 above and below give 75.
Vec2 LayoutGroup::Preferred(bool vertical) const {
  float along = 0, across = 0;
  auto children = LaidOutChildren(node());
  for (std::size_t i = 0; i < children.size(); ++i) {
    Vec2 p = ChildPreferred(*children[i]);
    Vec2 s = Vec2::Scale(p, children[i]->rectTransform().localScale().xy());
    along += vertical ? s.y : s.x;
    across = std::max(across, vertical ? s.x : s.y);
    if (i > 0) along += spacing;
  }
  float pad_x = padding.left + padding.right, pad_y = padding.top + padding.bottom;
  return vertical ? Vec2{across + pad_x, along + pad_y} : Vec2{along + pad_x, across + pad_y};
}

void LayoutGroup::Place(bool vertical) {
  if (!isActiveAndEnabled()) return;
  Rect area = rectTransform().rect();
  area.x += padding.left;
  area.y += padding.bottom;
  area.width -= padding.left + padding.right;
  area.height -= padding.top + padding.bottom;
  auto children = LaidOutChildren(node());
  if (children.empty()) return;

  const bool control_along = vertical ? childControlHeight : childControlWidth;
  const bool control_across = vertical ? childControlWidth : childControlHeight;
  const bool expand_along = vertical ? childForceExpandHeight : childForceExpandWidth;
  const bool expand_across = vertical ? childForceExpandWidth : childForceExpandHeight;
  const float length = vertical ? area.height : area.width;
  const float breadth = vertical ? area.width : area.height;

  std::vector<Vec2> sizes;
  float total = spacing * static_cast<float>(children.size() - 1);
  for (Node* c : children) {
    Vec2 s = control_along || control_across ? ChildPreferred(*c) : c->rectTransform().size();
    // An axis the group doesn't control gets the child's present size back, because ChildPreferred
    // replaced both.
    if (!control_along)
      s = vertical ? Vec2{s.x, c->rectTransform().size().y}
                   : Vec2{c->rectTransform().size().x, s.y};
    if (!control_across)
      s = vertical ? Vec2{c->rectTransform().size().x, s.y}
                   : Vec2{s.x, c->rectTransform().size().y};
    if (control_across && expand_across) (vertical ? s.x : s.y) = breadth;
    sizes.push_back(s);
    total += vertical ? s.y : s.x;
  }
  // Spare room goes to the children when they expand, else to the alignment.
  float spare = length - total;
  float extra_each = 0;
  // Children can only grow on an axis the group controls. With length 100, spacing 10 and two
  // children of 20, the spare 50 gives each 25 more, and nothing is left for the alignment to
  // shift.
  if (expand_along && control_along && spare > 0) {
    extra_each = spare / static_cast<float>(children.size());
    spare = 0;
  }
  // The alignment is read as a 3 by 3 grid, row by row: value 5 gives column 2 and row 1, so all
  // the spare width but half the spare height goes before the children.
  const int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
  // When the children overflow, the shift is 0 and they run past the far end only.
  const float along_shift = std::max(0.f, spare) * (vertical ? (row / 2.f) : (col / 2.f));
  float cursor = along_shift;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Node* c = children[i];
    auto& rt = c->rectTransform();
    Vec2 s = sizes[i];
    (vertical ? s.y : s.x) += extra_each;
    float across_room = breadth - (vertical ? s.x : s.y);
    float across_shift = across_room * (vertical ? col / 2.f : row / 2.f);
    // Children hang from the group's top-left corner.
    rt.SetAnchors({0, 1}, {0, 1});
    if (control_along || control_across) rt.SetSizeDelta(s);
    Vec2 pivot = rt.pivot();
    Vec2 scaled = Vec2::Scale(s, rt.localScale().xy());
    float x, y;
    if (vertical) {
      x = padding.left + across_shift + scaled.x * pivot.x;
      // The position is that of the pivot, and y points up, so going down is negative: top padding
      // 10, cursor 0, height 20 and pivot 0.5 give -20.
      y = -(padding.top + cursor) - scaled.y * (1 - pivot.y);
      cursor += scaled.y + spacing;
    } else {
      x = padding.left + cursor + scaled.x * pivot.x;
      y = -(padding.top + across_shift) - scaled.y * (1 - pivot.y);
      cursor += scaled.x + spacing;
    }
    rt.SetAnchoredPosition({x, y});
  }
}

// A group takes precedence over a label; with neither, the node keeps its size.
void ContentSizeFitter::Rebuild() {
  if (!isActiveAndEnabled()) return;
  Vec2 want;
  if (auto* g = node().GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) {
    want = g->PreferredSize();
  } else if (auto* t = node().GetComponent<Text>()) {
    want = {t->preferredWidth(), t->preferredHeight()};
  } else {
    return;
  }
  auto& rt = rectTransform();
  if (horizontalFit == Fit::PreferredSize) rt.SetSizeWithCurrentAnchors(0, want.x);
  if (verticalFit == Fit::PreferredSize) rt.SetSizeWithCurrentAnchors(1, want.y);
}

void LayoutRebuilder::ForceRebuild(Node& node) {
  for (auto& c : node.children())
    if (c->activeSelf()) ForceRebuild(*c);
  for (auto* f : node.GetComponents<ContentSizeFitter>()) f->Rebuild();
  for (auto* g : node.GetComponents<LayoutGroup>())
    if (g->isActiveAndEnabled()) g->Rebuild();
  // The first fit gives the groups their area. Placing may resize children, which can change what
  // they want, so the fitters measure once more.
  for (auto* f : node.GetComponents<ContentSizeFitter>()) f->Rebuild();
}

}  // namespace engine
