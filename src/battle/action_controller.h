// SPDX-License-Identifier: GPL-3.0-or-later
// Routes the taps of the seas: shooting taps go to the targeting and to the field zoom, shifting
// taps to the ships view of the current sea. It also switches taps on and off for every sea of
// the battle screen at once.
#pragma once

#include "battle/resultat_tap.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class CoreController;
class GUIField;
class GUIFieldController;
class GUIStrike;
class TapController;

class ActionController : public engine::Component {
 public:
  ActionController();

  CoreController& coreController;
  // The sea that shifting taps and PrepareAction act on (GUIFieldController::ChangeField, the
  // arrangement screen).
  engine::Handle<GUIField> gUIField;
  engine::Handle<GUIFieldController> gUIFieldController;
  engine::Handle<GUIStrike> gUIStrike;

  // Every release and press, also while taps are off: the zoom and the action bar follow them.
  void onCompletedWithoutResultat(const ResultatTap& resultat);
  // Presses, moves and releases that count, while taps are on: targeting or shifting.
  void onCompletedResultat(const ResultatTap& resultat);
  // Resets the current sea's tap and redraws the sea.
  void PrepareAction();
  // tapActive on the tap source of every battle sea (the seas of the field controller, or every
  // live shooting tap source when there is none).
  void SetActiveTap(bool act);
  // Sends both events of a tap source to this controller, and its mouse hover.
  void Connect(TapController& tap);
  // A mouse hovering over a sea: the aiming preview and a cross-hair where a click would fire,
  // a hand over a ship that may be moved.
  void Hover(const TapController& tap, engine::Vec2 point);
  void HoverEnded(const TapController& tap);
};

ActionController& MakeActionController(engine::Node& parent, std::string name = "ActionController");

}  // namespace nf
