// SPDX-License-Identifier: GPL-3.0-or-later
// GameGUITable: the card of one online game: the names of the players who have joined, the seats
// taken out of all, and the game's settings. The same card is a row of the online lobby and the
// waiting view of the ask dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"
#include "toolkit/icon_type_game_controller.h"

namespace nf {

class GameGUITable : public engine::Component {
 public:
  using Template = std::function<engine::Node&(engine::Node& parent)>;

  engine::Handle<engine::Component> menuController;  // the menu hub, set by the online screens
  std::string netgameindex;                          // the online game's identifier
  engine::Handle<engine::Node> AwaitinIndicator;     // shown while the card has no data
  Template playerIconGUI;                            // a player icon
  engine::Handle<engine::Image> bgimage;
  engine::Handle<IconTypeGameController> iconTypeGameController;
  engine::Handle<engine::Text> timer;
  engine::Handle<engine::Node> ConteinerIcon;
  engine::Handle<engine::Text> nameplayers;
  std::vector<engine::Handle<engine::Node>> playerIconslist;
  std::vector<std::string> indexeslist;

  void Clear();
  void SetPlayers(const GameState& netGame);
  void SetBGImageAlpha(float alpha);
};

// The card: background, names, settings icons and a spinner while it waits for data.
GameGUITable& MakeGameGUITable(engine::Node& parent);

}  // namespace nf
