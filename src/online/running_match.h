// SPDX-License-Identifier: GPL-3.0-or-later
// The online match this device is playing, kept so that a player whose game crashed or lost its
// connection can return to his seat. It is written when play begins (the countdown is over) and
// erased when the match ends, when the player leaves it, and when the server says the table is
// gone or the seat is no longer his.
//
// The table, the seat and the identity holding it go into the key-value store; the two tokens
// (the one the seat was taken with, and a guest's registration token) into the protected
// credential storage. Everything read back is treated as hostile: a record that does not look
// like one is erased, and whatever it claims, only the server's answer seats the player.
#pragma once

#include <optional>
#include <string>

#include "core/game_state.h"
#include "core/ref.h"
#include "platform/http_client.h"

namespace nf {

struct RunningMatch {
  std::string game_id;   // the table's identifier on the server
  int seat = -1;         // this device's seat when play began
  std::string netindex;  // the identity that holds the seat
  int activation = 0;    // 2: a signed-in account; otherwise a guest
  NF_FIELDS(RunningMatch, game_id, seat, netindex, activation);
};

// The record with its two secrets.
struct StoredRunningMatch {
  RunningMatch match;
  std::string gametoken;  // the token the seat was taken with: it proves the seat's turns
  std::string regtoken;   // the identity's registration token: a guest signs in again with it
};

class RunningMatchStore {
 public:
  static constexpr const char* storekey = "runningmatch";
  static constexpr const char* credentialgametoken = "runningmatch_gametoken";
  static constexpr const char* credentialregtoken = "runningmatch_regtoken";

  // Writes the record and its secrets. False when the store or the credentials failed.
  static bool Save(const StoredRunningMatch& record);
  // The stored record, or nothing. A record that is no usable one (an identifier that is not a
  // number, a seat outside the seats a match has, a missing token) is erased and logged.
  static std::optional<StoredRunningMatch> Load();
  // Erases the record and its secrets; nothing happens when none is stored.
  static void Clear();
  // Why `record` cannot be used, or "" when it can.
  static std::string Problem(const StoredRunningMatch& record);
};

// What the server's answer to a poll of the stored table means for the offer to return.
enum class RejoinVerdict {
  Offer,   // the match runs with this identity in its seat: offer to return
  Forget,  // the table is gone, the seat is out or not ours, or the match is over: erase quietly
  Later,   // no answer (no connection, a server fault): keep the record and ask another time
};

struct RejoinAnswer {
  RejoinVerdict verdict = RejoinVerdict::Later;
  int seat = -1;         // with Offer: the seat the server's table gives this identity
  Ref<GameState> table;  // with Offer: the table as the server sent it
  std::string reason;    // why, for the log
};

// Reads the server's answer to the table poll of `record`, sent as `netindex` (the identity now
// signed in). The seat is the one the server's table gives this identity, whatever the record
// says.
RejoinAnswer DecideRejoin(const StoredRunningMatch& record, const std::string& netindex,
                          const platform::HttpResponse& reply);

}  // namespace nf
