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
  // Sends the local player's figures of the current match's field size.
  void SendScore();
  void SendScore(const Player& player, int fieldsize);
  void GetOnlineScore(RequestPump::Reply<BestPlayers> response, int fieldsize);

 private:
  NetSession& s_;
};

}  // namespace nf
