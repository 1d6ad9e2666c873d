// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/shot_resolution.h"

#include <algorithm>
#include <set>

#include "core/enums.h"
#include "rules/score_controller.h"
#include "rules/sea_geometry.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf {

namespace {

// Only the shape, price and stock of the kinds matter here, never their names.
const std::vector<BaseStrike>& Kinds() {
  static const std::vector<BaseStrike> kinds = StrikeSelect::MakeBaseStrikes();
  return kinds;
}

int SizeOf(const GameState& state) {
  return state.gameSettings ? state.gameSettings->FieldSize() : 0;
}

bool IsOut(const Player& p) {
  return p.datagamescore->resultat == ScoreResultat::outgame;
}
bool IsConnected(const Player& p) {
  return p.netdatalogin->status == PlayerNetStatus::ingame;
}

bool FleetDestroyed(const DataField& sea) {
  for (const auto& ship : sea.shipslist)
    for (const auto& deck : ship.decks)
      if (deck.result != ShootType::hit) return false;
  return true;
}

// Row by row from the highest row index down, each row from left to right: the order in which a
// region strike lists its cells, whatever cell it was aimed at.
bool RegionOrder(const Cell& a, const Cell& b, int size) {
  const int ra = sea::Row(a.index, size), rb = sea::Row(b.index, size);
  if (ra != rb) return ra > rb;
  return sea::Column(a.index, size) < sea::Column(b.index, size);
}

// The cells of `entry` when they are what `kind` may fire at on a sea with knowledge `view`, in
// the order they are fired; empty when they are not.
std::vector<Cell> CellsOfKind(const BaseStrike& kind, const GameHistory& entry,
                              const std::vector<Cell>& view, int size) {
  std::vector<Cell> cells;
  std::set<int> seen;
  for (const auto& c : entry.cellslist) {
    if (!sea::InsideIndex(c.index, size) || !seen.insert(c.index).second) return {};
    if (view[c.index].result != ShootType::empty) return {};
    cells.push_back(Cell{c.index, ShootType::miss});
  }
  if (cells.empty()) return {};

  if (kind.type == StrikeType::random) {
    // The shooter's device draws the cells; it must draw as many as the kind fires, or every
    // open cell when fewer are left.
    const auto open = static_cast<int>(
        std::count_if(view.begin(), view.end(), [](const Cell& c) { return c.result == -1; }));
    if (static_cast<int>(cells.size()) != std::min(kind.countshoot, open)) return {};
    return cells;
  }

  // A region strike fires every open cell of a rectangle that fits in the sea; some aim of the
  // kind must cover exactly these cells.
  for (int anchor = 0; anchor < size * size; ++anchor) {
    if (!StrikeShot::StrikeFits(kind.regionstrike, sea::Column(anchor, size),
                                sea::Row(anchor, size), size))
      continue;
    const auto covered = StrikeShot::RegionShoots(anchor, kind.regionstrike, view, size);
    if (covered.size() != cells.size()) continue;
    bool same = true;
    for (const auto& c : covered) same = same && seen.count(c.index) == 1;
    if (!same) continue;
    std::sort(cells.begin(), cells.end(),
              [size](const Cell& a, const Cell& b) { return RegionOrder(a, b, size); });
    return cells;
  }
  return {};
}

bool SeaAttackable(const GameState& state, int shooter, int fieldindex) {
  const auto& seats = state.players->playerslist;
  if (fieldindex < 0 || fieldindex >= static_cast<int>(seats.size())) return false;
  if (fieldindex >= static_cast<int>(state.dataField.size()) || !state.dataField[fieldindex])
    return false;
  if (fieldindex == shooter) return false;
  return !IsOut(*seats[fieldindex]);
}

// Every check that needs no resolution; on success `kindindex` and `cells` hold what is fired.
ShotRefusal CheckShot(const GameState& state, const GameHistory& entry, int& kindindex,
                      std::vector<Cell>& cells) {
  if (!GameStateValid(state) || state.gameTurn->gameFinishStatus.finishgame != 0)
    return ShotRefusal::notRunning;
  const int turn = state.gameTurn->playerturnindex;
  if (turn < 0 || entry.playerindex != turn) return ShotRefusal::notOnTurn;
  if (entry.cellslist.empty()) return ShotRefusal::none;  // a pass
  if (!SeaAttackable(state, turn, entry.fieldindex)) return ShotRefusal::badSea;

  const int size = SizeOf(state);
  const auto view = SeaKnowledge(state, entry.fieldindex);
  const auto& kinds = Kinds();
  if (entry.enver >= static_cast<int>(kinds.size()) || entry.enver < -1)
    return ShotRefusal::unknownKind;
  if (entry.enver >= 0) {
    kindindex = entry.enver;
    cells = CellsOfKind(kinds[kindindex], entry, view, size);
    if (cells.empty()) return ShotRefusal::badCells;
  } else {
    for (const auto& kind : kinds) {
      cells = CellsOfKind(kind, entry, view, size);
      if (cells.empty()) continue;
      kindindex = kind.index;
      break;
    }
    if (cells.empty()) return ShotRefusal::unknownKind;
  }
  if (StrikeSelect::CountShootLeft(kinds[kindindex], state, turn) == 0)
    return ShotRefusal::noShotsLeft;
  return ShotRefusal::none;
}

// Finishes a turn after the entry is recorded: the date stamp, the turn after a miss or a pass,
// the end test. Fills the turn part of `report`.
void EndTurn(GameState& state, const std::string& clock, ShotReport& report) {
  auto& seats = state.players->playerslist;
  const int turn = state.gameTurn->playerturnindex;
  // Among equal scores the player whose last action came first sorts first.
  seats[turn]->datagamescore->date = clock;
  if (!report.kepturn) PassTurn(state);

  std::vector<bool> wasout;
  for (const auto& p : seats) wasout.push_back(IsOut(*p));
  TestEndOfMatch(state);
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (!wasout[i] && IsOut(*seats[i])) report.out.push_back(static_cast<int>(i));
  report.nextplayer = state.gameTurn->playerturnindex;
  report.finishgame = state.gameTurn->gameFinishStatus.finishgame;
}

}  // namespace

