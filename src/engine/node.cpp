// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/node.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/graphic.h"
#include "engine/scene.h"
#include "platform/log.h"

namespace engine {

// ---- RectTransform ----

void RectTransform::Changed(bool size) {
  RequestRedraw();
  // Pivot, position, scale and rotation changes leave the size alone, so they end here with just a
  // redraw; so does a transform that has no node yet.
  if (!size || !node_) return;
  // A size change reaches the node and the descendants whose size hangs from it.
  struct Walk {
    static void Run(Node& n) {
      // Walks by index and rereads the size on each pass, because a callback may add a component
      // and reallocate the vector under an iterator.
      for (std::size_t i = 0; i < n.components().size(); ++i) {
        Component* c = n.components()[i].get();
        if (c->isActiveAndEnabled()) c->OnRectTransformDimensionsChange();
      }
      for (std::size_t i = 0; i < n.childCount(); ++i) {
        Node* child = n.child(i);
        const auto& rt = child->rectTransform();
        // With equal anchors the span is zero and the child's size is its size_delta_ alone, so
        // neither it nor its subtree can be affected by this change.
        if (rt.anchorMin() != rt.anchorMax()) Run(*child);
      }
    }
  };
  Walk::Run(*node_);
}

void RectTransform::SetAnchorMin(Vec2 v) {
  if (anchor_min_ == v) return;
  anchor_min_ = v;
  Changed(true);
}
void RectTransform::SetAnchorMax(Vec2 v) {
  if (anchor_max_ == v) return;
  anchor_max_ = v;
  Changed(true);
}
// Writes both anchors before the one notification, so listeners don't run against a half-updated
// pair.
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  if (anchor_min_ == min && anchor_max_ == max) return;
  anchor_min_ = min;
  anchor_max_ = max;
  Changed(true);
}
void RectTransform::SetPivot(Vec2 v) {
  if (pivot_ == v) return;
  pivot_ = v;
  Changed(false);
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  if (anchored_ == v) return;
  anchored_ = v;
  Changed(false);
}
void RectTransform::SetSizeDelta(Vec2 v) {
  if (size_delta_ == v) return;
  size_delta_ = v;
  Changed(true);
}
void RectTransform::SetLocalScale(Vec3 v) {
  if (scale_ == v) return;
  scale_ = v;
  Changed(false);
}
void RectTransform::SetLocalRotationZ(float degrees) {
  if (rotation_z_ == degrees) return;
  rotation_z_ = degrees;
  Changed(false);
}
void RectTransform::SetLocalZ(float z) {
  z_ = z;
}

// The margins are turned into size and pivot offset. With offsetMin (10, 20), offsetMax (-10, -20)
// and a centred pivot, size_delta_ is (-20, -40) and anchored_ is (0, 0), so a 100 x 200 parent
// gives an 80 x 160 node.
void RectTransform::Stretch(Vec2 offsetMin, Vec2 offsetMax) {
  anchor_min_ = {0, 0};
  anchor_max_ = {1, 1};
  size_delta_ = offsetMax - offsetMin;
  anchored_ = offsetMin + Vec2::Scale(size_delta_, pivot_);
  Changed(true);
}

Vec2 RectTransform::offsetMin() const {
  return anchored_ - Vec2::Scale(size_delta_, pivot_);
}
Vec2 RectTransform::offsetMax() const {
  return anchored_ + Vec2::Scale(size_delta_, Vec2{1, 1} - pivot_);
}
// Moves the lower-left corner while the upper-right one stays put. On one axis with pivot 0.5,
// size delta 100 and anchored 0, the offset goes from -50 to -30: the delta becomes 80 and
// anchored 10, and offsetMax is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - offsetMin();
  size_delta_ -= offset;
  anchored_ += Vec2::Scale(offset, Vec2{1, 1} - pivot_);
  Changed(true);
}
// The mirror case: the pivot moves by its own fraction of the offset, which keeps offsetMin
// unchanged.
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - offsetMax();
  size_delta_ += offset;
  anchored_ += Vec2::Scale(offset, pivot_);
  Changed(true);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = ParentRect();
  Vec2 sd = size_delta_;
  // Inverts the size formula of ChildRect. For a parent 1000 wide, anchors 0 to 1 and a wanted
  // size of 300, the delta is 300 - 1000 = -700.
  if (axis == 0)
    sd.x = size - pr.width * (anchor_max_.x - anchor_min_.x);
  else
    sd.y = size - pr.height * (anchor_max_.y - anchor_min_.y);
  SetSizeDelta(sd);
}

