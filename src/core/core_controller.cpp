// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/core_controller.h"

namespace nf {

CoreController::CoreController() = default;

CoreController& CoreController::CoreBuild() {
  return HubSlot<CoreController>::Build();
}

CoreController* CoreController::Instant() {
  return HubSlot<CoreController>::Get();
}

void CoreController::Reset() {
  HubSlot<CoreController>::Reset();
}

void CoreController::CreateLogic() {
  // A choice the old robot still has pending must never fire in the new match.
  if (logic && logicStop) logicStop(*logic);
  if (logicFactory)
    logic = logicFactory(*this);
  else
    logic.reset();
}

}  // namespace nf
