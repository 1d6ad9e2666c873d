// SPDX-License-Identifier: GPL-3.0-or-later
// Where the online client meets the match flow: every table the client receives is merged into
// the hub's match by its ServerController, which then raises the flow's notifications.
#pragma once

#include "engine/event.h"
#include "engine/node.h"

namespace nf {

class CoreController;
class NetController;

// Merges every table NetController::NetActionOnTable carries into `core`'s match, for as long as
// the subscription lives.
[[nodiscard]] engine::Subscription ConnectTablesToMatch(CoreController& core);

// The scene's online client: a "NetController" node under `parent` whose tables reach the hub's
// match for the whole run.
NetController& MakeNetController(engine::Node& parent);

}  // namespace nf
