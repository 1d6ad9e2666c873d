// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/tap_controller.h"

#include <algorithm>

#include "core/core_config_controller.h"
#include "engine/app.h"

namespace nf {

// Turns engine pointer callbacks into Began, Moved and Ended reports for a sea. A press stores the
// pointer's position, id and exactness; Press, Move and TapEnded then rewrite the shared record
// and pass it to the listeners. Position, record and source list are static, shared by all seas,
// while pressed_ and isTap belong to one source. Sources join the list on enable and leave it on
// disable, and the two-finger check and EndAllTaps walk it.
engine::Vec3 TapController::Offset() const {
  // The finger offset is for fingers: the mouse points where the cursor is.
  if (exact_) return {};
  const auto& offset = CoreConfigController::CoreBuild().configSystem.offsetfinger;
  return {offset.x, offset.y, offset.z};
}

// Being static, it cannot read a source's exact_, so it goes by last_exact_, the kind of the
// latest accepted press.
engine::Vec3 TapController::InputMouse() {
  if (last_exact_) return pointer_;
  const auto& offset = CoreConfigController::CoreBuild().configSystem.offsetfinger;
  return pointer_ + engine::Vec3{offset.x, offset.y, offset.z};
}

void TapController::Awake() {
  resultatTap = std::make_shared<ResultatTap>();
  tapActive = false;
}

void TapController::OnEnable() {
  sources_.push_back(this);
}

void TapController::OnDisable() {
  // A sea that goes away in the middle of a press closes it as a release.
  if (pressed_) TapEnded();
  std::erase(sources_, this);
}

void TapController::Stamp(ResultatTap& r) const {
  r.isActive = tapActive;
  r.exact = exact_;
  r.fieldindex = fieldindex;
  r.type = type;
}

bool TapController::OtherFingerDown(int pointerId) {
  for (auto* source : sources_)
    if (source->pressed_ && source->pointerId_ != pointerId) return true;
  if (auto* app = engine::App::Current()) return app->events().PressedCount() > 1;
  return false;
}

void TapController::OnPointerDown(engine::PointerEventData& e) {
  if (OtherFingerDown(e.pointerId)) {
    // Two fingers: nothing aims, nothing fires.
    for (auto* source : sources_) source->UnTap();
    return;
  }
  pointer_ = e.position;
  pointerId_ = e.pointerId;
  exact_ = last_exact_ = e.pointerId < 0;
  Press();
}

void TapController::ExactTap(engine::Vec2 point) {
  if (pressed_) return;
  pointer_ = point;
  pointerId_ = -1;
  exact_ = last_exact_ = true;
  Press();
  TapEnded();
}

void TapController::Press() {
  waitcount = 0;
  isTap = true;
  pressed_ = true;
  // The local shared_ptr keeps this record alive through both events, even if a listener wakes
  // another source and Awake replaces resultatTap.
  auto record = resultatTap;
  auto& r = *record;
  r.tapposnooffset = pointer_;
  r.deltaposition = {};
  r.startposition = pointer_;
  r.tapposoffset = pointer_ + Offset();
  r.action = Phase::Began;
  r.WithOutMoved = true;
  Stamp(r);
  onCompletedResultat.Invoke(r);
  onCompletedWithoutResultat.Invoke(r);
}

void TapController::OnDrag(engine::PointerEventData& e) {
  // The mouse follows every move (OnPointerMove), not only those past the drag threshold.
  if (!pressed_ || e.pointerId != pointerId_ || exact_) return;
  pointer_ = e.position;
  Move();
}

void TapController::OnPointerMove(engine::PointerEventData& e) {
  if (e.pointerId >= 0) return;
  if (!pressed_) {
    onHover.Invoke(fieldindex, e.position);
    return;
  }
  if (e.pointerId != pointerId_) return;
  pointer_ = e.position;
  Move();
}

void TapController::OnPointerExit(engine::PointerEventData& e) {
  if (e.pointerId < 0 && !pressed_) onHoverEnded.Invoke(fieldindex);
}

void TapController::Move() {
  if (!isTap) return;
  auto record = resultatTap;
  auto& r = *record;
  // After a press at x 100, finger moves to 104 and 110 are absorbed and leave deltaposition at
  // -10, so a third move to 130 reports 120. Had the second move reached 260, deltaposition would
  // be zero and the third would report 130 itself.
  if (waitcount <= 1 && !exact_) {
    // The first two moves are the finger settling: absorbed, unless the swipe is long.
    r.deltaposition = r.startposition - pointer_;
    const engine::Vec3 travel = r.startposition - pointer_;
    if (travel.xy().Length() >= kJumpDistance) r.deltaposition = {};
    ++waitcount;
    return;
  }
  r.tapposnooffset = pointer_ + r.deltaposition;
  r.tapposoffset = pointer_ + Offset() + r.deltaposition;
  r.action = Phase::Moved;
  r.WithOutMoved = false;
  Stamp(r);
  onCompletedResultat.Invoke(r);
}

void TapController::OnPointerUp(engine::PointerEventData& e) {
  if (!pressed_ || e.pointerId != pointerId_) return;
  pointer_ = e.position;
  TapEnded();
}

void TapController::OnSecondaryClick(engine::PointerEventData& e) {
  if (!pressed_ && tapActive) onTurnAt.Invoke(e.position);
}

void TapController::OnScroll(engine::PointerEventData& e) {
  if (!pressed_ && tapActive && e.scrollDelta.y != 0) onTurnAt.Invoke(e.position);
}

// pressed_ stays set, so the pointer's release still reaches TapEnded, while Move reports nothing
// more.
void TapController::UnTap() {
  isTap = false;
}

// pressed_ is cleared before the listeners run, so IsPressed is already false for them; isTap
// keeps its value until onCompletedWithoutResultat has been sent.
void TapController::TapEnded() {
  pressed_ = false;
  auto record = resultatTap;
  auto& r = *record;
  r.tapposnooffset = pointer_;
  r.tapposoffset = pointer_ + Offset() + r.deltaposition;
  r.action = Phase::Ended;
  Stamp(r);
  onCompletedWithoutResultat.Invoke(r);
  if (isTap) {
    isTap = false;
    onCompletedResultat.Invoke(r);
  }
}

void TapController::EndAllTaps() {
  // Listeners run by TapEnded may disable a source and so change sources_; the loop walks a copy
  // and looks each pointer up in the live list before using it.
  const auto sources = sources_;
  for (auto* source : sources)
    if (std::find(sources_.begin(), sources_.end(), source) != sources_.end() && source->pressed_)
      source->TapEnded();
}

}  // namespace nf
