// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/player.h"

#include <algorithm>

namespace nf {

// Swaps in new records instead of clearing fields, so a Ref taken earlier to a sub-record still
// sees the old figures.
void Player::Prepare() {
  dataplayer = New<DataPlayer>();
  datagamescore = New<DataGameScore>();
  datatopscore = New<DataTopScore>();
  netdatalogin = New<NetDataLogin>();
  netparameters = New<NetParameters>();
}

Ref<Player> Players::AddNew() {
  auto player = New<Player>();
  playerslist.push_back(player);
  return player;
}

void Players::RemoveAll() {
  playerslist.clear();
}

// Only the first match goes; a player listed twice stays once.
void Players::Remove(const Ref<Player>& player) {
  auto it = std::find(playerslist.begin(), playerslist.end(), player);
  if (it != playerslist.end()) playerslist.erase(it);
}

void Players::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(playerslist.size())) return;
  // Later entries move down one: removing 1 of three puts entry 2 at 1, its playerindex unchanged.
  playerslist.erase(playerslist.begin() + index);
}

}  // namespace nf
