// SPDX-License-Identifier: GPL-3.0-or-later
// Node: a screen object. Name, tag, active flag, parent, ordered children (sibling order is draw
// order: later siblings draw on top), a RectTransform and components. Parents own children;
// everyone else holds a Handle<Node>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Node;

// The placement of a node inside its parent's rectangle, in the parent's units.
//  - anchorMin/anchorMax: fractions of the parent's rectangle the node's corners hang from;
//  - pivot: the point of the node (fractions of its own size) that anchoredPosition places and
//    that scale and rotation turn about;
//  - anchoredPosition: the pivot's offset from the anchor point;
//  - sizeDelta: size minus the anchors' span (with equal anchors, simply the size);
//  - localScale, localRotationZ (degrees, counter-clockwise).
// World space is screen pixels, origin bottom-left, y up.
class RectTransform {
 public:
  Vec2 anchorMin() const { return anchor_min_; }
  Vec2 anchorMax() const { return anchor_max_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchored_; }
  Vec2 sizeDelta() const { return size_delta_; }
  Vec3 localScale() const { return scale_; }
  float localRotationZ() const { return rotation_z_; }
  float localZ() const { return z_; }

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetLocalScale(Vec3 v);
  void SetLocalRotationZ(float degrees);
  void SetLocalZ(float z);
  // Stretch to fill the parent with the given margins (left, bottom) and (right, top).
  void Stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});
  // offsetMin: lower-left corner minus lower-left anchor; offsetMax: upper-right likewise.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The node's own rectangle in its local space: lower-left corner at -pivot * size.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // The pivot's position in the parent's local space (anchor point + anchoredPosition).
  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  // The pivot's position in world space (screen pixels) and its setter.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const;
  // Local space to world space.
  Affine LocalToWorld() const;
  // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // The axis-aligned screen rectangle that holds the node's corners.
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vec2 p) const;
  // A world point in this node's local space.
  Vec2 InverseTransformPoint(Vec2 world) const;

  Node& node() const { return *node_; }

  // The rectangle and the local-to-parent transform of a child inside a parent rectangle; the
  // renderer and the raycaster walk the tree with these instead of climbing to the root.
  static Rect ChildRect(const RectTransform& child, const Rect& parentRect);
  static Affine ChildMatrix(const RectTransform& child, const Rect& parentRect);

 private:
  friend class Node;
  friend class Scene;
  void Changed(bool size);
  Affine LocalMatrix(const Rect& parentRect) const;
  Rect ParentRect() const;
  Node* node_ = nullptr;
  Vec2 anchor_min_{0.5f, 0.5f}, anchor_max_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 anchored_{}, size_delta_{100, 100};
  Vec3 scale_{1, 1, 1};
  float rotation_z_ = 0, z_ = 0;
};

class Node : public Object {
 public:
  ~Node() override;

  // A new child at the end of this node's children (drawn on top of its siblings).
  Node& AddChild(std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // The names from the root down to this node, joined by "/".
  std::string Path() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Node* parent() const { return parent_; }
  Node* root();
  Scene& scene() const { return *scene_; }
  std::size_t childCount() const { return children_.size(); }
  Node* child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Moves the node under a new parent (at the end). With worldPositionStays it keeps its place
  // on screen, otherwise its local placement.
  void SetParent(Node* parent, bool worldPositionStays = true);
  bool IsChildOf(const Node* ancestor) const;

  // A descendant by a path of child names ("Panel/button_ok"); the first match at each step.
  Node* Find(std::string_view path) const;

  RectTransform& rectTransform() { return rect_; }
  const RectTransform& rectTransform() const { return rect_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T& GetOrAddComponent() {
    if (auto* c = GetComponent<T>()) return *c;
    return AddComponent<T>();
  }
  template <class T>
  std::vector<T*> GetComponents() const;
  // This node first, then its descendants in tree order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This node first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Removes the node (and its subtree) at the end of the frame.
  void Destroy();

 private:
  friend class Scene;
  friend class Component;
  friend class RectTransform;
  Node(Scene& scene, std::string name, Node* parent);
  void AttachComponent(Component* c);
  void Activate();    // the node became active in the hierarchy
  void Deactivate();  // the node stopped being active in the hierarchy
  template <class T, class F>
  void Visit(bool includeInactive, F&& f) const;

  Scene* scene_;
  std::string name_, tag_ = "Untagged";
  bool active_ = true;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  RectTransform rect_;
};

// Removes a node or a component at the end of the frame. Null is ignored.
void Destroy(Node* node);
void Destroy(Component* component);
template <class T>
void Destroy(const Handle<T>& h) {
  Destroy(h.get());
}

// ---- templates ----

template <class T, class... Args>
T& Node::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  components_.push_back(std::move(owned));
  AttachComponent(&ref);
  return ref;
}

template <class T>
T* Node::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
  return out;
}

template <class T, class F>
void Node::Visit(bool includeInactive, F&& f) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
      if (!f(t)) return;
  for (auto& child : children_)
    if (includeInactive || child->active_) child->Visit<T>(includeInactive, f);
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  // A depth-first walk that stops at the first match.
  struct Walk {
    static T* Run(const Node& n, bool inactive) {
      if (!inactive && !n.activeInHierarchy()) return nullptr;
      if (auto* t = n.GetComponent<T>()) return t;
      for (auto& c : n.children())
        if (inactive || c->activeSelf())
          if (auto* t = Run(*c, inactive)) return t;
      return nullptr;
    }
  };
  found = Walk::Run(*this, includeInactive);
  return found;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  Visit<T>(includeInactive, [&](T* t) {
    out.push_back(t);
    return true;
  });
  return out;
}

template <class T>
T* Node::GetComponentInParent() const {
  for (const Node* n = this; n; n = n->parent_)
    if (auto* t = n->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return node_->GetComponent<T>();
}

inline RectTransform& Component::rectTransform() const {
  return node_->rectTransform();
}
inline Scene& Component::scene() const {
  return node_->scene();
}
inline const std::string& Component::name() const {
  return node_->name();
}

}  // namespace engine
