// SPDX-License-Identifier: GPL-3.0-or-later
// Long-term figures per score table and field size, and the table of the best players.
#include <nlohmann/json.hpp>

#include "core/player.h"
#include "platform/json_form.h"
#include "server/api/service_impl.h"
#include "server/table/table_rules.h"

namespace nfserver {
namespace {

constexpr int kTopPlayers = 100;

std::vector<nf::DataTopScore::Data> Entries(const std::vector<std::string>& texts) {
  std::vector<nf::DataTopScore::Data> out;
  for (const auto& t : texts)
    if (auto d = platform::json::FromText<nf::DataTopScore::Data>(t)) out.push_back(*d);
  return out;
}

}  // namespace

Response Service::Impl::GetScore(const Form& form) {
  auto posted = platform::json::FromText<nf::Player>(form.Text("data"));
  if (!posted) return BadRequest("data is not a player");
  const auto& login = *(*posted).netdatalogin;
  auto account = ByGametoken(login.netindex, login.gametoken);
  if (!account) return Forbidden();
  // A guest's name is the one its device chose, until the cabinet changes it. A device that
  // offers nothing a name keeps (symbols or another script only) gets one made of the player's
  // number: nobody plays under an empty name.
  if (account->playername.empty()) {
    account->playername = CleanName((*posted).dataplayer->playername);
    if (account->playername.empty())
      account->playername = "Player" + std::to_string(account->netindex);
    store.UpdateAccount(account->netindex, [&](store::Account& a) {
      if (!a.playername.empty()) return false;
      a.playername = account->playername;
      return true;
    });
  }
  nf::Player reply;
  reply.dataplayer->playername = account->playername;
  reply.dataplayer->playertype = nf::PlayerType::Online;
  reply.netdatalogin->netindex = std::to_string(account->netindex);
  reply.netparameters->turnir = account->turnir;
  reply.netparameters->verify = account->verify;
  reply.netparameters->activation = account->activation;
  reply.netparameters->friendslistindex = IntList(account->friends);
  reply.netparameters->likerslistindex = IntList(account->likers);
  reply.datatopscore->datalist = Entries(store.ScoresOf(account->netindex, form.Text("scorename")));
  return Response::Json(platform::json::ToText(reply));
}

Response Service::Impl::SendScore(const Form& form) {
  const auto account = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!account) return Forbidden();
  const auto data = platform::json::FromText<nf::DataTopScore::Data>(form.Text("data"));
  if (!data) return BadRequest("data is not a score entry");
  // Guests keep their results on their device.
  if (account->activation != 2) return DataConnectReply("", "guest", 0);
  if (data->field <= 0 || data->field > 100 || data->exp < 0 || data->win < 0 || data->lose < 0 ||
      data->draw < 0)
    return BadRequest("figures out of range");
  auto entry = *data;
  // A word, not a name: it may be of marks only.
  entry.bestword = nf::OnlineNameCharacters(entry.bestword, 40);
  store.PutScore(account->netindex, form.Text("scorename"), entry.field, entry.exp,
                 platform::json::ToText(entry));
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::TopScores(const Form& form) {
  const int field = ParseInt(form.Text("field")).value_or(10);
  nlohmann::ordered_json reply;
  reply["title"] = form.Text("scorename");
  reply["players"] = nlohmann::ordered_json::array();
  for (const auto& row : store.TopScores(form.Text("scorename"), field, kTopPlayers)) {
    const auto data = platform::json::FromText<nf::DataTopScore::Data>(row.data);
    if (!data) continue;
    nf::Player p;
    p.dataplayer->playername = row.playername;
    p.dataplayer->playertype = nf::PlayerType::Online;
    p.netdatalogin->netindex = std::to_string(row.netindex);
    p.netparameters->activation = 2;
    p.netparameters->likerslistindex = IntList(row.likers);
    p.datatopscore->datalist = {*data};
    reply["players"].push_back(platform::json::Write(p));
  }
  return Response::Json(reply.dump());
}

}  // namespace nfserver
