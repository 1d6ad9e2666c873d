// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scroll_rect.h"

#include <algorithm>

#include <cmath>

#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/time.h"

namespace engine {

// Moves a content node behind a clipping view in answer to drags, wheel steps, requests to show an
// item and normalized positions. Both rectangles are measured in the view's local space,
// CalculateOffset turns them into the correction back to an edge, and SetContentPosition applies
// the result and notifies listeners. OnBeginDrag stores the start points that OnDrag measures
// from, so it has to come first. While dragging, LateUpdate derives a velocity from the content's
// movement; after release it spends that velocity on inertia or springs overshoot back.
void ScrollRect::Awake() {
  if (!viewport_ && !node().GetComponent<RectMask>()) node().AddComponent<RectMask>();
}

void ScrollRect::SetViewport(Handle<Node> n) {
  viewport_ = n;
  if (Node* v = n.get()) v->GetOrAddComponent<RectMask>();
}

Node& ScrollRect::ViewNode() const {
  return viewport_ ? *viewport_.get() : node();
}

Vec2 ScrollRect::ToViewLocal(Vec2 screen) const {
  return ViewNode().rectTransform().InverseTransformPoint(screen);
}

Rect ScrollRect::ViewBounds() const {
  return ViewNode().rectTransform().rect();
}

// Takes the smallest upright box around the four transformed corners, so a rotated or scaled
// content is still measured in view space. Without content the result is an empty rectangle.
Rect ScrollRect::ContentBounds() const {
  Node* c = content_.get();
  if (!c) return {};
  Vec2 corners[4];
  c->rectTransform().GetWorldCorners(corners);
  const RectTransform& view = ViewNode().rectTransform();
  Vec2 lo = view.InverseTransformPoint(corners[0]), hi = lo;
  for (auto& w : corners) {
    Vec2 p = view.InverseTransformPoint(w);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  Rect b{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // Content smaller than the view counts as the view's size around the content's pivot, so it
  // rests against the top (or left) edge.
  Rect v = ViewBounds();
  Vec2 pivot = c->rectTransform().pivot();
  if (b.width < v.width) {
    b.x -= (v.width - b.width) * pivot.x;
    b.width = v.width;
  }
  // With a view 0..100, a content 60..100 and pivot.y 1, the bottom drops by 60 and the box
  // becomes 0..100, which needs no correction.
  if (b.height < v.height) {
    b.y -= (v.height - b.height) * pivot.y;
    b.height = v.height;
  }
  return b;
}

// Returns the correction that brings the content back to its edge if it were moved by `delta`;
// zero means no overshoot. For a view 0..100 and content 0..300, a delta.x of 20 gives -20. The
// branch order differs per axis: the left edge is tested first horizontally, the top edge first
// vertically.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movement_ == MovementType::Unrestricted) return offset;
  Rect c = ContentBounds(), v = ViewBounds();
  Vec2 min = c.min() + delta, max = c.max() + delta;
  if (horizontal_) {
    if (min.x > v.x)
      offset.x = v.x - min.x;
    else if (max.x < v.x + v.width)
      offset.x = v.x + v.width - max.x;
  }
  if (vertical_) {
    if (max.y < v.y + v.height)
      offset.y = v.y + v.height - max.y;
    else if (min.y > v.y)
      offset.y = v.y - min.y;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 anchored) {
  Node* c = content_.get();
  if (!c) return;
  Vec2 now = c->rectTransform().anchoredPosition();
  if (!horizontal_) anchored.x = now.x;
  if (!vertical_) anchored.y = now.y;
  // An unchanged position returns before the event, so listeners hear about real moves and not
  // about each frame or drag event.
  if (anchored == now) return;
  c->rectTransform().SetAnchoredPosition(anchored);
  onValueChanged.Invoke(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
  Rect c = ContentBounds(), v = ViewBounds();
  auto axis = [](float cmin, float csize, float vmin, float vsize) {
    // Content that fits has no scroll range, and dividing by it would be a division by zero; the
    // answer is then one of the two ends.
    if (csize <= vsize) return cmin > vmin ? 1.f : 0.f;
    return (vmin - cmin) / (csize - vsize);
  };
  return {axis(c.x, c.width, v.x, v.width), axis(c.y, c.height, v.y, v.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetHorizontalNormalizedPosition(p.x);
  SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  Node* n = content_.get();
  if (!n) return;
  Rect c = ContentBounds(), v = ViewBounds();
  // Inverts normalizedPosition: with a view at 0 of width 100 and content 300 wide, 0.25 puts the
  // content's left edge at -50. The value is not clamped here.
  float target_min = v.x - value * (c.width - v.width);
  Vec2 pos = n->rectTransform().anchoredPosition();
  pos.x += target_min - c.x;
  bool h = horizontal_;
  // SetContentPosition holds a locked axis in place, so the axis is unlocked for this one call and
  // then restored.
  horizontal_ = true;
  SetContentPosition(pos);
  horizontal_ = h;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  Node* n = content_.get();
  if (!n) return;
  Rect c = ContentBounds(), v = ViewBounds();
  float target_min = v.y - value * (c.height - v.height);
  Vec2 pos = n->rectTransform().anchoredPosition();
  pos.y += target_min - c.y;
  bool vv = vertical_;
  vertical_ = true;
  SetContentPosition(pos);
  vertical_ = vv;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // A new press stops a running flick, even when no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content_) return;
  // From the press point, so the content stays under the finger despite the drag threshold.
  drag_start_pointer_ = ToViewLocal(e.pressPosition);
  drag_start_content_ = content_->rectTransform().anchoredPosition();
  dragging_ = true;
}

// Maps an overshoot to a shorter visible one with the same sign, which grows ever more slowly and
// stays below viewSize. An overshoot of 100 in a view of 100 gives about 35.5.
static float RubberDelta(float overStretching, float viewSize) {
  return (1 - 1 / (std::abs(overStretching) * 0.55f / std::max(viewSize, 1.f) + 1)) * viewSize *
         (overStretching < 0 ? -1.f : 1.f);
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content_) return;
  Vec2 delta = ToViewLocal(e.position) - drag_start_pointer_;
  // Measured from the drag's start rather than the previous event, so damping at the edge does not
  // build up from one event to the next.
  Vec2 pos = drag_start_content_ + delta;
  Vec2 offset = CalculateOffset(pos - content_->rectTransform().anchoredPosition());
  pos += offset;
  if (movement_ == MovementType::Elastic) {
    Rect v = ViewBounds();
    // The offset has already put the content on the edge. Subtracting the damped offset, which
    // points back inside, lets it stand out again: -100 in a view of 100 leaves about 35.5 of
    // overshoot.
    if (offset.x != 0) pos.x -= RubberDelta(offset.x, v.width);
    if (offset.y != 0) pos.y -= RubberDelta(offset.y, v.height);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content_) return;
  Vec2 d = e.scrollDelta;
  if (vertical_ && !horizontal_) {
    // With a single scrolling axis, the stronger wheel component drives it, so a sideways wheel
    // also scrolls a vertical list.
    if (std::abs(d.x) > std::abs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal_ && !vertical_) {
    if (std::abs(d.y) > std::abs(d.x)) d.x = d.y;
    d.y = 0;
  }
  // The wheel turned away from the user shows what lies above: the content moves down.
  Vec2 pos = content_->rectTransform().anchoredPosition() + Vec2{d.x, -d.y} * sensitivity_;
  // Elastic content may overshoot here; LateUpdate springs it back.
  if (movement_ == MovementType::Clamped)
    pos += CalculateOffset(pos - content_->rectTransform().anchoredPosition());
  SetContentPosition(pos);
}

void ScrollRect::ScrollToShow(const Node& item) {
  Node* c = content_.get();
  const Node* view = viewport_ ? viewport_.get() : &node();
  if (!c || !view) return;
  const Rect v = view->rectTransform().ScreenRect(), r = item.rectTransform().ScreenRect();
  // The screen pixels the item has to travel to come inside.
  auto along = [](float lo, float size, float vlo, float vsize) {
    // The larger of two negative shifts is the shorter move. For a view 0..100, an item at 90..130
    // shifts by -30, while an oversized one at 50..200 shifts by -50, aligning the low edges
    // instead of running past them.
    if (lo + size > vlo + vsize && lo > vlo) return std::max(vlo - lo, vlo + vsize - (lo + size));
    if (lo < vlo) return vlo - lo;
    return 0.0f;
  };
  const Vec2 shift{horizontal_ ? along(r.x, r.width, v.x, v.width) : 0,
                   vertical_ ? along(r.y, r.height, v.y, v.height) : 0};
  if (shift == Vec2{}) return;
  const Node* parent = c->parent();
  // Screen pixels become the parent's units: at scale 2, a shift of 30 pixels moves the content by
  // 15. The lower bound prevents a division by zero.
  const float k = parent ? std::max(1e-6f, parent->rectTransform().lossyScale().x) : 1.0f;
  const Vec2 now = c->rectTransform().anchoredPosition();
  Vec2 pos = now + shift * (1 / k);
  pos += CalculateOffset(pos - now);
  // Leftover velocity would carry the item away again in the next LateUpdate.
  StopMovement();
  SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
  Node* n = content_.get();
  if (!n) return;
  float dt = Time::deltaTime();
  // The drag velocity below divides by dt, so a frame without elapsed time is skipped.
  if (dt <= 0) return;
  Vec2 pos = n->rectTransform().anchoredPosition();
  Vec2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? pos.x : pos.y;
      float& vel = axis == 0 ? velocity_.x : velocity_.y;
      float& evel = axis == 0 ? elastic_velocity_.x : elastic_velocity_.y;
      float off = axis == 0 ? offset.x : offset.y;
      if (movement_ == MovementType::Elastic && off != 0) {
        // A critically damped spring back to the edge over `elasticity` seconds.
        float target = p + off;
        // With elasticity 0.1 omega is 20; at 1/60 s, starting from rest, an overshoot of 100
        // shrinks to about 95.6 in the first frame. The spring's speed persists in
        // elastic_velocity_ between frames.
        float omega = 2 / std::max(elasticity_, 1e-3f);
        float x = omega * dt;
        float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = p - target;
        float temp = (evel + omega * change) * dt;
        evel = (evel - omega * temp) * k;
        p = target + (change + temp) * k;
        vel = evel;
      } else if (inertia_) {
        // The rate is the share of speed left after one second, whatever the frame rate: at 0.135,
        // 1000 falls to 135. Below 1 unit per second the movement ends.
        vel *= std::pow(deceleration_, dt);
        if (std::abs(vel) < 1) vel = 0;
        p += vel * dt;
      } else {
        vel = 0;
      }
    }
    if (movement_ == MovementType::Clamped)
      pos += CalculateOffset(pos - n->rectTransform().anchoredPosition());
    SetContentPosition(pos);
  }
  if (dragging_ && inertia_) {
    Vec2 v = (pos - prev_position_) / dt;
    // Blends a tenth of a second's worth of smoothing into the velocity, so one jerky frame does
    // not decide the flick. At 1/60 s a sixth of the difference is taken; the cap prevents
    // overshooting on long frames.
    velocity_ = velocity_ + (v - velocity_) * std::min(1.f, dt * 10);
  }
  // Recorded on frames without a drag too, so a drag's first velocity sample spans one frame.
  prev_position_ = n->rectTransform().anchoredPosition();
}

}  // namespace engine
