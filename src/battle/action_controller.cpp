#include "battle/action_controller.h"

#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/tap_controller.h"
#include "rules/rules_build.h"

namespace nf {

ActionController::ActionController() : coreController(CoreBuildAll()) {}

void ActionController::onCompletedWithoutResultat(const ResultatTap& resultat) {
  if (resultat.type == TapType::Shoot && gUIFieldController)
    gUIFieldController->ToScaleField(resultat);
}

void ActionController::onCompletedResultat(const ResultatTap& resultat) {
  if (!resultat.isActive) return;
  if (resultat.type == TapType::Shift) {
    if (gUIField && gUIField->gUIShipsController) gUIField->gUIShipsController->ToShift(resultat);
    return;
  }
  if (resultat.type == TapType::Shoot && gUIStrike) gUIStrike->ToShoot(resultat);
}

void ActionController::PrepareAction() {
  if (!gUIField) return;
  if (gUIField->tapController) gUIField->tapController->isTap = false;
  gUIField->RedrawField();
}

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
  engine::Handle<ActionController> self(this);
  engine::Handle<TapController> source(&tap);
  tap.onCompletedResultat.AddListener([self](const ResultatTap& r) {
    if (self) self->onCompletedResultat(r);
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

ActionController& MakeActionController(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  return node.AddComponent<ActionController>();
}

}  // namespace nf
