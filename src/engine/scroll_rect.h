// SPDX-License-Identifier: GPL-3.0-or-later
// A scroll view: drag (or wheel) moves the content inside the viewport, which clips it. Clamped
// keeps the content inside; Elastic lets it overshoot and springs back; inertia carries a flick.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/pointer.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  Listeners<Vec2> onValueChanged;

  Handle<Node> content() const { return content_; }
  void SetContent(Handle<Node> n) { content_ = n; }
  // The clipping area; the ScrollRect's own node when unset. Setting one adds its RectMask.
  Handle<Node> viewport() const { return viewport_; }
  void SetViewport(Handle<Node> n);
  bool horizontal() const { return horizontal_; }
  bool vertical() const { return vertical_; }
  void SetAxes(bool horizontal, bool vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  MovementType movementType() const { return movement_; }
  void SetMovementType(MovementType m) { movement_ = m; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool v) { inertia_ = v; }
  float decelerationRate() const { return deceleration_; }
  void SetDecelerationRate(float r) { deceleration_ = r; }
  float elasticity() const { return elasticity_; }
  void SetElasticity(float e) { elasticity_ = e; }
  float scrollSensitivity() const { return sensitivity_; }
  void SetScrollSensitivity(float s) { sensitivity_ = s; }
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  // Moves the content, as little as it takes and within its ends, so that `item` (a node of the
  // content) lies inside the viewport: the keyboard's focus walks into what was scrolled away.
  void ScrollToShow(const Node& item);
  // 0..1 along each axis: 0 shows the left/bottom end of the content, 1 the right/top end.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Node& ViewNode() const;
  // The content's and the viewport's rectangles in the viewport's local space.
  Rect ViewBounds() const;
  Rect ContentBounds() const;
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 anchored);
  Vec2 ToViewLocal(Vec2 screen) const;

  Handle<Node> content_, viewport_;
  bool horizontal_ = false, vertical_ = true, inertia_ = true, dragging_ = false;
  MovementType movement_ = MovementType::Elastic;
  float deceleration_ = 0.135f, elasticity_ = 0.1f, sensitivity_ = 30;
  Vec2 velocity_, drag_start_pointer_, drag_start_content_, prev_position_;
  Vec2 elastic_velocity_;
};

}  // namespace engine
