// SPDX-License-Identifier: GPL-3.0-or-later
// The match calls of the online client: the table poll, posting a turn, chat and leaving a game.
#pragma once

#include <string>

#include "online/net_session.h"

namespace nf {

class AccountClient;

class MatchClient {
 public:
  MatchClient(NetSession& session, AccountClient& accounts) : s_(session), accounts_(accounts) {}

  // One table poll.
  void TikOntable();
  // Posts the current match as the next table.
  void Turn();
  // Posts `posted` as the next table. The server referees its new entry and answers with the
  // resolved table, which is handed on as a polled table is.
  void Turn(const GameState& posted);
  void ActionSendChat(const std::string& message, const std::string& tonetindex);
  // Leaves the current game and signs in again for the lobby.
  void ButtonCloseGame();

 private:
  NetSession& s_;
  AccountClient& accounts_;
};

}  // namespace nf