const char* ShotRefusalName(ShotRefusal refusal) {
  switch (refusal) {
    case ShotRefusal::none:
      return "taken";
    case ShotRefusal::notRunning:
      return "the match is not running";
    case ShotRefusal::notOnTurn:
      return "not the shooter's turn";
    case ShotRefusal::badSea:
      return "that sea may not be attacked";
    case ShotRefusal::unknownKind:
      return "no such strike kind";
    case ShotRefusal::badCells:
      return "cells the strike cannot fire at";
    case ShotRefusal::noShotsLeft:
      return "no uses of the kind left";
  }
  return "?";
}

std::vector<Cell> SeaKnowledge(const GameState& state, int fieldindex) {
  const int size = SizeOf(state);
  std::vector<Cell> view(static_cast<std::size_t>(size * size));
  for (int i = 0; i < size * size; ++i) view[i].index = i;
  for (const auto& entry : state.historylist) {
    if (entry.fieldindex != fieldindex) continue;
    for (const auto& cell : entry.cellslist)
      if (sea::InsideIndex(cell.index, size)) view[cell.index].result = cell.result;
  }
  // The ring around a sunk ship is known to be empty although nobody fired there; it never
  // covers what the history already says.
  if (fieldindex >= 0 && fieldindex < static_cast<int>(state.dataField.size()) &&
      state.dataField[fieldindex]) {
    for (const auto& ship : state.dataField[fieldindex]->shipslist) {
      if (ship.life > 0) continue;
      for (const auto& deck : ship.decks)
        sea::ForEachAround(deck.index, size, [&](int cell) {
          if (view[cell].result == ShootType::empty) view[cell].result = ShootType::miss;
        });
    }
  }
  return view;
}

std::vector<Cell> OpenCells(const GameState& state, int fieldindex) {
  std::vector<Cell> open;
  for (const auto& cell : SeaKnowledge(state, fieldindex))
    if (cell.result == ShootType::empty) open.push_back(cell);
  return open;
}

void PassTurn(GameState& state) {
  const auto& seats = state.players->playerslist;
  const int n = static_cast<int>(seats.size());
  if (n == 0) return;
  int& turn = state.gameTurn->playerturnindex;
  // A turn on no seat starts the search before seat 0.
  if (turn < 0 || turn >= n) turn = -1;
  for (int step = 0; step < n; ++step) {
    turn = (turn + 1) % n;
    const Player& p = *seats[turn];
    if (IsOut(p)) continue;
    if (IsConnected(p)) return;
    // Gone but not yet marked out: skipped as well.
  }
  // Nobody else qualifies: full circle, the turn is back where it was.
}

