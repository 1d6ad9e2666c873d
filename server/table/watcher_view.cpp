// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/table/watcher_view.h"

#include <algorithm>

#include "platform/json_form.h"
#include "server/table/table_rules.h"

namespace nfserver::table {

nf::GameState SpectatorView(const nf::GameState& table) {
  nf::GameState view = platform::json::DeepCopy(table);
  // Unlike a seat's view, the end of the match shows a spectator no more: the fleets stay the
  // players' own.
  for (auto& sea : view.dataField)
    if (sea) std::erase_if(sea->shipslist, [](const nf::Ship& ship) { return ship.life != 0; });
  HideTokens(view);
  for (auto& seat : view.players->playerslist) {
    if (!seat) continue;
    seat->netparameters->friendslistindex.clear();
    seat->netparameters->likerslistindex.clear();
  }
  view.gameTurn->gameMessage = nf::GameMessage{};
  return view;
}

bool MayWatch(const nf::GameSettings& settings, bool creator_only_friends,
              const std::vector<int>& creator_friends, int watcher) {
  if (!settings.allowwatch) return false;
  if (!settings.onlyfriends && !creator_only_friends) return true;
  return std::find(creator_friends.begin(), creator_friends.end(), watcher) !=
         creator_friends.end();
}

}  // namespace nfserver::table
