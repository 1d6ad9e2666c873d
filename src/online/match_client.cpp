// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/match_client.h"

#include "core/core_controller.h"
#include "online/account_client.h"
#include "online/running_match.h"

namespace nf {

void MatchClient::TikOntable() {
  auto& pump = s_.pump;
  const auto& login = *s_.Local().netdatalogin;
  auto form = pump.Form();
  form.emplace_back("game_id", s_.game_id);
  form.emplace_back("turnscount", std::to_string(s_.coreController.flagslocal.turnscount));
  form.emplace_back("regtoken", login.regtoken);
  form.emplace_back("netindex", login.netindex);
  pump.StartNetActionRequestData<GameState>(
      pump.host + NetScripts::urlgametable, std::move(form),
      [](std::optional<GameState> table) {
        if (table) NetEvents::OnTable.Raise(*table);
      },
      NetEvents::ToMessages(), true, false);
}

void MatchClient::Turn() {
  Turn(*s_.coreController.gameState);
}

void MatchClient::Turn(const GameState& posted) {
  auto& pump = s_.pump;
  auto form = pump.Form();
  // The table's id goes first, as in every request of a table, so that a load balancer sends the
  // turn where the table's polls go; the server takes the table from the posted match itself.
  form.emplace_back("game_id", s_.game_id);
  // The sender proves himself in turnnetdatalogin; the seats carry no tokens.
  form.emplace_back("data", NetSession::MatchForForm(posted, -1));
  NetDataLogin sender = *s_.Local().netdatalogin;
  sender.gametoken = s_.SeatToken();
  form.emplace_back("turnnetdatalogin", NetSession::LoginForForm(sender));
  pump.StartNetActionRequestData<TurnReply>(
      pump.host + NetScripts::urlgameturn, std::move(form),
      [](std::optional<TurnReply> reply) {
        // The resolved table comes with the answer; without one the next poll brings it.
        if (reply && reply->table && !reply->table->players->playerslist.empty())
          NetEvents::OnTable.Raise(*reply->table);
      },
      NetEvents::ToMessages(), true, true);
}

void MatchClient::ActionSendChat(const std::string& message, const std::string& tonetindex) {
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("message", message);
  form.emplace_back("tonetindex", tonetindex);
  form.emplace_back("fromindex", s_.Local().netdatalogin->netindex);
  form.emplace_back("game_id", s_.game_id);
  form.emplace_back("gametoken", s_.SeatToken());
  pump.WebRequestPostDataShot(pump.host + NetScripts::urlsendchat, std::move(form));
}

void MatchClient::ButtonCloseGame() {
  auto& pump = s_.pump;
  platform::Log("netindex ", s_.Local().netdatalogin->netindex);
  s_.StopTiks();
  auto form = pump.Form();
  form.emplace_back("netindex", s_.Local().netdatalogin->netindex);
  form.emplace_back("game_id", s_.game_id);
  form.emplace_back("gametoken", s_.SeatToken());
  // A game left is not returned to.
  RunningMatchStore::Clear();
  // Sent with a retry of its own, so the sign-in that follows (which stops every routine) cannot
  // take the close with it.
  pump.SendFinal(pump.host + NetScripts::urlgameclose, std::move(form));
  if (s_.Local().netparameters->activation == 2)
    accounts_.ActionTryEnter();
  else
    accounts_.ActionTryLoginFree();
}

}  // namespace nf
