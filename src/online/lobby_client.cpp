// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/lobby_client.h"

#include "core/core_config_controller.h"
#include "core/core_controller.h"

namespace nf {

// Posts the lobby's three requests and steers the polling around them. Making and joining a game
// both reset the sender counters, switch the list poll off and stop the running exchanges before
// they post. A reply that gives a game stores its id in the session and switches the table poll
// on; without a reply the list poll comes back. The list request itself just raises the lobby
// event, and a poll that brings nothing raises none.
void LobbyClient::TikList() {
  auto& pump = s_.pump;
  const auto& login = *s_.Local().netdatalogin;
  auto form = pump.Form();
  form.emplace_back("gamename", pump.gamename);
  form.emplace_back("regtoken", login.regtoken);
  form.emplace_back("netindex", login.netindex);
  form.emplace_back("lang", std::to_string(CoreConfigController::SystemLanguageForTypeGame()));
  form.emplace_back("indexfield",
                    std::to_string(s_.coreConfigController.configSystem.indexfieldselectonline));
  form.emplace_back("ver", pump.netversion);
  pump.StartNetActionRequestData<NetGameLobby>(
      pump.host + NetScripts::urlgamelist, std::move(form),
      [](std::optional<NetGameLobby> lobby) {
        if (lobby) NetEvents::Lobby.Raise(*lobby);
      },
      NetEvents::ToMessages(), true, false);
}

void LobbyClient::ButtonGameMake() {
  auto& pump = s_.pump;
  // A new match: the friend, like and complaint of the player menu may be used again.
  s_.senderCounter.DropOnlineSenderCounter();
  // The list poll goes off before StopAll, so that no new poll is started behind the stop.
  pump.polls().SetList(false);
  pump.StopAll();
  auto& state = *s_.coreController.gameState;
  state.gameSettings->version = NetNumber(pump.netversion);
  auto form = pump.Form();
  form.emplace_back("gamename", pump.gamename);
  // The maker's seat proves itself with his own game token.
  form.emplace_back("data", NetSession::MatchForForm(state, s_.Local().dataplayer->playerindex));
  platform::Log("try make online game...");
  pump.StartNetActionRequestData<DataConnect>(
      pump.host + NetScripts::urlgamemake, std::move(form),
      [this, alive = s_.Guard()](std::optional<DataConnect> reply) {
        // The session may be gone when the reply comes, so the guard is tested before this is
        // touched.
        if (!alive) return;
        if (!reply) {
          s_.pump.polls().SetList(true);
          return;
        }
        // Set before the table poll is switched on, because that poll posts game_id.
        s_.game_id = reply->dataconnect;
        platform::Log("игра создана, id: ", s_.game_id);
        s_.pump.polls().SetTable(true);
      },
      NetEvents::Ignore(), true, false);
}

void LobbyClient::ButtonGameJoin(const std::string& join_id) {
  auto& pump = s_.pump;
  s_.senderCounter.DropOnlineSenderCounter();
  pump.polls().SetList(false);
  pump.StopAll();
  const auto& state = *s_.coreController.gameState;
  const int seat = s_.Local().dataplayer->playerindex;
  auto form = pump.Form();
  form.emplace_back("data", NetSession::PlayerForForm(s_.Local()));
  form.emplace_back("gamename", pump.gamename);
  // A seat outside dataField sends an empty anydata instead of reading past the list; seat -1, for
  // example, gives "".
  const bool hasSea = seat >= 0 && seat < static_cast<int>(state.dataField.size());
  form.emplace_back("anydata", hasSea ? platform::json::ToText(*state.dataField[seat]) : "");
  form.emplace_back("game_id", join_id);
  pump.StartNetActionRequestData<DataConnect>(
      pump.host + NetScripts::urlgamejoin, std::move(form),
      [this, alive = s_.Guard(), join_id](std::optional<DataConnect> reply) {
        if (!alive) return;
        if (!reply) {
          s_.pump.polls().SetList(true);
        } else if (reply->dataconnect == "700") {
          s_.game_id = join_id;
          // The server decides the seat, so its index replaces the one sent with the request.
          s_.Local().dataplayer->playerindex = reply->index;
          s_.pump.polls().SetTable(true);
        } else if (reply->dataconnect == "701") {
          NetEvents::Message.Raise("701");
          s_.pump.polls().SetList(true);
        }
      },
      NetEvents::Ignore(), true, false);
}

}  // namespace nf
