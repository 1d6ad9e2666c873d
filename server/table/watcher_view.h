// SPDX-License-Identifier: GPL-3.0-or-later
// What a player who is not seated at a table may see of it, and whether he may see it at all.
#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"

namespace nfserver::table {

// The table as a spectator sees it, at every moment of the match and after its end: the seats,
// names and scores, the history and the sunk ships; no ship still afloat on any sea (not even a
// damaged one, whose shape would tell its size), no token, no chat line and no friend lists.
nf::GameState SpectatorView(const nf::GameState& table);

// Whether `watcher` may watch a table made with `settings` by an account whose friends are
// `creator_friends` and that plays friends only when `creator_only_friends`: only when its maker
// allowed watching, and a friends-only table only by the maker's friends.
bool MayWatch(const nf::GameSettings& settings, bool creator_only_friends,
              const std::vector<int>& creator_friends, int watcher);

}  // namespace nfserver::table
