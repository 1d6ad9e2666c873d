#include "core/core_controller.h"

#include <memory>

namespace nf {
namespace {
std::unique_ptr<CoreController>& Slot() {
  static std::unique_ptr<CoreController> slot;
  return slot;
}
}  // namespace

CoreController::CoreController() = default;

CoreController& CoreController::CoreBuild() {
  auto& slot = Slot();
  if (!slot) slot.reset(new CoreController());
  return *slot;
}

CoreController* CoreController::Instant() {
  return Slot().get();
}

void CoreController::Reset() {
  Slot().reset();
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
