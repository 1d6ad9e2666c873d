#include "rules/history_controller.h"

#include "core/core_controller.h"
#include "platform/random.h"
#include "rules/sea_geometry.h"
#include "rules/ships_controller.h"

namespace nf {

void HistoryController::Prepare() {
  coreController.gameState->historylist.clear();
}

void HistoryController::AddAnyHistory(const GameHistory& history) {
  coreController.gameState->historylist.push_back(history);
}

const GameHistory& HistoryController::GetLastHistory() const {
  // Asked on an empty history, answer an empty entry instead of reading past the list.
  static const GameHistory none;
  const auto& history = coreController.gameState->historylist;
  return history.empty() ? none : history.back();
}

bool HistoryController::isLastHit() const {
  const auto& history = coreController.gameState->historylist;
  if (history.empty()) return false;
  for (const auto& cell : history.back().cellslist)
    if (cell.result == ShootType::hit) return true;
  return false;
}

std::vector<Cell> HistoryController::GetCellsListFromHistory(int fieldindex) const {
  const auto& state = *coreController.gameState;
  const int size = state.gameSettings->FieldSize();
  std::vector<Cell> view(size * size);
  for (int i = 0; i < size * size; ++i) view[i].index = i;

  for (const auto& entry : state.historylist) {
    if (entry.fieldindex != fieldindex) continue;
    for (const auto& cell : entry.cellslist)
      if (sea::InsideIndex(cell.index, size)) view[cell.index].result = cell.result;
  }

  // The ring around a destroyed ship is known to be empty although nobody fired there; it never
  // covers what the history already says.
  if (coreController.shipsController) {
    for (const auto& cell : coreController.shipsController->GetResultAroundShip(fieldindex))
      if (view[cell.index].result == ShootType::empty) view[cell.index].result = ShootType::miss;
  }
  return view;
}

std::vector<Cell> HistoryController::GetFreeCellsList(int fieldindex) const {
  std::vector<Cell> open;
  for (const auto& cell : GetCellsListFromHistory(fieldindex))
    if (cell.result == ShootType::empty) open.push_back(cell);
  return open;
}

std::optional<Cell> HistoryController::GetFreeCell(int fieldindex) const {
  const auto open = GetFreeCellsList(fieldindex);
  if (open.empty()) return std::nullopt;
  return open[platform::Random::Range(0, static_cast<int>(open.size()))];
}

}  // namespace nf
