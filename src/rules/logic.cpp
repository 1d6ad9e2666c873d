// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/logic.h"

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/random.h"
#include "rules/history_controller.h"
#include "rules/robot_levels.h"
#include "rules/sea_geometry.h"
#include "rules/ships_controller.h"
#include "rules/shot_resolution.h"

namespace nf {

int Logic::Size() const {
  return coreController.gameState->gameSettings->FieldSize();
}

int Logic::RobotSeat() const {
  const auto& state = *coreController.gameState;
  const int turn = state.gameTurn->playerturnindex;
  const auto& list = state.players->playerslist;
  if (turn < 0 || turn >= static_cast<int>(list.size())) return -1;
  return list[turn]->dataplayer->playerindex;
}

bool Logic::IsOut(int seat) const {
  const auto& list = coreController.gameState->players->playerslist;
  return list[seat]->datagamescore->resultat == ScoreResultat::outgame;
}

int Logic::NewToken() const {
  // A token from 1 to 59 999 that differs from the last one issued on this hub, so that a shot
  // waiting for an older choice never finds its token current again.
  int token = 0;
  do {
    token = platform::Random::Range(1, 60000);
  } while (token == coreController.logictokenlast);
  return token;
}

void Logic::RunLogicTurn(const std::function<void(const LogicToken&)>& response) {
  LogicToken choice;
  choice.logichistory = Runs();
  LogicTokenMaster = NewToken();
  coreController.logictokenlast = LogicTokenMaster;
  choice.token = LogicTokenMaster;
  if (response) response(choice);
}

bool Logic::IsPoolLogic(int token) const {
  return token != 0 && token == LogicTokenMaster;
}

void Logic::StopLogic() {
  LogicTokenMaster = 0;
}

SeaView Logic::ViewOf(int fieldindex) const {
  const auto& state = *coreController.gameState;
  SeaView view;
  view.size = Size();
  const auto known = SeaKnowledge(state, fieldindex);
  view.marks.assign(static_cast<std::size_t>(view.size) * view.size, SeaView::open);
  for (std::size_t c = 0; c < known.size() && c < view.marks.size(); ++c) {
    if (known[c].result == ShootType::miss) view.marks[c] = SeaView::miss;
    if (known[c].result == ShootType::hit) view.marks[c] = SeaView::wounded;
  }
  // A sunk ship is shown to every player, so the robot may know which ships are left.
  for (const auto& ship : state.dataField[fieldindex]->shipslist) {
    if (ship.life > 0) {
      view.afloat.push_back(static_cast<int>(ship.decks.size()));
      continue;
    }
    for (const auto& deck : ship.decks)
      if (deck.index >= 0 && deck.index < static_cast<int>(view.marks.size()))
        view.marks[deck.index] = SeaView::sunk;
  }
  return view;
}

GameHistory Logic::RunsLevel(int level) {
  GameHistory choice;
  const auto& state = *coreController.gameState;
  const int seats = static_cast<int>(state.players->playerslist.size());
  const int seas = static_cast<int>(state.dataField.size());
  const int robot = RobotSeat();
  std::vector<bool> refused(seats, false);
  int seat = -1;
  // Hard and Admiral finish a wounded ship first, lowest seat first; Easy never looks for one.
  if (level != RobotLevel::Easy) {
    for (int i = 0; i < seats && i < seas && seat < 0; ++i) {
      if (i == robot || IsOut(i) || !state.dataField[i]) continue;
      if (coreController.shipsController->GetBrockinDeckBrocketShip(*state.dataField[i])) seat = i;
    }
  }
  int left = 0;
  for (int i = 0; i < seats; ++i) left += i != robot && !IsOut(i);
  while (left > 0) {
    if (seat < 0) seat = RandomIfMyField();
    if (seat < 0) break;
    if (!refused[seat] && seat < seas && state.dataField[seat]) {
      const SeaView view = ViewOf(seat);
      const int cell = level == RobotLevel::Easy
                           ? EasyRobotCell(view)
                           : HardRobotCell(view, level == RobotLevel::Admiral);
      if (cell >= 0) {
        choice.fieldindex = seat;
        choice.cellslist.push_back(Cell{cell, ShootType::empty});
        return choice;
      }
    }
    // A sea with no open cell left is passed over for another, so the draw always ends.
    if (!refused[seat]) {
      refused[seat] = true;
      --left;
    }
    seat = -1;
  }
  choice.fieldindex = -1;
  return choice;
}

GameHistory Logic::Runs() {
  const int level = coreController.gameState->gameSettings->indexlevelbot;
  // The stored default 0, and any value no level knows, is the standard robot.
  if (level > RobotLevel::Standard && level < RobotLevel::count) return RunsLevel(level);
  GameHistory choice;
  sign_ = 1;
  const auto& state = *coreController.gameState;
  const auto& ships = *coreController.shipsController;
  const auto& history = *coreController.historyController;
  const int seats = static_cast<int>(state.players->playerslist.size());
  const int seas = static_cast<int>(state.dataField.size());
  const int robot = RobotSeat();

  std::optional<Cell> target;
  // Finish a damaged ship first: lowest seat, first damaged ship, its first hit deck.
  if (!state.historylist.empty()) {
    for (int i = 0; i < seats && i < seas; ++i) {
      if (i == robot || IsOut(i) || !state.dataField[i]) continue;
      const auto deck = ships.GetBrockinDeckBrocketShip(*state.dataField[i]);
      if (!deck) continue;
      choice.fieldindex = i;
      target = GetNextCell(deck->index, i);
      // A ship with no open cell left to try: fire at random this time.
      break;
    }
  }

  if (!target) {
    // A random shot at an opponent still in the game. A sea with no open cell left (its owner
    // not yet marked out) is passed over for another, so the draw always ends.
    std::vector<bool> refused(seats, false);
    int left = 0;
    for (int i = 0; i < seats; ++i) left += i != robot && !IsOut(i);
    choice.fieldindex = -1;
    while (left > 0) {
      const int seat = RandomIfMyField();
      if (refused[seat]) continue;
      if (seat < seas && state.dataField[seat]) target = history.GetFreeCell(seat);
      if (target) {
        choice.fieldindex = seat;
        break;
      }
      refused[seat] = true;
      --left;
    }
  }

  if (target) choice.cellslist.push_back(*target);
  return choice;
}

int Logic::RandomIfMyField() const {
  const auto& list = coreController.gameState->players->playerslist;
  const int seats = static_cast<int>(list.size());
  const int robot = RobotSeat();
  bool any = false;
  for (int i = 0; i < seats && !any; ++i) any = i != robot && !IsOut(i);
  // Nobody to fire at: drawing again would never end.
  if (!any) return -1;
  int seat = 0;
  do {
    seat = platform::Random::Range(0, seats);
  } while (seat == robot || IsOut(seat));
  return seat;
}

std::optional<Cell> Logic::GetNextCell(int deckindex, int fieldindex) {
  cellslist = coreController.historyController->GetCellsListFromHistory(fieldindex);
  const auto& seas = coreController.gameState->dataField;
  const Ship* ship =
      fieldindex >= 0 && fieldindex < static_cast<int>(seas.size()) && seas[fieldindex]
          ? coreController.shipsController->GetShipByIndexDeck(deckindex, *seas[fieldindex])
          : nullptr;
  // One hit on the ship tells nothing of its direction: try around it.
  if (!ship || static_cast<int>(ship->decks.size()) - ship->life < 2)
    return CheckIndexAroundCell(deckindex);
  // Two hits or more: walk the ship's line, first towards increasing column or row.
  if (auto cell = CheckIndexLineCell(sign_, deckindex, ship->direct)) return cell;
  sign_ = -sign_;
  return CheckIndexLineCell(sign_, deckindex, ship->direct);
}

std::optional<Cell> Logic::CheckIndexAroundCell(int cellindex) const {
  const int size = Size();
  if (!sea::InsideIndex(cellindex, size)) return std::nullopt;
  const int x = sea::Column(cellindex, size);
  const int y = sea::Row(cellindex, size);
  // Up, left, right, down; never a diagonal.
  const int around[4][2] = {{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}};
  std::vector<Cell> open;
  for (const auto& [cx, cy] : around) {
    if (!sea::InsideXY(cx, cy, size)) continue;
    const int index = sea::IndexOf(cx, cy, size);
    if (index < static_cast<int>(cellslist.size()) && cellslist[index].result == ShootType::empty)
      open.push_back(cellslist[index]);
  }
  if (open.empty()) return std::nullopt;
  return open[platform::Random::Range(0, static_cast<int>(open.size()))];
}

std::optional<Cell> Logic::CheckIndexLineCell(int sign, int cellindex, int direct) const {
  const int size = Size();
  if (!sea::InsideIndex(cellindex, size)) return std::nullopt;
  const int x = sea::Column(cellindex, size);
  const int y = sea::Row(cellindex, size);
  for (int s = 1; s <= size; ++s) {
    const int px = direct == 0 ? x + s * sign : x;
    const int py = direct == 0 ? y : y + s * sign;
    if (!sea::InsideXY(px, py, size)) continue;
    const int index = sea::IndexOf(px, py, size);
    if (index >= static_cast<int>(cellslist.size())) return std::nullopt;
    const int result = cellslist[index].result;
    if (result == ShootType::miss) return std::nullopt;
    if (result == ShootType::empty) return cellslist[index];
    // A hit: go on along the line.
  }
  return std::nullopt;
}

}  // namespace nf
