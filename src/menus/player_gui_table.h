// SPDX-License-Identifier: GPL-3.0-or-later
// PlayerGUITable: one row of a score table: the avatar with its marks, the name, the rank, the
// experience, the wins, the match score, the place and the likes.
//
// Node tree made by MakePlayerGUITable (the row template; its height is the row pitch):
//   PlayerGUITable          bgimage (the row background)
//     place, PlayerIcon, nameplayer, bestword, score, gamescore, otherinfo, likes, rating
#pragma once

#include <string>

#include "core/player.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class PlayerIconGUI;
class ratingstarcontroller;

class PlayerGUITable : public engine::Component {
 public:
  engine::Handle<PlayerIconGUI> playerIconGUI;
  engine::Handle<engine::Text> nameplayer, score, gamescore, bestword, place, otherinfo, likes;
  engine::Handle<engine::Image> bgimage;
  engine::Handle<ratingstarcontroller> rating;  // not filled by the row

  // The row of `player` for field size `field`; with `ingame` the match score too.
  void UpdateScore(const Player& player, int field, bool ingame);
  void Clear();
  void ClearScore();
  void SetBGImageAlpha(float alpha);
  void SetBGColor(engine::Color color);
  // The number, or "" for 0.
  void SetPlace(int place);
  void SetPlace(const std::string& text);

  // The first long-term entry of `player` for `field`, or null.
  static const DataTopScore::Data* TopEntry(const Player& player, int field);
};

PlayerGUITable& MakePlayerGUITable(engine::Node& parent);

}  // namespace nf
