// SPDX-License-Identifier: GPL-3.0-or-later
// The score calls of the online client: the player's own data, sending a match's figures and the
// online best players of a field size.
#pragma once

#include "online/net_session.h"
#include "rules/score_records.h"

namespace nf {

class ScoreClient {
 public:
  explicit ScoreClient(NetSession& session) : s_(session) {}

  void ButtonGetData(RequestPump::Reply<Player> response);
  // Sends the local player's figures of the current match's field size, when he is an activated
  // account with figures of that size; `answered` runs once the server answered them.
  void SendScore(std::function<void()> answered);
  void SendScore(const Player& player, int fieldsize, std::function<void()> answered = {});
  void GetOnlineScore(RequestPump::Reply<BestPlayers> response, int fieldsize);

 private:
  NetSession& s_;
};

}  // namespace nf
