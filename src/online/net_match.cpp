#include "online/net_match.h"

#include "core/core_controller.h"
#include "flow/server_controller.h"
#include "online/net_controller.h"

namespace nf {

engine::Subscription ConnectTablesToMatch(CoreController& core) {
  return NetController::NetActionOnTable.Add([&core](const GameState& table) {
    ServerController::Of(core).ServerReceptionOnBoard(table);
  });
}

}  // namespace nf
