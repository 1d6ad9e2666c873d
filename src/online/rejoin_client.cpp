// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/rejoin_client.h"

#include "core/core_controller.h"
#include "online/match_client.h"
#include "platform/log.h"
#include "platform/services.h"

namespace nf {

// Safe to call repeatedly for one game: the record is written again only when game_id differs from
// the remembered one or the stored key is gone.
void RejoinClient::Remember() {
  // Leaving a game erases the record without passing here: the store says whether it is kept.
  if (s_.game_id == "-1" || (remembered_ == s_.game_id &&
                             platform::Services::Store().HasKey(RunningMatchStore::storekey)))
    return;
  const auto& local = s_.Local();
  StoredRunningMatch record;
  record.match.game_id = s_.game_id;
  record.match.seat = local.dataplayer->playerindex;
  record.match.netindex = local.netdatalogin->netindex;
  record.match.activation = local.netparameters->activation;
  // After a return the seat's token may differ from the sign-in's, so the seat's is stored and a
  // second return still works.
  record.gametoken = s_.SeatToken();
  record.regtoken = local.netdatalogin->regtoken;
  // A refused record leaves remembered_ untouched, so the next call tries again.
  if (const std::string problem = RunningMatchStore::Problem(record); !problem.empty()) {
    platform::Log("online match not kept for a return: ", problem);
    return;
  }
  // Set even if the save fails: without the key in the store, the check above still lets the next
  // call through.
  remembered_ = s_.game_id;
  if (!RunningMatchStore::Save(record)) platform::Log("online match not kept for a return");
}

void RejoinClient::Forget() {
  remembered_.clear();
  RunningMatchStore::Clear();
}

void RejoinClient::Check(std::function<void(const RejoinAnswer&)> offer) {
  const auto record = RunningMatchStore::Load();
  if (!record) return;
  const auto& login = *s_.Local().netdatalogin;
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("game_id", record->match.game_id);
  form.emplace_back("turnscount", "0");
  form.emplace_back("regtoken", login.regtoken);
  form.emplace_back("netindex", login.netindex);
  // Copied because the sign-in may change before the reply; the verdict must be about the identity
  // that was sent.
  const std::string netindex = login.netindex;
  // Exchange hands over failed replies too, so DecideRejoin can tell no answer from a refusal.
  pump.Exchange(pump.host + NetScripts::urlgametable, std::move(form),
                [this, alive = s_.Guard(), record = *record, netindex,
                 offer = std::move(offer)](const platform::HttpResponse& reply) {
                  if (!alive) return;
                  // A record written or erased meanwhile is no longer the one asked about.
                  const auto now = RunningMatchStore::Load();
                  // If game 12 was asked about and game 15 is stored by now, the reply must
                  // neither erase nor offer 15.
                  if (!now || now->match.game_id != record.match.game_id) return;
                  const RejoinAnswer answer = DecideRejoin(record, netindex, reply);
                  platform::Log("stored online match ", record.match.game_id, ": ", answer.reason);
                  // A verdict other than Forget or Offer leaves the record in the store and calls
                  // nothing.
                  if (answer.verdict == RejoinVerdict::Forget) Forget();
                  if (answer.verdict == RejoinVerdict::Offer && offer) offer(answer);
                });
}

// The record is read again, since it may have been erased while the offer was open; without it or
// a table nothing changes.
void RejoinClient::Return(const RejoinAnswer& answer) {
  const auto record = RunningMatchStore::Load();
  if (!record || !answer.table) return;
  auto& local = s_.Local();
  s_.game_id = record->match.game_id;
  // A non-empty seattoken takes precedence in SeatToken over the token of the present sign-in.
  s_.seattoken = record->gametoken;
  local.dataplayer->playerindex = answer.seat;
  s_.senderCounter.DropOnlineSenderCounter();
  platform::Log("back in online game ", s_.game_id, " at seat ", answer.seat);
  s_.pump.polls().SetList(false);
  s_.pump.polls().SetTable(true);
}

void RejoinClient::Leave() {
  const auto record = RunningMatchStore::Load();
  if (!record) return;
  // The stored game is made current first, because the close acts on the session's game and seat
  // token.
  s_.game_id = record->match.game_id;
  s_.seattoken = record->gametoken;
  // Posts the close with the seat's token, forgets the match and signs in again.
  match_.ButtonCloseGame();
}

std::optional<StoredRunningMatch> RejoinClient::StoredGuest() {
  auto record = RunningMatchStore::Load();
  // A record with activation 2 is not handed out as a guest's identity.
  if (!record || record->match.activation == 2) return std::nullopt;
  return record;
}

std::string RejoinClient::StoredSeatToken() {
  const auto record = RunningMatchStore::Load();
  return record ? record->gametoken : std::string();
}

}  // namespace nf