Rect RectTransform::ParentRect() const {
  // rect() of the parent asks for its own parent's rectangle in turn, so this climbs to the root,
  // whose parent rectangle is the screen with its origin at the corner.
  if (node_ && node_->parent()) return node_->parent()->rectTransform().rect();
  Vec2 screen = node_ ? node_->scene().screenSize() : Vec2{1080, 1920};
  return {0, 0, screen.x, screen.y};
}

Rect RectTransform::ChildRect(const RectTransform& c, const Rect& pr) {
  Vec2 span = c.anchor_max_ - c.anchor_min_;
  Vec2 size{span.x * pr.width + c.size_delta_.x, span.y * pr.height + c.size_delta_.y};
  // The pivot is the origin of local space: a 100 x 100 node with pivot 0.5 starts at (-50, -50).
  return {-c.pivot_.x * size.x, -c.pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space that anchored_ is measured from: the pivot's fraction of the way
// between the anchors. Anchors 0.2 and 0.6 with pivot 0.5 give 0.4, which in a parent with x = -50
// and width 100 is -10.
static Vec2 AnchorReference(Vec2 amin, Vec2 amax, Vec2 pivot, const Rect& pr) {
  Vec2 a = amin + Vec2::Scale(amax - amin, pivot);
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Affine RectTransform::ChildMatrix(const RectTransform& c, const Rect& pr) {
  Vec2 p = AnchorReference(c.anchor_min_, c.anchor_max_, c.pivot_, pr) + c.anchored_;
  return Affine::Trs(p, c.rotation_z_, {c.scale_.x, c.scale_.y});
}

Rect RectTransform::rect() const {
  return ChildRect(*this, ParentRect());
}

Vec3 RectTransform::localPosition() const {
  Vec2 p = AnchorReference(anchor_min_, anchor_max_, pivot_, ParentRect()) + anchored_;
  return {p.x, p.y, z_};
}

void RectTransform::SetLocalPosition(Vec3 p) {
  z_ = p.z;
  // Undoes localPosition(): what remains after taking off the anchor point is the anchored offset,
  // so the anchors and the size stay as they are.
  SetAnchoredPosition(p.xy() - AnchorReference(anchor_min_, anchor_max_, pivot_, ParentRect()));
}

// Nothing is cached: each call multiplies the matrices up to the root, and ParentRect() climbs
// again at each level. Tree walks should carry the parent's result down through ChildRect and
// ChildMatrix instead.
Affine RectTransform::LocalToWorld() const {
  Affine local = ChildMatrix(*this, ParentRect());
  if (node_ && node_->parent()) return node_->parent()->rectTransform().LocalToWorld() * local;
  return local;
}

Vec3 RectTransform::position() const {
  Vec2 p = LocalToWorld().Apply({0, 0});
  float z = z_;
  // Depth is a plain sum along the ancestors; scale and rotation don't touch it, which is why
  // SetPosition can simply subtract the parent's z.
  for (Node* n = node_ ? node_->parent() : nullptr; n; n = n->parent()) z += n->rectTransform().z_;
  return {p.x, p.y, z};
}

void RectTransform::SetPosition(Vec3 world) {
  Affine parent;
  float pz = 0;
  if (node_ && node_->parent()) {
    parent = node_->parent()->rectTransform().LocalToWorld();
    pz = node_->parent()->rectTransform().position().z;
  }
  Vec2 local = parent.Inverse().Apply(world.xy());
  SetLocalPosition({local.x, local.y, world.z - pz});
}

// A product per axis that ignores rotation, so it is only an approximation when a rotated node
// sits under an unevenly scaled parent.
Vec3 RectTransform::lossyScale() const {
  Vec3 s = scale_;
  for (Node* n = node_ ? node_->parent() : nullptr; n; n = n->parent()) {
    Vec3 p = n->rectTransform().scale_;
    s = {s.x * p.x, s.y * p.y, s.z * p.z};
  }
  return s;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = rect();
  Affine m = LocalToWorld();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.height});
  out[2] = m.Apply({r.x + r.width, r.y + r.height});
  out[3] = m.Apply({r.x + r.width, r.y});
}

Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  // All four corners are compared because rotation or a negative scale can make any of them the
  // extreme one.
  float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::InverseTransformPoint(Vec2 world) const {
  return LocalToWorld().Inverse().Apply(world);
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const {
  // Testing in local space keeps the answer exact for a rotated node, where ScreenRect() would
  // also include the empty corners of its bounding box.
  return rect().Contains(InverseTransformPoint(p));
}

// ---- Node ----

Node::Node(Scene& scene, std::string name, Node* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {
  rect_.node_ = this;
}

Node::~Node() = default;

Node& Node::AddChild(std::string name) {
  // The constructor is private, which puts it out of reach of std::make_unique; children_ takes
  // ownership on the next line.
  auto* n = new Node(*scene_, std::move(name), this);
  children_.emplace_back(n);
  RequestRedraw();
  return *n;
}

std::string Node::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  // Compares the effective state before and after: under an inactive ancestor both are false, so
  // only the flag changes and no callbacks run.
  bool was = activeInHierarchy();
  active_ = active;
  bool now = activeInHierarchy();
  if (was && !now) Deactivate();
  if (!was && now) Activate();
  RequestRedraw();
}

// Wakes this node's components before its children. Awake and OnEnable may add components or
// switch the node off again, hence the index loops and the repeated activeInHierarchy() checks.
void Node::Activate() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->IsDestroying() || !activeInHierarchy()) continue;
    if (!c->awake_) {
      c->awake_ = true;
      c->Awake();
    }
    if (c->enabled_ && !c->live_ && activeInHierarchy()) {
      // Set before the callback, so that a SetEnabled(false) made inside OnEnable finds the
      // component live and runs its OnDisable.
      c->live_ = true;
      c->OnEnable();
      if (!c->started_) scene_->ScheduleStart(c);
    }
  }
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_ && activeInHierarchy()) children_[i]->Activate();
}

