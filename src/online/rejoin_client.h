// SPDX-License-Identifier: GPL-3.0-or-later
// Returning to an online match after a crash or a lost connection: the running match is kept
// while it is played, the server is asked about it after the next sign-in, and the seat is taken
// again (or left, when the player declines).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "online/net_session.h"
#include "online/running_match.h"

namespace nf {

class MatchClient;

class RejoinClient {
 public:
  RejoinClient(NetSession& session, MatchClient& match) : s_(session), match_(match) {}

  // Play of the current online game has begun: it is kept for a return, written once per table.
  void Remember();
  // The match ended or was left, or the server says the table or the seat is gone.
  void Forget();
  // Asks the server whether the stored match still runs with the identity now signed in in its
  // seat. A match that is over, gone or not ours is forgotten without a word; without an answer
  // the record stays for the next sign-in. `offer` is called only when the match can be
  // returned to.
  void Check(std::function<void(const RejoinAnswer&)> offer);
  // Takes the seat of the checked match again: it becomes the current game, proven by the
  // token the seat was taken with, and its table is polled.
  void Return(const RejoinAnswer& answer);
  // Leaves the stored match on the server and forgets it.
  void Leave();

  // What the stored record offers the sign-in: the identity of a guest's stored match (a guest
  // has no other way back to his seat), and the seat's token (an account already seated is not
  // "playing elsewhere" when its own device returns).
  static std::optional<StoredRunningMatch> StoredGuest();
  static std::string StoredSeatToken();

 private:
  NetSession& s_;
  MatchClient& match_;
  std::string remembered_;  // the table written this run
};

}  // namespace nf
