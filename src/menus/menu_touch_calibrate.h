// SPDX-License-Identifier: GPL-3.0-or-later
// MenuTouchCalibrate: the touch calibration screen. The user drags a finger upwards on the
// surface; the target marker runs three times as far from the start as the finger, and OK stores
// the vertical distance between the two markers as the finger offset (ConfigSystem.offsetfinger)
// that the battle screen's taps add to every touch, so the finger does not hide the cell it aims
// at.
//
// Node tree made by MakeMenuTouchCalibrate:
//   MenuTouchCalibrate        this screen; its Panel
//     title, hint
//     surfaceCalibrate        the area the user touches (its taps reach OnCompletedEvent)
//       Finger, Target        the markers
//     but_ok
#pragma once

#include "battle/resultat_tap.h"
#include "engine/button.h"
#include "engine/node.h"
#include "engine/pointer.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;

class MenuTouchCalibrate : public MonoPanel {
 public:
  static CoreConfigController& coreConfigController();

  engine::Handle<engine::Node> surfaceCalibrate, Finger, Target;
  engine::Handle<engine::Button> but_ok;
  engine::Vec3 startpos;

  void PanelStart() override;
  void ActionShowPanel() override;
  // One step of a gesture on the surface: its press, its moves and its release.
  void OnCompletedEvent(const ResultatTap& resultat);
  // Stores |Finger height − Target height| as the vertical finger offset, saves, hides.
  void But_ok();

  // The height of the surface's top edge on the screen.
  float TopEdge() const;

 private:
  bool started_ = false;
};

// The tap source of the calibration surface: a press, every move and the release become
// ResultatTap steps for the screen.
class CalibrateSurfaceTap : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler,
                            public engine::IInitializePotentialDragHandler,
                            public engine::IDragHandler {
 public:
  engine::Handle<MenuTouchCalibrate> menu;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnInitializePotentialDrag(engine::PointerEventData& e) override { e.Use(); }
  void OnDrag(engine::PointerEventData& e) override;

 private:
  void Send(TapPhase::Value phase, engine::Vec2 position);
  ResultatTap tap_;
};

MenuTouchCalibrate& MakeMenuTouchCalibrate(engine::Node& parent);

}  // namespace nf