void Node::Deactivate() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
    // Runs for components that were not live too, since SetEnabled(false) does not itself stop
    // routines.
    scene_->StopRoutinesOf(c);
  }
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_) children_[i]->Deactivate();
}

void Node::AttachComponent(Component* c) {
  c->node_ = this;
  RequestRedraw();
  // On an inactive node Awake is put off; Activate() runs it when the node first becomes active.
  if (!activeInHierarchy()) return;
  c->awake_ = true;
  c->Awake();
  if (c->enabled_ && !c->live_ && activeInHierarchy() && !c->IsDestroying()) {
    c->live_ = true;
    c->OnEnable();
    if (!c->started_) scene_->ScheduleStart(c);
  }
}

int Node::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int from = GetSiblingIndex();
  if (from < 0) return;
  // The early return above guarantees a non-empty list, so the upper bound is never below zero, as
  // std::clamp requires.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (index == from) return;
  // Ownership is taken out first, so the erase drops an empty pointer and not the node. The index
  // counts in the final order: moving A to 2 in [A, B, C] leaves [B, C], then gives [B, C, A].
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(owned));
  RequestRedraw();
}

void Node::SetAsLastSibling() {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

static float WorldRotation(const Node* n) {
  float r = 0;
  for (; n; n = n->parent()) r += n->rectTransform().localRotationZ();
  return r;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (parent == parent_) {
    SetAsLastSibling();
    return;
  }
  // IsChildOf also answers true for the node itself, so making a node its own parent is refused
  // here as well.
  if (parent && parent->IsChildOf(this)) {
    platform::Log("engine: a node cannot move under its own subtree: ", name_);
    return;
  }
  // The world placement and active state must be read while parent_ still points at the old
  // parent.
  Vec3 pos = rect_.position();
  Vec3 lossy = rect_.lossyScale();
  float rot = WorldRotation(this);
  bool was = activeInHierarchy();

  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  int index = GetSiblingIndex();
  auto owned = std::move(from[index]);
  from.erase(from.begin() + index);
  auto& to = parent ? parent->children_ : scene_->roots_;
  to.push_back(std::move(owned));
  parent_ = parent;

  if (worldPositionStays) {
    Vec3 ps = parent ? parent->rectTransform().lossyScale() : Vec3{1, 1, 1};
    // Divides out the new parent's scale: a world scale of 2 under a parent of 4 becomes 0.5. An
    // axis where the parent's scale is zero keeps the world value.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    rect_.scale_ = {div(lossy.x, ps.x), div(lossy.y, ps.y), div(lossy.z, ps.z)};
    rect_.rotation_z_ = rot - WorldRotation(parent);
    rect_.SetPosition(pos);
  }
  bool now = activeInHierarchy();
  if (was && !now) Deactivate();
  if (!was && now) Activate();
  // Sent even when the local values are unchanged, because stretched anchors now measure against a
  // different parent rectangle.
  rect_.Changed(true);
}

Node* Node::Find(std::string_view path) const {
  const Node* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Leading, doubled and trailing slashes are skipped, and an empty path yields this node
    // itself.
    if (step.empty()) continue;
    const Node* next = nullptr;
    for (auto& c : at->children_)
      if (c->name_ == step) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Node*>(at);
}

void Node::Destroy() {
  scene_->QueueDestroy(this);
}

void Destroy(Node* node) {
  if (node) node->Destroy();
}

void Destroy(Component* component) {
  if (component) component->scene().QueueDestroy(component);
}

// ---- Component ----

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RequestRedraw();
  // On an inactive node the flag is only stored; Activate() reads it later.
  if (!node_ || !node_->activeInHierarchy() || IsDestroying()) return;
  if (enabled && !live_) {
    live_ = true;
    OnEnable();
    if (!started_) node_->scene().ScheduleStart(this);
  } else if (!enabled && live_) {
    live_ = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && !IsDestroying() && node_->activeInHierarchy();
}

unsigned Component::roles() const {
  // 0xFF marks roles not worked out yet. The casts run once and the result is kept, so a call from
  // a base constructor, before the derived type exists, would store the wrong answer.
  if (roles_ == 0xFF)
    roles_ =
        static_cast<unsigned char>((dynamic_cast<const Graphic*>(this) ? kGraphic : 0u) |
                                   (dynamic_cast<const CanvasGroup*>(this) ? kCanvasGroup : 0u) |
                                   (dynamic_cast<const RectMask*>(this) ? kRectMask : 0u));
  return roles_;
}

RoutineId Component::StartRoutine(Routine routine) {
  // Registered with this component as owner, which lets Deactivate() stop it. The node is set in
  // AttachComponent, so this can't be called from a constructor.
  return node_->scene().StartRoutine(std::move(routine), this);
}
void Component::StopRoutine(RoutineId id) {
  node_->scene().StopRoutine(id);
}
void Component::StopAllRoutines() {
  node_->scene().StopRoutinesOf(this);
}

void RequestRedraw() {
  // The flag goes to the current scene, whichever node asked; with no current scene the request is
  // dropped.
  if (Scene::current_) Scene::current_->redraw_ = true;
}

}  // namespace engine
