// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/history_controller.h"

#include "core/core_controller.h"
#include "platform/random.h"
#include "rules/shot_resolution.h"

namespace nf {

// Keeps the shot history in the shared game state and answers questions from it. Entries are
// appended, so the back of the list is the newest, and the controller holds no copy of its own.
void HistoryController::Prepare() {
  coreController.gameState->historylist.clear();
}

void HistoryController::AddAnyHistory(const GameHistory& history) {
  coreController.gameState->historylist.push_back(history);
}

const GameHistory& HistoryController::GetLastHistory() const {
  // Asked on an empty history, answer an empty entry instead of reading past the list.
  static const GameHistory none;
  // The result refers into the list itself, so it must not be used after Prepare clears the list.
  const auto& history = coreController.gameState->historylist;
  return history.empty() ? none : history.back();
}

bool HistoryController::isLastHit() const {
  const auto& history = coreController.gameState->historylist;
  if (history.empty()) return false;
  // One entry may hold several cells, and a single hit among them is enough.
  for (const auto& cell : history.back().cellslist)
    if (cell.result == ShootType::hit) return true;
  return false;
}

std::vector<Cell> HistoryController::GetCellsListFromHistory(int fieldindex) const {
  return SeaKnowledge(*coreController.gameState, fieldindex);
}

std::vector<Cell> HistoryController::GetFreeCellsList(int fieldindex) const {
  return OpenCells(*coreController.gameState, fieldindex);
}

std::optional<Cell> HistoryController::GetFreeCell(int fieldindex) const {
  const auto open = GetFreeCellsList(fieldindex);
  if (open.empty()) return std::nullopt;
  // Range leaves out its upper bound: with three open cells it draws 0, 1 or 2.
  return open[platform::Random::Range(0, static_cast<int>(open.size()))];
}

}  // namespace nf
