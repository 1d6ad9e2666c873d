// SPDX-License-Identifier: GPL-3.0-or-later
// The shot history of the match, and what it tells about each sea.
#pragma once

#include <optional>
#include <vector>

#include "core/data_field.h"
#include "core/enums.h"
#include "core/game_history.h"

namespace nf {

class CoreController;

class HistoryController {
 public:
  using ShootType = nf::ShootType;
  using Cell = nf::Cell;

  explicit HistoryController(CoreController& core) : coreController(core) {}

  CoreController& coreController;

  void Prepare();
  void AddAnyHistory(const GameHistory& history);
  // The newest entry; on an empty history an empty entry (playerindex -1, no cells).
  const GameHistory& GetLastHistory() const;
  // True when a cell of the newest entry hit. A pass, or an empty history, never did.
  bool isLastHit() const;

  // The knowledge view of a sea: size x size cells, cell i at position i, each result what the
  // history says (a later entry wins), and the rings around destroyed ships shown as misses.
  std::vector<Cell> GetCellsListFromHistory(int fieldindex) const;
  // The open cells of the view, in increasing index order, each with result empty.
  std::vector<Cell> GetFreeCellsList(int fieldindex) const;
  // One open cell drawn uniformly, or none when no cell is open.
  std::optional<Cell> GetFreeCell(int fieldindex) const;
};

}  // namespace nf
