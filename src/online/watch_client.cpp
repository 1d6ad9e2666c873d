// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/watch_client.h"

#include "core/core_controller.h"
#include "platform/log.h"

namespace nf {

// Asks for the tables a spectator may watch and polls one of them, both with the login fields
// added here. Each request goes through the pump's Exchange, which sends it once and counts no
// failure. A poll's reply is first sorted by Classify, and only one sorted as a table is parsed
// and checked by ReadWatched.
platform::FormFields WatchClient::Form() const {
  auto form = s_.pump.Form();
  const auto& login = *s_.Local().netdatalogin;
  form.emplace_back("gamename", s_.pump.gamename);
  form.emplace_back("netindex", login.netindex);
  form.emplace_back("gametoken", login.gametoken);
  return form;
}

void WatchClient::List(std::function<void(const std::vector<NetWatchTable>&)> done) {
  s_.pump.Exchange(s_.pump.host + NetScripts::urlgamewatchlist, Form(),
                   [alive = s_.Guard(), done = std::move(done)](const platform::HttpResponse& r) {
                     // The guard is tested before the reply is used. A failure makes no call here,
                     // whereas Poll reports it.
                     if (!alive || r.Failed() || r.status != 200) return;
                     const auto list = platform::json::FromText<NetWatchList>(r.body);
                     if (list && done) done(list->watchlist);
                   });
}

void WatchClient::Poll(const std::string& game_id,
                       std::function<void(WatchAnswer, std::optional<GameState>)> done) {
  auto form = Form();
  form.emplace_back("game_id", game_id);
  s_.pump.Exchange(s_.pump.host + NetScripts::urlgamewatch, std::move(form),
                   [alive = s_.Guard(), done = std::move(done)](const platform::HttpResponse& r) {
                     if (!alive || !done) return;
                     const WatchAnswer answer = Classify(r);
                     if (answer != WatchAnswer::table) return done(answer, std::nullopt);
                     auto table = ReadWatched(r.body);
                     // A body that does not pass becomes failed, so `done` gets WatchAnswer::table
                     // only together with a table.
                     if (!table) return done(WatchAnswer::failed, std::nullopt);
                     done(WatchAnswer::table, std::move(table));
                   });
}

WatchAnswer WatchClient::Classify(const platform::HttpResponse& reply) {
  // This must precede the general status test, which would turn a 403 into failed.
  if (reply.status == 403) return WatchAnswer::refused;
  if (reply.status != 200 || reply.Failed()) return WatchAnswer::failed;
  // Reached only with status 200: the body 1001 under a 404 is failed, not gone.
  if (reply.body == "1001" || reply.body == "1002") return WatchAnswer::gone;
  return WatchAnswer::table;
}

std::optional<GameState> WatchClient::ReadWatched(const std::string& body) {
  auto table = platform::json::FromText<GameState>(body);
  if (!table) return std::nullopt;
  if (const auto problem = GameStateProblem(*table, {.sunkOnly = true}); !problem.empty()) {
    platform::Log("watched table refused: ", problem);
    return std::nullopt;
  }
  return table;
}

}  // namespace nf
