// SPDX-License-Identifier: GPL-3.0-or-later
// The spectators' calls of the online client: the running tables this player may watch, and one
// such table as a spectator sees it. A spectator holds no seat: the session's game stays none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "online/net_records.h"
#include "online/net_session.h"

namespace nf {

// How a watch poll ended.
enum class WatchAnswer {
  table,    // a table in the spectator form
  refused,  // the table is no longer open to this player (or his sign-in has gone)
  gone,     // no such table, or it was closed
  failed,   // no answer, or one that is no watched table; worth asking again
};

class WatchClient {
 public:
  explicit WatchClient(NetSession& session) : s_(session) {}

  // The running tables open to this player; nothing (no call) when the answer is none.
  void List(std::function<void(const std::vector<NetWatchTable>&)> done);
  // One poll of the table `game_id`.
  void Poll(const std::string& game_id,
            std::function<void(WatchAnswer, std::optional<GameState>)> done);

  // The table of a watch answer, when it is one a spectator may be shown: a match the screen can
  // read with every ship on view sunk. A body with a ship afloat is refused whole.
  static std::optional<GameState> ReadWatched(const std::string& body);
  static WatchAnswer Classify(const platform::HttpResponse& reply);

 private:
  platform::FormFields Form() const;
  NetSession& s_;
};

}  // namespace nf
