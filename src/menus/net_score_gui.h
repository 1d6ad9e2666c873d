// SPDX-License-Identifier: GPL-3.0-or-later
// NetScoreGUI: the content of the statistics panel: one player's result and name, the figures of
// the current match (score, hits, shots, accuracy, ships sunk, ships found), and the long-term
// figures of a field size (experience, rank with its star bar and the next step, wins, Elo). The
// blocks are stacked from the top; a hidden block leaves no gap.
//
// Node tree made by MakeNetScoreGUI:
//   NetScoreGUI                       Container: the blocks, its height fitted to them
//     block_player                    playername, status, rank, rating, experience
//     block_match                     curscore, hitcount, strikecount, accuracy, shipdestroy,
//                                     discovered (shown only during a match)
//     block_total                     wld, elo
//     block_record                    RecordChart: the player's kept matches (shown only for the
//                                     player of this device)
//   Each figure is a row `name` with a caption and its value label `name`/value.
#pragma once

#include <vector>

#include "core/player.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class RecordChart;
struct RecordPoint;
class ratingstarcontroller;

class NetScoreGUI : public engine::Component {
 public:
  engine::Handle<engine::Text> status, curscore, playername, experience, wld, discovered, rank, elo,
      accuracy, shipdestroy, strikecount, hitcount;
  engine::Handle<ratingstarcontroller> rating;
  engine::Handle<engine::Node> Container;
  engine::Handle<RecordChart> recordChart;
  engine::Handle<engine::Node> recordBlock;
  std::vector<engine::Handle<engine::Node>> elementlist;  // block 1: the current match

  void SetScore(const Player& player, int field, bool ingame);
  // The record of the kept matches under the other blocks, or no such block (`show` false).
  void SetRecord(bool show, const std::vector<RecordPoint>& points);
  // Stacks the shown blocks 10 apart from the top and fits the container to them.
  void ReDraw();
};

NetScoreGUI& MakeNetScoreGUI(engine::Node& parent);

}  // namespace nf
