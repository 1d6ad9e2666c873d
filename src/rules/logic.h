// SPDX-License-Identifier: GPL-3.0-or-later
// The robot: which opponent's sea and which cell a robot seat fires at. The match settings
// name its level (indexlevelbot): 0, the stored default, is the standard robot described below;
// Easy, Hard and Admiral choose through rules/robot_levels.h.
//
// It finishes ships that are hit but still afloat, on any opponent's sea, lowest seat first,
// before it fires at random. A choice is made at once and fired after a delay by the caller, so
// every choice carries a token that must still be current when the shot is due.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/data_field.h"
#include "core/game_history.h"
#include "rules/robot_levels.h"

namespace nf {

class CoreController;

class Logic {
 public:
  // What a robot acts for; carried with the robot, no rule branches on it.
  struct ActionType {
    enum Value : int { TurnAI = 0, TurnHelp = 1, TurnTutorial = 2 };
  };

  // The choice handed to the battle screen: the target sea in logichistory.fieldindex and the
  // target cell as the one entry of logichistory.cellslist (playerindex stays -1). An empty
  // cellslist means no opponent's sea had an open cell: there is nothing to fire at.
  struct LogicToken {
    int token = 0;
    GameHistory logichistory;
  };

  explicit Logic(CoreController& core) : coreController(core) {}

  CoreController& coreController;
  // The token of the pending choice; 0 when none is pending.
  int LogicTokenMaster = 0;
  // The knowledge view of the sea being hunted, rebuilt for each choice.
  std::vector<Cell> cellslist;

  // Makes a choice and hands it, with a new token, to `response` at once.
  void RunLogicTurn(const std::function<void(const LogicToken&)>& response);
  // True while `token` is the pending choice's.
  bool IsPoolLogic(int token) const;
  // Invalidates every token issued.
  void StopLogic();

  // The choice of the robot whose turn it is, at the level the settings name (indexlevelbot).
  GameHistory Runs();
  // The choice of a robot of `level` (Easy, Hard or Admiral).
  GameHistory RunsLevel(int level);
  // What sea `fieldindex` shows its opponents.
  SeaView ViewOf(int fieldindex) const;
  // A seat to fire at at random: not the robot's own, not out; -1 when there is none.
  int RandomIfMyField() const;
  // The next cell to fire at to finish the ship holding `deckindex` on sea `fieldindex`.
  std::optional<Cell> GetNextCell(int deckindex, int fieldindex);
  // An open orthogonal neighbour of the cell, drawn uniformly, or none.
  std::optional<Cell> CheckIndexAroundCell(int cellindex) const;
  // Walks from the cell along the ship's line in direction `sign` over hits to the first open
  // cell; a miss ends the walk with none.
  std::optional<Cell> CheckIndexLineCell(int sign, int cellindex, int direct) const;

 private:
  int NewToken() const;
  int Size() const;
  int RobotSeat() const;
  bool IsOut(int seat) const;

  int sign_ = 1;
};

}  // namespace nf
