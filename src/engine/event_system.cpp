// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/event_system.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/graphic.h"
#include "engine/input_field.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Calls f on every live component of the node that implements I; true when there was one.
template <class I, class F>
bool Send(Node* n, F&& f) {
  if (!n) return false;
  bool any = false;
  // Indexed, with the size read again on each pass, because a handler may add components to the
  // node and move the vector's storage.
  for (std::size_t i = 0; i < n->components().size(); ++i) {
    Component* c = n->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) {
      any = true;
      f(*h);
    }
  }
  return any;
}

// The nearest node from `hit` upwards with a live component implementing I.
template <class I>
Node* HandlerOf(Node* hit) {
  for (Node* n = hit; n; n = n->parent())
    for (auto& c : n->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return n;
  return nullptr;
}

// Depth-first walk that meets parents before children and earlier siblings before later ones, so
// hits end up in drawing order, lowest first.
struct RaycastWalk {
  Vec2 point;
  std::vector<Node*>* hits;
  void Run(Node& node, const Affine& parent, const Rect& parentRect, bool blocks) {
    if (!node.activeSelf() || node.IsDestroying()) return;
    const RectTransform& rt = node.rectTransform();
    Affine m = parent * RectTransform::ChildMatrix(rt, parentRect);
    Rect local = RectTransform::ChildRect(rt, parentRect);
    Vec2 p = m.Inverse().Apply(point);
    bool inside = local.Contains(p);
    // The node and all its parents are active here, so a component only has to be enabled.
    for (auto& c : node.components()) {
      if (!c->enabled() || c->IsDestroying()) continue;
      const unsigned roles = c->roles();
      if (roles & Component::kCanvasGroup) {
        const auto* g = static_cast<const CanvasGroup*>(c.get());
        // The flag is a by-value parameter, so the result reaches this node and its subtree but
        // not its siblings. An ignoring group replaces the inherited answer; others can just turn
        // it off.
        blocks = g->ignoreParentGroups() ? g->blocksRaycasts() : blocks && g->blocksRaycasts();
      } else if ((roles & Component::kRectMask) && !inside) {
        return;  // clipped away: nothing below can be hit here
      }
    }
    if (blocks && inside)
      for (auto& c : node.components())
        if ((c->roles() & Component::kGraphic) && c->enabled() && !c->IsDestroying() &&
            static_cast<const Graphic*>(c.get())->raycastTarget()) {
          hits->push_back(&node);
          break;
        }
    // Children are visited even when the point misses this node, as they may reach outside its
    // rectangle.
    for (auto& child : node.children()) Run(*child, m, local, blocks);
  }
};

}  // namespace

std::vector<Node*> EventSystem::RaycastAll(Vec2 point) const {
  std::vector<Node*> hits;
  std::vector<std::pair<int, Node*>> roots;
  for (auto& r : scene_.roots()) {
    auto* canvas = r->GetComponent<Canvas>();
    roots.emplace_back(canvas ? canvas->sortingOrder() : 0, r.get());
  }
  // Stable, so equal orders keep root order: roots A, B, C with orders 0, 10, 0 are walked A, C,
  // B, and B's hits come first after the reversal.
  std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
  Rect screen{0, 0, scene_.screenSize().x, scene_.screenSize().y};
  RaycastWalk walk{point, &hits};
  for (auto& [order, node] : roots) walk.Run(*node, Affine{}, screen, true);
  std::reverse(hits.begin(), hits.end());  // drawn last is on top
  return hits;
}

Node* EventSystem::Raycast(Vec2 point) const {
  auto hits = RaycastAll(point);
  return hits.empty() ? nullptr : hits.front();
}

// Moving from C to D, both children of B, exits C and enters D while B hears nothing. A null hit
// has no common node, so the whole old chain is exited.
void EventSystem::UpdateEnter(Pointer& ptr, Node* hit) {
  Node* old = ptr.data.pointerEnter.get();
  if (old == hit) return;
  // Exit the nodes that no longer hold the pointer, enter the new ones, up to the common parent.
  Node* common = nullptr;
  for (Node* a = old; a && !common; a = a->parent())
    for (Node* b = hit; b; b = b->parent())
      if (a == b) {
        common = a;
        break;
      }
  for (Node* n = old; n && n != common; n = n->parent())
    Send<IPointerExitHandler>(n, [&](auto& h) { h.OnPointerExit(ptr.data); });
  ptr.data.pointerEnter = hit;
  for (Node* n = hit; n && n != common; n = n->parent())
    Send<IPointerEnterHandler>(n, [&](auto& h) { h.OnPointerEnter(ptr.data); });
}

