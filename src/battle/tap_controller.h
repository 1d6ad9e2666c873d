// SPDX-License-Identifier: GPL-3.0-or-later
// The tap source of a sea: turns finger contact on the sea into press, move and release events
// with the finger point, with and without the finger offset of the device settings.
//
// Every event is written into the one shared record (resultatTap) before it is sent, so
// listeners that keep the record see the latest event. A press sends onCompletedResultat, then
// onCompletedWithoutResultat; moves send onCompletedResultat only, the first two being absorbed
// as the finger's jitter; a release sends onCompletedWithoutResultat and, only when the press is
// still counted (isTap), onCompletedResultat.
//
// Two fingers never aim: a second finger going down cancels the press in progress on every sea
// (its release then only zooms back out) and is ignored itself.
#pragma once

#include <memory>
#include <vector>

#include "battle/resultat_tap.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/pointer.h"

namespace nf {

class TapController : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IDragHandler,
                      public engine::IPointerMoveHandler,
                      public engine::IPointerExitHandler,
                      public engine::ISecondaryClickHandler,
                      public engine::IScrollHandler {
 public:
  using Phase = TapPhase;
  using Type = TapType;
  using ResultatTap = nf::ResultatTap;
  using TapEvent = engine::Listeners<const ResultatTap&>;

  // A first swipe at least this long (pixels) is not absorbed: the point jumps with the finger.
  static constexpr float kJumpDistance = 150.0f;

  // The one record of the whole process; each tap source makes a fresh one when it wakes.
  static inline std::shared_ptr<ResultatTap> resultatTap = std::make_shared<ResultatTap>();

  int fieldindex = 0;
  Type::Value type = Type::Shoot;
  // Whether presses reach the targeting; off when the source wakes.
  bool tapActive = false;
  // True from a press until its release.
  bool isTap = false;
  TapEvent onCompletedResultat;
  TapEvent onCompletedWithoutResultat;
  // A mouse hovering over the sea with no button down (the aiming preview), and leaving it.
  engine::Listeners<int, engine::Vec2> onHover;
  engine::Listeners<int> onHoverEnded;
  // The mouse's right button or its wheel over the sea: turn what is under the point.
  engine::Listeners<engine::Vec2> onTurnAt;
  // Move events seen since the press, counted up to 2.
  int waitcount = 0;

  // The next release sends no onCompletedResultat.
  void UnTap();
  // Sends a release at the last pointer position, as when the finger is lifted.
  void TapEnded();
  // A press and release at one screen point that aims exactly (the keyboard's shot).
  void ExactTap(engine::Vec2 point);
  // The last pointer position plus ConfigSystem.offsetfinger (none for the mouse).
  static engine::Vec3 InputMouse();
  // The last pointer position seen by any tap source, in screen pixels.
  static engine::Vec3 PointerPosition() { return pointer_; }

  // Closes every unfinished press as a release: the application was paused or lost focus.
  // A finger of a press on this source is still down.
  bool IsPressed() const { return pressed_; }
  static void EndAllTaps();
  // The live tap sources.
  static const std::vector<TapController*>& Sources() { return sources_; }

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnPointerMove(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void OnSecondaryClick(engine::PointerEventData& e) override;
  void OnScroll(engine::PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Press();
  void Move();
  engine::Vec3 Offset() const;
  static bool OtherFingerDown(int pointerId);
  void Stamp(ResultatTap& r) const;

  int pointerId_ = 0;
  bool exact_ = false;  // this press is the mouse's or the keys'
  static inline bool last_exact_ = false;
  bool pressed_ = false;  // a finger of this press is still down (also after UnTap)
  static inline engine::Vec3 pointer_;
  static inline std::vector<TapController*> sources_;
};

}  // namespace nf
