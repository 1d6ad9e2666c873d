// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/strike_shot.h"

#include <memory>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/random.h"
#include "rules/history_controller.h"
#include "rules/score_controller.h"
#include "rules/sea_geometry.h"
#include "rules/shot_resolution.h"

namespace nf {

bool StrikeShot::StrikeFits(const RegionSize& region, int column, int row, int size) {
  // The aimed cell itself lies in the sea, so the row test is row < size: a row under the sea
  // would otherwise let the rest of the region through, clipped.
  return column >= 0 && column + region.x <= size && row < size && row - region.y + 1 >= 0;
}

std::vector<Cell> StrikeShot::RegionShoots(int cellindex, const RegionSize& region,
                                           const std::vector<Cell>& grid, int size) {
  std::vector<Cell> out;
  const int column = sea::Column(cellindex, size);
  for (int i = 0; i < region.y; ++i) {
    for (int j = 0; j < region.x; ++j) {
      // Past the right edge the index would run into the next row; the fit test keeps aimed
      // regions inside, this keeps an unchecked one (the robot's) from wrapping.
      if (cellindex >= 0 && column + j >= size) continue;
      const int index = cellindex + j - i * size;
      if (!sea::InsideIndex(index, size)) continue;
      if (index >= static_cast<int>(grid.size())) continue;
      if (grid[index].result != ShootType::empty) continue;
      out.push_back(Cell{index, ShootType::miss});
    }
  }
  return out;
}

std::vector<Cell> StrikeShot::DrawRandomShoots(std::vector<Cell> freecells, int countshoot) {
  std::vector<Cell> out;
  for (int n = 0; n < countshoot && !freecells.empty(); ++n) {
    const int pick = platform::Random::Range(0, static_cast<int>(freecells.size()));
    Cell cell = freecells[pick];
    freecells.erase(freecells.begin() + pick);
    cell.result = ShootType::miss;
    out.push_back(cell);
  }
  return out;
}

int StrikeShot::Size() const {
  return coreController.gameState->gameSettings->FieldSize();
}

bool StrikeShot::IsAttackable(int fieldindex) const {
  const auto& state = *coreController.gameState;
  const auto& players = state.players->playerslist;
  if (fieldindex < 0 || fieldindex >= static_cast<int>(players.size())) return false;
  if (fieldindex >= static_cast<int>(state.dataField.size())) return false;
  const int turn = state.gameTurn->playerturnindex;
  if (turn < 0 || turn >= static_cast<int>(players.size())) return false;
  if (fieldindex == players[turn]->dataplayer->playerindex) return false;
  return players[fieldindex]->datagamescore->resultat != ScoreResultat::outgame;
}

void StrikeShot::AddShoots(int cellindex, const std::vector<Cell>& grid) {
  preshootslist = RegionShoots(cellindex, strikesize, grid, Size());
}

bool StrikeShot::PrepareShoot(int cellindex, const std::vector<Cell>& grid) {
  const int size = Size();
  if (sea::InsideIndex(cellindex, size) &&
      StrikeFits(strikesize, sea::Column(cellindex, size), sea::Row(cellindex, size), size)) {
    AddShoots(cellindex, grid);
    return true;
  }
  preshootslist.clear();
  return false;
}

StrikeShot::Snap StrikeShot::SnapTarget(int id_snapcell, const std::vector<Cell>& grid) {
  if (id_snapcell < 0) {
    ClearTarget();
    return Snap::cleared;
  }
  // The preview is rebuilt only when the aim moves to another cell.
  if (id_snapcell == onStrikeAction.id_snapcell_last) return Snap::unchanged;
  onStrikeAction.id_snapcell_last = id_snapcell;
  return PrepareShoot(id_snapcell, grid) ? Snap::accepted : Snap::refused;
}

void StrikeShot::ClearTarget() {
  preshootslist.clear();
  onStrikeAction.id_snapcell_last = -1;
}

int StrikeShot::CheckShoot(GameHistory& history, DataField& target, DataGameScore& shooter) {
  int hits = 0;
  for (auto& cell : history.cellslist) {
    for (auto& ship : target.shipslist) {
      for (auto& deck : ship.decks) {
        if (deck.index != cell.index) continue;
        cell.result = ShootType::hit;
        // A deck hit before counts nothing again: a ship is found and sunk once.
        if (deck.result == ShootType::hit) continue;
        deck.result = ShootType::hit;
        if (ship.life == static_cast<int>(ship.decks.size())) shooter.discovered += 1;
        shooter.hit += 1;
        ship.life -= 1;
        if (ship.life <= 0) shooter.destroyed += 1;
        ScoreController::CalculateInGameScore(shooter);
        ++hits;
      }
    }
  }
  return hits;
}

ShotReport StrikeShot::RobotShoot(const GameHistory& logichistory, const BaseStrike& kind) {
  if (logichistory.cellslist.empty()) return {};
  std::shared_ptr<HistoryController> history = coreController.historyController;
  if (!history) history = std::make_shared<HistoryController>(coreController);
  strikesize = kind.regionstrike;
  AddShoots(logichistory.cellslist.front().index,
            history->GetCellsListFromHistory(logichistory.fieldindex));
  return Shoot(logichistory.fieldindex, kind);
}

ShotReport StrikeShot::Shoot(int fieldindex, const BaseStrike& kind) {
  ShotReport report;
  if (preshootslist.empty()) return report;

  const auto& state = *coreController.gameState;
  const int turn = state.gameTurn->playerturnindex;
  // Only the player whose turn it is fires, only at an opponent still in the game, and only a
  // kind with uses left.
  if (!IsAttackable(fieldindex) || turn >= static_cast<int>(state.dataField.size()) ||
      !state.dataField[turn] || !state.dataField[fieldindex] ||
      StrikeSelect::CountShootLeft(kind, state, turn) == 0) {
    preshootslist.clear();
    return report;
  }

  strikeHistory = GameHistory{};
  strikeHistory.playerindex = state.players->playerslist[turn]->dataplayer->playerindex;
  strikeHistory.fieldindex = fieldindex;
  // The kind travels with the entry, so whoever resolves it knows what was fired.
  strikeHistory.enver = kind.index;
  // The random strike's cells are drawn here, on the shooter's device.
  if (kind.type == StrikeType::random)
    preshootslist = DrawRandomShoots(OpenCells(state, fieldindex), kind.countshoot);
  strikeHistory.cellslist = std::move(preshootslist);
  preshootslist.clear();

  report.fired = true;
  report.kind = kind.index;
  report.cells = static_cast<int>(strikeHistory.cellslist.size());
  return report;
}

}  // namespace nf