void EventSystem::PointerDown(Vec2 p, int id) {
  Pointer& ptr = pointers_[id];
  // A second press without a release ends the first one at its last position, so its handlers
  // still get their release.
  if (ptr.down) PointerUp(ptr.data.position, id);
  // Looked up again because PointerUp erases entries with ids from 0 up, which would leave ptr
  // dangling.
  Pointer& fresh = pointers_[id];
  auto& d = fresh.data;
  d.pointerId = id;
  d.delta = p - d.position;
  d.position = d.pressPosition = p;
  d.eligibleForClick = true;
  d.dragging = false;
  d.used = false;
  fresh.down = true;
  Node* hit = Raycast(p);
  d.pointerCurrentRaycast = hit;
  UpdateEnter(fresh, hit);
  if (onPointerPressed) onPointerPressed(id);

  // A press outside the focused field ends its editing.
  if (Node* sel = selected_.get(); sel && HandlerOf<ISelectHandler>(hit) != sel)
    SetSelected(nullptr);

  // A control with a press handler takes the press; otherwise the nearest click handler is
  // remembered, so a control that handles just clicks can match on release.
  Node* press = HandlerOf<IPointerDownHandler>(hit);
  if (press)
    Send<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(d); });
  else
    press = HandlerOf<IPointerClickHandler>(hit);
  d.pointerPress = press;
  d.rawPointerPress = hit;
  d.clickCount = 1;
  // Found independently of the press target, so a button inside a scroll view can take the press
  // while the view takes the drag.
  Node* drag = HandlerOf<IDragHandler>(hit);
  d.pointerDrag = drag;
  if (drag)
    Send<IInitializePotentialDragHandler>(drag, [&](auto& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::PointerMove(Vec2 p, int id) {
  Pointer& ptr = pointers_[id];
  auto& d = ptr.data;
  d.pointerId = id;
  d.delta = p - d.position;
  d.position = p;
  Node* hit = Raycast(p);
  d.pointerCurrentRaycast = hit;
  UpdateEnter(ptr, hit);
  if (!ptr.down) {
    // Unpressed moves are passed on for negative ids alone, the pointers that hover without
    // touching.
    if (id < 0)
      if (Node* hover = HandlerOf<IPointerMoveHandler>(hit))
        Send<IPointerMoveHandler>(hover, [&](auto& h) { h.OnPointerMove(d); });
    return;
  }
  if (Node* pressed = HandlerOf<IPointerMoveHandler>(d.rawPointerPress.get()))
    Send<IPointerMoveHandler>(pressed, [&](auto& h) { h.OnPointerMove(d); });
  Node* drag = d.pointerDrag.get();
  // Measured from the press position, not the last move, so small steps add up: an offset of 6 and
  // 8 counts as 10.
  if (drag && !d.dragging && (p - d.pressPosition).Length() >= dragThreshold) {
    Send<IBeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(d); });
    d.dragging = true;
    // A drag taken by something else than the pressed control cancels the press.
    if (Node* press = d.pointerPress.get(); press && press != drag) {
      // The pressed control gets its release now, since clearing pointerPress keeps PointerUp from
      // sending one; no click follows. If one node takes both roles, the press survives.
      Send<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
  }
  // Read again from the handle, as a handler above may have destroyed the target. The first OnDrag
  // comes in the same move as OnBeginDrag.
  if (d.dragging && (drag = d.pointerDrag.get()))
    Send<IDragHandler>(drag, [&](auto& h) { h.OnDrag(d); });
}

void EventSystem::PointerUp(Vec2 p, int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;
  Pointer& ptr = it->second;
  auto& d = ptr.data;
  d.delta = p - d.position;
  d.position = p;
  // Cleared before the handlers run, so PressedCount no longer includes this pointer when they
  // ask.
  ptr.down = false;
  Node* hit = Raycast(p);
  d.pointerCurrentRaycast = hit;
  Node* press = d.pointerPress.get();
  if (press) Send<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
  Node* click = HandlerOf<IPointerClickHandler>(hit);
  // The release must land on the node that took the press; leaving it and coming back still
  // counts. Handlers hear up, click, then end of drag.
  if (press && press == click && d.eligibleForClick)
    Send<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(d); });
  if (Node* drag = d.pointerDrag.get(); drag && d.dragging)
    Send<IEndDragHandler>(drag, [&](auto& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  if (id >= 0) {
    // A finger that lifts leaves whatever it was over.
    UpdateEnter(ptr, nullptr);
    // ptr and d refer into this entry, so neither may be used after the erase.
    pointers_.erase(id);
  } else {
    UpdateEnter(ptr, hit);
  }
}

void EventSystem::PointerUp(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerUp(it->second.data.position, id);
}

void EventSystem::Scroll(Vec2 p, Vec2 delta) {
  PointerEventData d;
  d.position = p;
  d.scrollDelta = delta;
  Node* hit = Raycast(p);
  d.pointerCurrentRaycast = hit;
  Node* target = HandlerOf<IScrollHandler>(hit);
  Send<IScrollHandler>(target, [&](auto& h) { h.OnScroll(d); });
}

bool EventSystem::AnyPointerDown() const {
  return PressedCount() > 0;
}

std::size_t EventSystem::PressedCount() const {
  std::size_t n = 0;
  // Released hover pointers stay in the map, so the flags are counted rather than the entries.
  for (auto& [id, p] : pointers_) n += p.down ? 1 : 0;
  return n;
}

bool EventSystem::Reachable(const Node& node) const {
  if (!node.activeInHierarchy() || node.IsDestroying()) return false;
  const Rect r = node.rectTransform().ScreenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Tests the centre of the rectangle: the topmost hit must be the node or a descendant, so a
  // dialog covering the centre makes it unreachable.
  for (Node* n = Raycast(r.center()); n; n = n->parent())
    if (n == &node) return true;
  return false;
}

bool EventSystem::KeyDown(const KeyEventData& key) {
  if (Node* n = selected_.get())
    if (auto* f = n->GetComponent<InputField>()) {
      if (key.key == "Backspace") {
        f->Backspace();
        return true;
      }
      if (key.key == "Return" || key.key == "Keypad Enter") {
        f->Submit();
        return true;
      }
      // While a field is edited, keys are its text; only Tab and Escape leave it.
      if (key.key != "Tab" && key.key != "Escape") return true;
      // Tab and Escape bypass the added key handlers here and go straight to onUnhandledKey.
      return onUnhandledKey && onUnhandledKey(key);
    }
  // Newest first; a copy, so a handler may add or remove handlers while it runs.
  const auto handlers = *key_handlers_;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    // The copy may still hold a handler that an earlier one removed, so its id is checked against
    // the current list.
    const bool live = std::any_of(key_handlers_->begin(), key_handlers_->end(),
                                  [&](const KeyHandler& h) { return h.id == it->id; });
    if (live && it->fn(key)) return true;
  }
  return onUnhandledKey && onUnhandledKey(key);
}

