// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/app.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/scroll_rect.h"
#include "engine/selectable.h"
#include "engine/slider.h"

namespace engine {

namespace {

constexpr Color kFrameColor{1.0f, 0.82f, 0.1f, 1.0f};

template <class F>
void WalkActive(Node& n, F&& f) {
  if (!n.activeSelf() || n.IsDestroying()) return;
  f(n);
  for (auto& c : n.children()) WalkActive(*c, f);
}

// A control of a scroll view's content that lies outside the viewport, while the scroll view
// itself is in front: the focus may walk to it, scrolling it into sight.
bool ScrolledAway(const Node& n) {
  auto* app = App::Current();
  auto* scroll = n.GetComponentInParent<ScrollRect>();
  if (!app || !scroll || !scroll->content() || !n.activeInHierarchy()) return false;
  bool inside = false;
  for (const Node* p = &n; p && !inside; p = p->parent()) inside = p == scroll->content().get();
  // The scroll view's own node: its frame may take the hit where the rows let it through.
  return inside && app->events().Reachable(scroll->node());
}

}  // namespace

void KeyFocus::Awake() {
  // Four strips around the framed control; nothing here takes a hit.
  Node& frame = node().AddChild("frame");
  const struct {
    const char* name;
    Vec2 min, max, size;
  } strips[] = {{"top", {0, 1}, {1, 1}, {0, 8}},
                {"bottom", {0, 0}, {1, 0}, {0, 8}},
                {"left", {0, 0}, {0, 1}, {8, 0}},
                {"right", {1, 0}, {1, 1}, {8, 0}}};
  for (const auto& s : strips) {
    Node& strip = frame.AddChild(s.name);
    auto& rt = strip.rectTransform();
    rt.SetAnchors(s.min, s.max);
    rt.SetPivot({s.min.x == s.max.x ? s.min.x : 0.5f, s.min.y == s.max.y ? s.min.y : 0.5f});
    rt.SetAnchoredPosition({0, 0});
    rt.SetSizeDelta(s.size);
    auto& image = strip.AddComponent<Image>();
    image.SetColor(kFrameColor);
    image.SetRaycastTarget(false);
  }
  frame.SetActive(false);
  frame_ = &frame;
}

void KeyFocus::OnEnable() {
  if (auto* app = App::Current()) {
    Handle<KeyFocus> self(this);
    app->events().onUnhandledKey = [self](const KeyEventData& key) {
      return self && self->KeyDown(key);
    };
    app->events().onPointerPressed = [self](int) {
      if (self && !self->pressing_) self->Focus(nullptr);
    };
  }
}

void KeyFocus::OnDisable() {
  if (auto* app = App::Current()) {
    app->events().onUnhandledKey = nullptr;
    app->events().onPointerPressed = nullptr;
  }
}

std::vector<Node*> KeyFocus::Candidates() const {
  std::vector<Node*> out;
  auto* app = App::Current();
  if (!app) return out;
  for (auto& root : app->scene().roots())
    WalkActive(*root, [&](Node& n) {
      auto* s = n.GetComponent<Selectable>();
      if (!s || !s->enabled() || !s->IsInteractable()) return;
      if (app->events().Reachable(n) || ScrolledAway(n)) out.push_back(&n);
    });
  // Reading order: rows from the top (a row holds controls whose centres lie within half the
  // lower one's height), then left to right.
  std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) {
    const Rect ra = a->rectTransform().ScreenRect(), rb = b->rectTransform().ScreenRect();
    const float tolerance = std::min(ra.height, rb.height) * 0.5f;
    const float dy = ra.center().y - rb.center().y;
    if (std::abs(dy) > tolerance) return dy > 0;
    return ra.center().x < rb.center().x;
  });
  return out;
}

void KeyFocus::Focus(Node* n) {
  focused_ = n;
  auto* app = App::Current();
  if (n && app && !app->events().Reachable(*n))
    if (auto* scroll = n->GetComponentInParent<ScrollRect>()) scroll->ScrollToShow(*n);
  Place();
}

void KeyFocus::Place() {
  Node* frame = frame_.get();
  if (!frame) return;
  Node* n = focused_.get();
  auto* app = App::Current();
  if (!n || !app || !app->events().Reachable(*n)) {
    frame->SetActive(false);
    return;
  }
  if (node().parent() && node().parent()->children().back().get() != &node())
    node().SetAsLastSibling();
  const Rect r = n->rectTransform().ScreenRect();
  const float scale = std::max(1e-3f, node().rectTransform().lossyScale().x);
  auto& rt = frame->rectTransform();
  rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.SetPivot({0.5f, 0.5f});
  rt.SetSizeDelta({r.width / scale + 20, r.height / scale + 20});
  rt.SetPosition(Vec3{r.center().x, r.center().y, 0});
  frame->SetActive(true);
}

void KeyFocus::Press(Node& n) {
  auto* app = App::Current();
  if (!app) return;
  // A click at the control's centre: every control answers it as it answers the mouse.
  const Vec2 c = n.rectTransform().ScreenRect().center();
  pressing_ = true;
  app->events().PointerDown(c, -1);
  app->events().PointerUp(c, -1);
  pressing_ = false;
}

bool KeyFocus::KeyDown(const KeyEventData& key) {
  const std::string& k = key.key;
  auto* app = App::Current();
  if (!app) return false;
  if (k == "Escape") {
    // A field being edited lets go first.
    if (app->events().selected()) {
      app->events().SetSelected(nullptr);
      return true;
    }
    const auto candidates = Candidates();
    for (const auto& name : backNames)
      for (Node* n : candidates)
        if (n->name() == name) {
          Press(*n);
          Focus(nullptr);
          return true;
        }
    return false;
  }
  int step = 0;
  if (k == "Down" || k == "Right" || (k == "Tab" && !key.shift)) step = 1;
  if (k == "Up" || k == "Left" || (k == "Tab" && key.shift)) step = -1;
  // Any other key is not the focus's: no walk over the screen's controls for it.
  if (step == 0 && k != "Return" && k != "Space") return false;
  Node* current = focused_.get();
  auto candidates = Candidates();
  auto at = std::find(candidates.begin(), candidates.end(), current);
  const bool known = at != candidates.end();
  if (known)
    if (auto* slider = current->GetComponent<Slider>(); slider && (k == "Left" || k == "Right")) {
      const float delta = (slider->maxValue() - slider->minValue()) / 10.0f;
      slider->SetValue(slider->value() + (k == "Left" ? -delta : delta));
      return true;
    }
  if (step != 0) {
    if (candidates.empty()) return false;
    if (app->events().selected()) app->events().SetSelected(nullptr);
    const int count = static_cast<int>(candidates.size());
    int i = known ? static_cast<int>(at - candidates.begin()) + step : (step > 0 ? 0 : count - 1);
    i = (i % count + count) % count;
    Focus(candidates[static_cast<std::size_t>(i)]);
    return true;
  }
  if (k == "Return" || k == "Space") {
    // With nothing framed yet the first key shows the frame on the first control; pressing
    // something unseen would surprise.
    if (!known) {
      if (candidates.empty()) return false;
      Focus(candidates.front());
      return true;
    }
    Press(*current);
    // The control may have gone; the frame stays where the press left something to frame.
    Place();
    return true;
  }
  return false;
}

void KeyFocus::LateUpdate() {
  if (focused_ || (frame_ && frame_->activeSelf())) Place();
}

KeyFocus& MakeKeyFocus(Node& canvas) {
  Node& n = canvas.AddChild("KeyFocus");
  n.rectTransform().Stretch();
  return n.AddComponent<KeyFocus>();
}

}  // namespace engine