int FleetWinner(const GameState& state) {
  const int seats = static_cast<int>(state.players->playerslist.size());
  int afloat = 0;
  int last = -1;
  for (int i = 0; i < seats; ++i) {
    // A seat without a sea has no fleet afloat.
    if (i >= static_cast<int>(state.dataField.size()) || !state.dataField[i]) continue;
    if (FleetDestroyed(*state.dataField[i])) continue;
    ++afloat;
    last = i;
  }
  return afloat <= 1 ? last : -1;
}

void TestEndOfMatch(GameState& state) {
  auto& finish = state.gameTurn->gameFinishStatus;
  if (FleetWinner(state) >= 0) finish.finishgame = 1;
  int connected = 0;
  for (const auto& p : state.players->playerslist) {
    if (IsConnected(*p))
      ++connected;
    else
      p->datagamescore->resultat = ScoreResultat::outgame;
  }
  // A winner left without opponents ends with 2.
  if (connected <= 1) finish.finishgame = 2;
}

int ShotKindOf(const GameState& state, const GameHistory& entry) {
  if (entry.cellslist.empty()) return -1;
  if (entry.enver >= 0 && entry.enver < static_cast<int>(Kinds().size())) return entry.enver;
  if (entry.fieldindex < 0 || entry.fieldindex >= static_cast<int>(state.dataField.size()))
    return -1;
  const auto view = SeaKnowledge(state, entry.fieldindex);
  for (const auto& kind : Kinds())
    if (!CellsOfKind(kind, entry, view, SizeOf(state)).empty()) return kind.index;
  return -1;
}

ShotReport ResolveShot(GameState& state, const GameHistory& entry, const std::string& clock) {
  ShotReport report;
  int kindindex = -1;
  std::vector<Cell> cells;
  report.refusal = CheckShot(state, entry, kindindex, cells);
  if (report.refusal != ShotRefusal::none) return report;

  const int turn = state.gameTurn->playerturnindex;
  auto& seats = state.players->playerslist;
  Player& shooter = *seats[turn];
  DataGameScore& score = *shooter.datagamescore;
  report.fired = true;

  GameHistory record;
  record.playerindex = turn;
  if (cells.empty()) {
    // A pass records an empty entry on sea 0.
    report.pass = true;
    record.fieldindex = 0;
    state.historylist.push_back(record);
    EndTurn(state, clock, report);
    report.score = score.score;
    return report;
  }

  const BaseStrike& kind = Kinds()[kindindex];
  record.fieldindex = entry.fieldindex;
  record.enver = kindindex;
  record.cellslist = std::move(cells);
  report.kind = kindindex;
  report.cells = static_cast<int>(record.cellslist.size());
  score.totalshoot += report.cells;

  // The kind's use counter lives on the shooter's own sea, whichever sea was fired at.
  auto& counters = state.dataField[turn]->maxStrike;
  if (static_cast<int>(counters.size()) <= kindindex) counters.resize(kindindex + 1);
  counters[kindindex].strike += 1;
  report.usesspent = 1;

  DataField& target = *state.dataField[entry.fieldindex];
  std::vector<int> lives;
  for (const auto& ship : target.shipslist) lives.push_back(ship.life);
  const int before = score.score;
  report.hits = StrikeShot::CheckShoot(record, target, score);
  report.score = score.score;
  report.scoregain = score.score - before;
  for (std::size_t s = 0; s < target.shipslist.size(); ++s) {
    const auto& ship = target.shipslist[s];
    if (ship.life == lives[s]) continue;
    report.ships.push_back({ship.index, ship.life, lives[s] > 0 && ship.life <= 0});
  }
  for (const auto& cell : record.cellslist)
    if (cell.result == ShootType::hit) report.kepturn = true;

  if (FleetDestroyed(target)) {
    seats[entry.fieldindex]->datagamescore->resultat = ScoreResultat::outgame;
    report.fleetsunk = true;
    report.out.push_back(entry.fieldindex);
  }

  // Robots never pay. The bonus coins of the match pay first; the rest is the wallet's.
  if (shooter.dataplayer->playertype != PlayerType::CPU && kind.price > 0) {
    report.bonusspent = std::min(std::max(score.bonuscoins, 0), kind.price);
    score.bonuscoins -= report.bonusspent;
    report.walletcoins = kind.price - report.bonusspent;
  }

  state.historylist.push_back(std::move(record));
  EndTurn(state, clock, report);
  return report;
}

}  // namespace nf
