// SPDX-License-Identifier: GPL-3.0-or-later
// Spectators: the running tables a player may watch, and one such table as a spectator sees it.
// A spectator proves who he is with his sign-in token like any player, but holds no seat: he
// never sees a ship afloat or a token, and only tables whose maker allowed watching.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/json_form.h"
#include "server/api/service_impl.h"
#include "server/table/watcher_view.h"

namespace nfserver {
namespace {

using OJson = nlohmann::ordered_json;

constexpr int kListedTables = 100;
// The list of watchable tables is gathered at most this often by one process.
constexpr std::int64_t kListMs = 2000;
// A stand-in for the turn clock, cut out of a cached view and replaced per poll.
constexpr int kClockMark = -827364519;

}  // namespace

bool Service::Impl::WatchWithinRate(const std::string& client) {
  const int limit = settings.watch_per_minute;
  if (limit <= 0) return true;
  const std::int64_t minute = Now() / 60000;
  std::lock_guard lock(watch_mutex);
  if (watch_counts.size() > 4096) watch_counts.clear();
  auto& [since, count] = watch_counts[client];
  if (since != minute) {
    since = minute;
    count = 0;
  }
  return ++count <= limit;
}

bool Service::Impl::Watchable(const store::Game& game, const nf::GameSettings& settings_of_table,
                              std::int64_t watcher) {
  if (!settings_of_table.allowwatch) return false;
  const auto creator_id = ParseId(game.creator);
  const auto creator = creator_id ? store.AccountByNetindex(*creator_id) : std::nullopt;
  const bool creator_only = creator && creator->onlyfriends;
  const std::vector<int> friends = creator && (settings_of_table.onlyfriends || creator_only)
                                       ? IntList(creator->friends)
                                       : std::vector<int>{};
  return table::MayWatch(settings_of_table, creator_only, friends, static_cast<int>(watcher));
}

Response Service::Impl::GameWatch(const Form& form, const std::string& client) {
  if (!WatchWithinRate(client)) return TooMany();
  const auto watcher = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!watcher) return Forbidden();
  const auto id = ParseId(form.Text("game_id"));
  if (!id) return Code("1001");
  auto game = store.GameById(*id, false);
  if (!game) return Code("1001");
  if (game->phase == store::kClosed) return Code("1002");

  const std::string key = std::to_string(*id);
  std::shared_ptr<const WatchText> text;
  {
    std::lock_guard lock(watch_mutex);
    const auto it = watched.find(key);
    if (it != watched.end() && it->second->rev == game->rev) text = it->second;
  }
  if (!text) {
    // The table parsed once per revision, shared with the players' polls and turns: read with
    // its state only when this process does not hold its revision.
    auto stored = ParsedAt(*game);
    if (!stored) {
      game = store.GameById(*id);
      if (!game) return Code("1001");
      stored = ParsedAt(*game);
    }
    if (!stored) return Response::Text("table damaged", 500);
    auto view = table::SpectatorView(*stored);
    view.gameTurn->timestreamsecond = kClockMark;
    const std::string all = platform::json::ToText(view);
    const std::string mark = "\"timestreamsecond\":" + std::to_string(kClockMark);
    const auto at = all.find(mark);
    if (at == std::string::npos) return Response::Text("table damaged", 500);
    auto made = std::make_shared<WatchText>();
    made->rev = game->rev;
    made->settings = *stored->gameSettings;
    made->head = all.substr(0, at + mark.size() - std::to_string(kClockMark).size());
    made->tail = all.substr(at + mark.size());
    text = made;
    std::lock_guard lock(watch_mutex);
    if (watched.size() > 4096) watched.clear();
    watched[key] = text;
  }
  // Asked on every poll: a maker's friend list may change while the table does not.
  if (!Watchable(*game, text->settings, watcher->netindex)) return Forbidden();
  const std::int64_t seconds = std::max<std::int64_t>(0, (Now() - game->turn_started) / 1000);
  return Response::Json(text->head + std::to_string(seconds) + text->tail);
}

Response Service::Impl::GameWatchList(const Form& form, const std::string& client) {
  if (!WatchWithinRate(client)) return TooMany();
  const auto watcher = ByGametoken(form.Text("netindex"), form.Text("gametoken"));
  if (!watcher) return Forbidden();
  const std::string gamename = form.Text("gamename");
  const std::int64_t now = Now();

  std::shared_ptr<const WatchList> list;
  {
    std::lock_guard lock(watch_mutex);
    const auto it = watch_lists.find(gamename);
    if (it != watch_lists.end() && now - it->second->made < kListMs) list = it->second;
  }
  if (!list) {
    auto made = std::make_shared<WatchList>();
    made->made = now;
    for (const auto& game : store.GamesInPhase(store::kRunning, gamename, kListedTables)) {
      const auto stored = ParsedAt(game);
      if (!stored || !stored->gameSettings->allowwatch) continue;
      // A table left by all but one player is over for its players before anybody records it.
      int present = 0;
      for (const auto& seat : stored->players->playerslist)
        present += seat->netdatalogin->status == nf::PlayerNetStatus::ingame;
      if (present < 2) continue;
      WatchList::Entry entry;
      entry.game = game;
      entry.game.state.clear();
      entry.settings = *stored->gameSettings;
      entry.shown["game_id"] = std::to_string(game.id);
      entry.shown["names"] = OJson::array();
      entry.shown["scores"] = OJson::array();
      for (const auto& seat : stored->players->playerslist) {
        entry.shown["names"].push_back(seat->dataplayer->playername);
        entry.shown["scores"].push_back(seat->datagamescore->score);
      }
      entry.shown["shots"] = stored->historylist.size();
      entry.shown["gameSettings"] = platform::json::Write(*stored->gameSettings);
      made->entries.push_back(std::move(entry));
    }
    list = made;
    std::lock_guard lock(watch_mutex);
    if (watch_lists.size() > 64) watch_lists.clear();
    watch_lists[gamename] = list;
  }

  OJson reply;
  reply["watchlist"] = OJson::array();
  for (const auto& entry : list->entries)
    if (Watchable(entry.game, entry.settings, watcher->netindex))
      reply["watchlist"].push_back(entry.shown);
  return Response::Json(reply.dump());
}

}  // namespace nfserver
