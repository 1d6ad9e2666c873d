// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace {

// Keeps the tables flowing into the match while the client's node lives.
class NetMatchLink : public engine::Component {
 public:
  engine::Subscription tables;
};

}  // namespace

NetController& MakeNetController(engine::Node& parent) {
  engine::Node& node = parent.AddChild("NetController");
  auto& net = node.AddComponent<NetController>();
  node.AddComponent<NetMatchLink>().tables = ConnectTablesToMatch(net.coreController);
  return net;
}

}  // namespace nf
