// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby calls of the online client: the list of open games, making a game and joining one.
#pragma once

#include <string>

#include "online/net_session.h"

namespace nf {

class LobbyClient {
 public:
  explicit LobbyClient(NetSession& session) : s_(session) {}

  // One lobby poll.
  void TikList();
  // Publishes the prepared match as a new game.
  void ButtonGameMake();
  // Takes a seat in the game `join_id`.
  void ButtonGameJoin(const std::string& join_id);

 private:
  NetSession& s_;
};

}  // namespace nf
