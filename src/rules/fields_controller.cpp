// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/fields_controller.h"

#include "core/core_controller.h"

namespace nf {

// Builds and reads the list of seas in the shared game state. Prepare replaces the whole list, so
// an index used before it refers to a new sea afterwards.
void FieldsController::Prepare() {
  auto& state = *coreController.gameState;
  state.dataField.clear();
  const int players = state.gameSettings->MaxPlayers();
  for (int i = 0; i < players; ++i) state.dataField.push_back(New<DataField>());
}

Ref<DataField> FieldsController::GetFieldByIndex(int index) const {
  const auto& seas = coreController.gameState->dataField;
  // With two seas, 0 and 1 are valid; -1 and 2 give null.
  if (index < 0 || index >= static_cast<int>(seas.size())) return nullptr;
  return seas[index];
}

int FieldsController::GetCountFields() const {
  return static_cast<int>(coreController.gameState->dataField.size());
}

}  // namespace nf
