// Where the online client meets the match flow: every table the client receives is merged into
// the hub's match by its ServerController, which then raises the flow's notifications.
#pragma once

#include "engine/event.h"

namespace nf {

class CoreController;

// Merges every table NetController::NetActionOnTable carries into `core`'s match, for as long as
// the subscription lives.
[[nodiscard]] engine::Subscription ConnectTablesToMatch(CoreController& core);

}  // namespace nf
