// SPDX-License-Identifier: GPL-3.0-or-later
// The badge of one player under its sea view: the avatar with its marks, the name and naval rank,
// the player's colour, the game score and the summary of the ships still afloat.
//
// Node tree made by MakePlayerGUI (hung at the bottom of the sea view's region):
//   PlayerGUI                     PlayerGUI, AnimeFaderGUI (the badges appear one after another)
//     bgname                      the badge card; grey while the player is gone
//     signcolor                   the pennant in the player's colour
//     PlayerIcon                  PlayerIconGUI (see player_icon_gui.h)
//     longName                    the player's name (LongName: cut short, widened by a tap)
//     longRank                    the naval rank
//     score                       the game score (SmoothDigit)
//     GUIViewShipsPlayer          the fleet summary
#pragma once

#include "core/player.h"
#include "core/ref.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class PlayerIconGUI;
class GUIViewShipsPlayer;
class SmoothDigit;

class PlayerGUI : public engine::Component {
 public:
  int playerindex = 0;
  engine::Handle<PlayerIconGUI> PlayerIcon;
  engine::Handle<engine::Text> score;
  engine::Handle<SmoothDigit> scoreDigit;
  engine::Handle<engine::Text> longName, longRank;
  engine::Handle<class LongName> longNameFrame;  // the name's tap-to-widen
  engine::Handle<engine::Image> bgname;
  engine::Handle<engine::Image> signcolor;
  Ref<Player> player;  // the record last shown
  engine::Handle<GUIViewShipsPlayer> gUIViewShipsPlayer;

  // The Player at playerindex in the current match, or none.
  Ref<Player> GetDataPlayer() const;
  // Name, rank, marks, the colours of the connection state and the player's colour.
  void FreshIcons();
  // Counts the score label to the player's score (negative scores read 0).
  void FreshScore();
  // The fleet summary of the player's sea.
  void FreshShips();
  void SetSmoothScore(int n);
};

// The rank name of a player: the rank of the last long-term entry, rank 0 ("Seaman 2nd") without
// any entry.
std::string RankNameOf(const Player& player);

PlayerGUI& MakePlayerGUI(engine::Node& parent);

}  // namespace nf