Subscription EventSystem::AddKeyHandler(std::function<bool(const KeyEventData&)> handler) {
  const std::uint64_t id = next_key_handler_++;
  key_handlers_->push_back({id, std::move(handler)});
  // Weak, so a subscription that outlives the event system finds no list and does nothing.
  std::weak_ptr<std::vector<KeyHandler>> list = key_handlers_;
  return Subscription([list, id] {
    if (auto l = list.lock()) std::erase_if(*l, [id](const KeyHandler& h) { return h.id == id; });
  });
}

void EventSystem::SetCursorShape(CursorShape shape) {
  if (shape == cursor_) return;
  cursor_ = shape;
  if (onCursorShape) onCursorShape(shape);
}

void EventSystem::SecondaryClick(Vec2 p) {
  PointerEventData d;
  d.position = d.pressPosition = p;
  Node* hit = Raycast(p);
  d.pointerCurrentRaycast = hit;
  Send<ISecondaryClickHandler>(HandlerOf<ISecondaryClickHandler>(hit),
                               [&](auto& h) { h.OnSecondaryClick(d); });
}

void EventSystem::SetSelected(Node* node) {
  Node* old = selected_.get();
  if (old == node) return;
  // Set before the callbacks, so a handler that calls SetSelected again compares against the new
  // selection.
  selected_ = node;
  if (old) Send<ISelectHandler>(old, [](auto& h) { h.OnDeselect(); });
  bool wants_text = false;
  if (node)
    Send<ISelectHandler>(node, [&](auto& h) {
      h.OnSelect();
      wants_text = true;
    });
  // Called after the handlers: false when no live select handler took over, true when moving from
  // one field to another.
  if (onTextInputWanted) onTextInputWanted(wants_text);
}

void EventSystem::TextInput(const std::string& utf8) {
  // Text is dropped when nothing is selected or the selected node has no InputField.
  if (Node* n = selected_.get())
    if (auto* f = n->GetComponent<InputField>()) f->InsertText(utf8);
}

void EventSystem::Backspace() {
  if (Node* n = selected_.get())
    if (auto* f = n->GetComponent<InputField>()) f->Backspace();
}

void EventSystem::Enter() {
  if (Node* n = selected_.get())
    if (auto* f = n->GetComponent<InputField>()) f->Submit();
}

}  // namespace engine
