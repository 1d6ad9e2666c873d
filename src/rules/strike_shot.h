// SPDX-License-Identifier: GPL-3.0-or-later
// Aiming and firing a strike, the rule side: which cells of the aimed sea a strike covers and the
// entry a fired strike makes; its resolution is the one shot function (rules/shot_resolution.h).
// The battle screen's targeting component holds one of these and draws what it says; the robot
// fires through the same AddShoots and Shoot.
//
// The grid handed to the aiming calls is what the screen shows of the aimed sea: size x size
// cells, cell i at position i, result -1 where nothing is known (the knowledge view of the
// history, HistoryController::GetCellsListFromHistory).
#pragma once

#include <vector>

#include "core/data_field.h"
#include "core/game_history.h"
#include "core/player.h"
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"

namespace nf {

class CoreController;

// The cell the aim last snapped to, or -1 for none.
struct OnStrikedAction {
  int id_snapcell_last = -1;
  NF_FIELDS(OnStrikedAction, id_snapcell_last);
};

class StrikeShot {
 public:
  explicit StrikeShot(CoreController& core) : coreController(core) {}

  CoreController& coreController;

  RegionSize strikesize;            // the region of the selected kind
  std::vector<Cell> preshootslist;  // what the strike would fire at now, each with result 1
  OnStrikedAction onStrikeAction;
  GameHistory strikeHistory;  // the shot being made (or the last one)

  // The fit test of a region aimed at (column, row), the lower-left cell of the region: it spans
  // columns column ... column + x - 1 and rows row - y + 1 ... row, all inside the sea. A region
  // that would stick out is refused, never clipped.
  static bool StrikeFits(const RegionSize& region, int column, int row, int size);

  // The open cells of `region` anchored at `cellindex`: the aimed row from left to right, then
  // each row above it; each with result 1. Known cells (result other than -1) are left out.
  static std::vector<Cell> RegionShoots(int cellindex, const RegionSize& region,
                                        const std::vector<Cell>& grid, int size);
  // Up to `countshoot` distinct cells drawn uniformly from `freecells`, each with result 1; all of
  // them when fewer are open.
  static std::vector<Cell> DrawRandomShoots(std::vector<Cell> freecells, int countshoot);

  // A sea is attackable by the player whose turn it is when it is not his own and its owner is
  // not out.
  bool IsAttackable(int fieldindex) const;

  // Fills preshootslist with the open cells of strikesize anchored at `cellindex`.
  void AddShoots(int cellindex, const std::vector<Cell>& grid);
  // The fit test on the cell under the aim, then AddShoots; a refused aim empties the preview.
  // True when the aim is accepted.
  bool PrepareShoot(int cellindex, const std::vector<Cell>& grid);

  // The answer of snapping the aim to the sea: id_snapcell is a cell index, or -1 outside the sea.
  enum class Snap { cleared, unchanged, accepted, refused };
  Snap SnapTarget(int id_snapcell, const std::vector<Cell>& grid);

  // Forgets the aim: the preview is empty and no cell is snapped.
  void ClearTarget();

  // Fires the preview of `kind` (or, for the random kind, cells drawn now) from the player whose
  // turn it is at sea `fieldindex`: strikeHistory becomes the entry of the shot, with the kind
  // in its enver. Nothing is resolved yet; the caller ends the shot with ResolveShot
  // (rules/shot_resolution.h), through ActionGUIButton::ActionSetTurn in the game.
  ShotReport Shoot(int fieldindex, const BaseStrike& kind);

  // The robot's shot: `logichistory` names the target sea and, as its first cell, the target
  // cell (Logic::LogicToken). The robot skips the fit test and fires `kind`, the selected one,
  // which is the 1x1 after DefaultStrike. A choice without a cell fires nothing.
  ShotReport RobotShoot(const GameHistory& logichistory, const BaseStrike& kind);

  // Resolves the cells of strikeHistory against the fleet of `target`, counting for `shooter`.
  // Answers the number of decks hit.
  static int CheckShoot(GameHistory& strikeHistory, DataField& target, DataGameScore& shooter);

 private:
  int Size() const;
};

}  // namespace nf
