// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/score_client.h"

#include <algorithm>

#include "core/core_config_controller.h"
#include "core/core_controller.h"

namespace nf {

// Builds the score requests from the pump's common form and the scorename. The two reading calls
// have the reply body parsed, ask for no resending and hand the result codes to
// NetEvents::Ignore(). Sending a match's figures goes through SendFinal instead, which keeps its
// own retries outside the routines.
void ScoreClient::ButtonGetData(RequestPump::Reply<Player> response) {
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("scorename", pump.scorename);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("data", NetSession::PlayerForForm(s_.Local()));
  pump.StartNetActionRequestData<Player>(pump.host + NetScripts::urldatagetscore, std::move(form),
                                         std::move(response), NetEvents::Ignore(), true, false);
}

void ScoreClient::SendScore(std::function<void()> answered) {
  // The field size comes from the live game state, so this has to run while that state still holds
  // the match being reported.
  SendScore(s_.Local(), s_.coreController.gameState->gameSettings->FieldSize(),
            std::move(answered));
}

void ScoreClient::SendScore(const Player& player, int fieldsize, std::function<void()> answered) {
  // On this return, and on the one for a missing entry, nothing is sent and `answered` is not
  // called, so a caller cannot count on it to go on.
  if (player.netparameters->activation != 2) return;
  const auto& list = player.datatopscore->datalist;
  // With entries for sizes 8 and 10 and a fieldsize of 10, only the second is sent, not the whole
  // list.
  const auto entry = std::find_if(list.begin(), list.end(),
                                  [fieldsize](const auto& d) { return d.field == fieldsize; });
  if (entry == list.end()) return;
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("scorename", pump.scorename);
  form.emplace_back("netindex", player.netdatalogin->netindex);
  form.emplace_back("data", platform::json::ToText(*entry));
  form.emplace_back("gametoken", player.netdatalogin->gametoken);
  // The figures of an ended match: the polls stop and a sign-in follows, so they are sent with a
  // retry of their own.
  pump.SendFinal(pump.host + NetScripts::urldatasendscore, std::move(form), std::move(answered));
}

void ScoreClient::GetOnlineScore(RequestPump::Reply<BestPlayers> response, int fieldsize) {
  auto& pump = s_.pump;
  auto form = pump.Form();
  form.emplace_back("scorename", pump.scorename);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("field", std::to_string(fieldsize));
  pump.StartNetActionRequestData<BestPlayers>(pump.host + NetScripts::urldatagetopscore,
                                              std::move(form), std::move(response),
                                              NetEvents::Ignore(), true, false);
}

}  // namespace nf
