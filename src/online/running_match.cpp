// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/running_match.h"

#include <algorithm>

#include "core/enums.h"
#include "core/game_settings.h"
#include "online/kept_guest.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/stored_record.h"
#include "rules/ships_controller.h"

namespace nf {
namespace {

// Keeps the match in the record store and its two tokens in the credential storage, and judges
// from a server reply whether the player may return to it. Saving, loading and clearing work on
// the same three keys, and a loaded record that Problem finds a reason against is cleared at once.
// DecideRejoin then compares the record with the reply to a table poll, and the first check that
// fails settles the verdict.
bool PutSecret(const char* key, const std::string& value) {
  auto& credentials = platform::Services::Credentials();
  // An empty token erases its key, so the token of an earlier match cannot be read back with the
  // new record.
  return value.empty() ? credentials.Erase(key) : credentials.Set(key, value);
}

RejoinAnswer Answer(RejoinVerdict verdict, std::string reason) {
  RejoinAnswer a;
  a.verdict = verdict;
  a.reason = std::move(reason);
  return a;
}

}  // namespace

bool RunningMatchStore::Save(const StoredRunningMatch& record) {
  // Both secrets are put even when the first fails.
  const bool gametoken = PutSecret(credentialgametoken, record.gametoken);
  const bool regtoken = PutSecret(credentialregtoken, record.regtoken);
  // SaveRecord stands first in the chain, so the match is written even when a token failed; false
  // can therefore mean that only part was stored.
  return platform::SaveRecord(storekey, record.match) && gametoken && regtoken;
}

std::optional<StoredRunningMatch> RunningMatchStore::Load() {
  if (!platform::Services::Store().HasKey(storekey)) return std::nullopt;
  StoredRunningMatch record;
  // A record that cannot be read leaves the defaults in place, and their seat of -1 alone is
  // enough for Problem to reject it below.
  if (auto match = platform::LoadRecord<RunningMatch>(storekey)) record.match = std::move(*match);
  auto& credentials = platform::Services::Credentials();
  record.gametoken = credentials.Get(credentialgametoken).value_or("");
  record.regtoken = credentials.Get(credentialregtoken).value_or("");
  if (const std::string problem = Problem(record); !problem.empty()) {
    platform::Log("stored online match dropped: ", problem);
    Clear();
    return std::nullopt;
  }
  return record;
}

void RunningMatchStore::Clear() {
  auto& store = platform::Services::Store();
  auto& credentials = platform::Services::Credentials();
  // The tokens are erased whether or not a match is stored, so tokens left without a record go
  // too.
  const bool stored = store.HasKey(storekey);
  credentials.Erase(credentialgametoken);
  credentials.Erase(credentialregtoken);
  if (stored) platform::EraseRecord(storekey);
}

std::string RunningMatchStore::Problem(const StoredRunningMatch& record) {
  const auto& m = record.match;
  if (!NetIdentifierUsable(m.game_id)) return "the table is no number";
  if (m.seat < 0 || m.seat >= ConfigTables::limitplayers) return "the seat is out of range";
  if (!NetIdentifierUsable(m.netindex)) return "the player is no number";
  if (!NetTokenUsable(record.gametoken)) return "no usable seat token";
  if (!NetTokenUsable(record.regtoken)) return "no usable registration token";
  return "";
}

RejoinAnswer DecideRejoin(const StoredRunningMatch& record, const std::string& netindex,
                          const platform::HttpResponse& reply) {
  // Tested before the reply, so a change of identity forgets the record even when the server gave
  // no answer.
  if (netindex != record.match.netindex)
    return Answer(RejoinVerdict::Forget, "another player is signed in");
  // These bodies count before Failed() is asked: a failed reply carrying one of them means Forget,
  // not Later.
  if (reply.body == "1001" || reply.body == "1002")
    return Answer(RejoinVerdict::Forget, "the table is gone");
  if (reply.Failed()) {
    // Refused (not seated, not proven): the seat is not ours. No answer or a fault of the
    // server: nothing is decided yet.
    if (reply.status >= 400 && reply.status < 500)
      return Answer(RejoinVerdict::Forget, "the server refuses the seat");
    // A failed reply with status 503 ends here and keeps the record, while one with 404 has
    // already been forgotten above.
    return Answer(RejoinVerdict::Later, "no answer");
  }
  auto table = platform::json::FromText<GameState>(reply.body);
  if (!table) return Answer(RejoinVerdict::Forget, "the answer is no table");
  // The steps below follow gameTurn, players and the seats without null tests of their own, so the
  // table has to pass here first.
  if (const auto problem = GameStateProblem(*table, {.hiddenFleets = true}); !problem.empty())
    return Answer(RejoinVerdict::Forget, "the table cannot be played: " + problem);
  // The turn's netindex is compared with the table's identifier here, not with a player's.
  if (table->gameTurn->netindex != record.match.game_id)
    return Answer(RejoinVerdict::Forget, "the answer is another table");
  const auto& turn = *table->gameTurn;
  if (turn.gameFinishStatus.finishgame != 0)
    return Answer(RejoinVerdict::Forget, "the match is over");
  if (turn.gameturnindex < 1) return Answer(RejoinVerdict::Forget, "the match has not begun");

  const auto& seats = table->players->playerslist;
  int seat = -1;
  // The search runs to the end, so the last match counts: an identity found in seats 0 and 2 gets
  // seat 2.
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i]->netdatalogin->netindex == netindex) seat = static_cast<int>(i);
  if (seat < 0) return Answer(RejoinVerdict::Forget, "no seat of this player");
  const auto& player = *seats[static_cast<std::size_t>(seat)];
  // The server's leave rule: a seat silent too long is gone for good.
  if (player.netdatalogin->status != PlayerNetStatus::ingame)
    return Answer(RejoinVerdict::Forget, "the seat has gone");
  if (player.datagamescore->resultat == ScoreResultat::outgame)
    return Answer(RejoinVerdict::Forget, "the seat's fleet is sunk");
  // Seats and fields are separate lists, so the index is checked against dataField before it is
  // used there.
  if (static_cast<std::size_t>(seat) >= table->dataField.size() ||
      table->dataField[static_cast<std::size_t>(seat)]->shipslist.size() !=
          ShipsController::fleet.size())
    return Answer(RejoinVerdict::Forget, "the seat's own fleet is not whole");

  RejoinAnswer offer = Answer(RejoinVerdict::Offer, "the match runs");
  offer.seat = seat;
  // The table is moved from here, so any further check of it belongs above this line.
  offer.table = New<GameState>(std::move(*table));
  return offer;
}

}  // namespace nf
