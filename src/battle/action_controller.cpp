// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/action_controller.h"

#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/tap_controller.h"
#include "engine/app.h"
#include "rules/rules_build.h"

namespace nf {

// Routes the events of tap controllers to the sea and the ships: Connect subscribes to a tap
// source, and its listeners pass shots to the strike, shifts and turns to the ships, and hovering
// to the aim preview and the cursor shape. The tap's type, Shoot or Shift, decides which side
// handles it. The field, field controller and strike links may be unset, and each handler checks
// those it needs, so an event without its target does nothing.
ActionController::ActionController() : coreController(CoreBuildAll()) {}

void ActionController::onCompletedWithoutResultat(const ResultatTap& resultat) {
  if (resultat.type == TapType::Shoot && gUIFieldController)
    gUIFieldController->ToScaleField(resultat);
}

// Inactive results are dropped for both types; onCompletedWithoutResultat makes no such check.
void ActionController::onCompletedResultat(const ResultatTap& resultat) {
  if (!resultat.isActive) return;
  if (resultat.type == TapType::Shift) {
    if (gUIField && gUIField->gUIShipsController) gUIField->gUIShipsController->ToShift(resultat);
    return;
  }
  if (resultat.type == TapType::Shoot && gUIStrike) gUIStrike->ToShoot(resultat);
}

// Clears a press still marked as held before the field is redrawn.
void ActionController::PrepareAction() {
  if (!gUIField) return;
  if (gUIField->tapController) gUIField->tapController->isTap = false;
  gUIField->RedrawField();
}

// With a field controller the switch reaches the tap controller of every listed field, whatever
// its type. Without one it falls back to all registered sources, but only those of type Shoot, so
// Shift taps keep their state.
void ActionController::SetActiveTap(bool act) {
  if (gUIFieldController) {
    for (const auto& field : gUIFieldController->fieldslist)
      if (field && field->tapController) field->tapController->tapActive = act;
    return;
  }
  for (auto* tap : TapController::Sources())
    if (tap->type == TapType::Shoot) tap->tapActive = act;
}

void ActionController::Connect(TapController& tap) {
  // The listeners capture handles and test them on each call, so an event whose handle tests empty
  // is ignored.
  engine::Handle<ActionController> self(this);
  engine::Handle<TapController> source(&tap);
  tap.onCompletedResultat.AddListener([self](const ResultatTap& r) {
    if (self) self->onCompletedResultat(r);
  });
  tap.onHover.AddListener([self, source](int, engine::Vec2 point) {
    if (self && source) self->Hover(*source, point);
  });
  tap.onTurnAt.AddListener([self, source](engine::Vec2 point) {
    // Turning applies to Shift sources only, and a point with no ship under it changes nothing.
    if (!self || !source || source->type != TapType::Shift || !self->gUIField) return;
    if (auto* ships = self->gUIField->gUIShipsController.get())
      if (GUIShip* ship = ships->ShipAt(point)) ships->TurnShip(ship->dataship.index);
  });
  tap.onHoverEnded.AddListener([self, source](int) {
    if (self && source) self->HoverEnded(*source);
  });
  tap.onCompletedWithoutResultat.AddListener([self, source](const ResultatTap& r) {
    if (!self) return;
    self->onCompletedWithoutResultat(r);
    // A press cancelled before its release (a second finger) gets no counted release: its aim
    // must not stay on the sea.
    if (r.action == TapPhase::Ended && r.type == TapType::Shoot && source && !source->isTap &&
        self->gUIStrike)
      self->gUIStrike->ClearTarget();
  });
}

void ActionController::Hover(const TapController& tap, engine::Vec2 point) {
  auto* app = engine::App::Current();
  if (!app) return;
  auto shape = engine::CursorShape::Arrow;
  if (tap.type == TapType::Shoot && gUIFieldController && gUIStrike) {
    GUIField* field = gUIFieldController->GetGuiFieldByIndex(tap.fieldindex);
    // Off the grid or without a field the id is -1; it still goes to ShowPreview, but the
    // cross-hair test below rejects it.
    const int id = field ? field->GetSnapPointCellTouchPosition(point).id_snapcell : -1;
    gUIStrike->ShowPreview(tap.fieldindex, id);
    // A cross-hair only where a click would fire something.
    if (id >= 0 && gUIStrike->OpenSea(tap.fieldindex) && !gUIStrike->preshootslist.empty())
      shape = engine::CursorShape::Crosshair;
  } else if (tap.type == TapType::Shift && tap.tapActive && gUIField &&
             gUIField->gUIShipsController) {
    if (gUIField->gUIShipsController->ShipAt(point)) shape = engine::CursorShape::Hand;
  }
  // Set on every hover, so the cursor falls back to the arrow as soon as the point leaves a ship
  // or a cell that can be fired at.
  app->events().SetCursorShape(shape);
}

// Only a Shoot source has a preview to clear, while the cursor is reset for either type.
void ActionController::HoverEnded(const TapController& tap) {
  if (tap.type == TapType::Shoot && gUIStrike) gUIStrike->ClearPreview();
  if (auto* app = engine::App::Current()) app->events().SetCursorShape(engine::CursorShape::Arrow);
}

// The component sits on a new child node of `parent`, and the caller gets a reference, not
// ownership.
ActionController& MakeActionController(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  return node.AddComponent<ActionController>();
}

}  // namespace nf
