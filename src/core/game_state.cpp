// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game_state.h"

#include "core/enums.h"

namespace nf {
namespace {

// Checks a whole match state and returns the first problem found as text. GameStateProblem works
// from the outside in: records, seats, seas, turn, history. The order matters, because later steps
// use what earlier ones proved: the seat count bounds the turn and history indexes, and every ship
// must pass ShipProblem before ShipsApart uses its cells as array positions. StateCheck changes
// only which ships a sea may show; the other rules hold for every form.
constexpr int kMinSeats = 2;
constexpr int kMaxSeats = ConfigTables::limitplayers;

bool Within(int value, int low, int high) {
  return value >= low && value <= high;
}

bool Counter(int value) {
  return Within(value, 0, kMatchCounterLimit);
}

std::string At(const char* what, std::size_t i) {
  return std::string(what) + " " + std::to_string(i);
}

std::string PlayerProblem(const Player* player, std::size_t seat) {
  if (!player) return At("no player at seat", seat);
  // Has to come before the checks below, which dereference these records.
  if (!player->dataplayer || !player->datagamescore || !player->datatopscore ||
      !player->netdatalogin || !player->netparameters)
    return At("a record missing for seat", seat);
  // Seas are paired with players by position, so a playerindex of 3 at seat 2 would tie that
  // player to another one's sea.
  if (player->dataplayer->playerindex != static_cast<int>(seat))
    return At("playerindex differs from the position of seat", seat);
  // A range test is enough because the enum values run from 0 to 3 without gaps; a new value past
  // the last one needs this bound moved.
  if (!Within(player->dataplayer->playertype, PlayerType::CPU, PlayerType::Tutorial))
    return At("unknown playertype at seat", seat);
  const DataGameScore& score = *player->datagamescore;
  if (!Within(score.resultat, ScoreResultat::nol, ScoreResultat::outgame))
    return At("unknown resultat at seat", seat);
  if (!Counter(score.bonuscoins) || !Counter(score.hit) || !Counter(score.totalshoot))
    return At("a match counter out of range at seat", seat);
  if (!Within(player->netdatalogin->status, PlayerNetStatus::leftgame, PlayerNetStatus::ingame))
    return At("unknown net status at seat", seat);
  return "";
}

bool CellValid(const Cell& cell, int cells) {
  return Within(cell.index, 0, cells - 1) && Within(cell.result, ShootType::empty, ShootType::miss);
}

// A ship is a straight run: each deck one column (horizontal) or one row (vertical) past the one
// before, never stepping over the sea's edge into the next row.
bool StraightRun(const Ship& ship, int size) {
  for (std::size_t d = 1; d < ship.decks.size(); ++d) {
    const int before = ship.decks[d - 1].index;
    const int here = ship.decks[d].index;
    // On a sea 10 wide, 18 then 19 is a horizontal step, but 19 then 20 is not: 20 % 10 is 0, the
    // start of the next row. A vertical step from 19 goes to 29.
    const bool next =
        ship.direct == 0 ? here == before + 1 && here % size != 0 : here == before + size;
    if (!next) return false;
  }
  return true;
}

// The caller must have range-checked ship.index, which is used here to look up the deck count.
std::string ShipProblem(const Ship& ship, std::size_t sea, int size) {
  const int cells = size * size;
  if (static_cast<int>(ship.decks.size()) != kFleetDecks[static_cast<std::size_t>(ship.index)])
    return At("a ship of the wrong deck count in sea", sea);
  if (!Within(ship.direct, 0, 1)) return At("a ship's direction unknown in sea", sea);
  int afloat = 0;
  for (const Cell& deck : ship.decks) {
    if (!CellValid(deck, cells)) return At("a deck outside sea", sea);
    if (deck.result == ShootType::miss) return At("a deck marked a miss in sea", sea);
    if (deck.result != ShootType::hit) ++afloat;
  }
  // A ship of three decks with one hit must have life 2. This also makes life 0 mean that every
  // deck is hit, which the spectator check relies on.
  if (ship.life != afloat) return At("a ship's life differs from its decks not hit in sea", sea);
  if (!StraightRun(ship, size)) return At("a ship not in one straight run in sea", sea);
  return "";
}

// No two ships share a cell or touch, at a side or a corner: every cell around each deck is free
// of the other ships' decks.
bool ShipsApart(const std::vector<Ship>& ships, int size) {
  // One entry per cell: the position in `ships` of the ship lying there, or -1 for water. All
  // decks are entered before any neighbour is looked at, so the order of the ships does not
  // matter. The deck indexes must already lie inside the sea.
  std::vector<int> owner(static_cast<std::size_t>(size * size), -1);
  for (std::size_t s = 0; s < ships.size(); ++s)
    for (const Cell& deck : ships[s].decks) {
      auto& cell = owner[static_cast<std::size_t>(deck.index)];
      if (cell != -1) return false;
      cell = static_cast<int>(s);
    }
  for (std::size_t s = 0; s < ships.size(); ++s)
    for (const Cell& deck : ships[s].decks) {
      // With size 10, deck 37 is x 7, y 3, and the loops visit 26 to 28, 36 to 38 and 46 to 48.
      const int x = deck.index % size, y = deck.index / size;
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          // Without the x test, the left neighbour of cell 30 would come out as 29, at the far end
          // of the row above.
          if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
          const int other = owner[static_cast<std::size_t>(ny * size + nx)];
          // A ship's own decks adjoin each other, so only a different owner counts as touching.
          if (other != -1 && other != static_cast<int>(s)) return false;
        }
    }
  return true;
}

std::string FieldProblem(const DataField* field, std::size_t sea, int size,
                         const StateCheck& check) {
  if (!field) return At("no sea at position", sea);
  const auto& ships = field->shipslist;
  const bool hidden = check.hiddenFleets || check.sunkOnly;
  if (!hidden && ships.size() != kFleetDecks.size())
    return At("not the ten ships of a fleet in sea", sea);
  // In fleet order: the whole fleet holds each index at its position; a hidden form keeps the
  // order of those it shows.
  int previous = -1;
  for (std::size_t s = 0; s < ships.size(); ++s) {
    const int index = ships[s].index;
    // Strictly rising order also rules out duplicates: a hidden fleet with indexes 0, 2, 5 passes,
    // while 2, 2 fails. The range test beside it must stay ahead of ShipProblem.
    const bool placed = hidden ? index > previous : index == static_cast<int>(s);
    if (!placed || !Within(index, 0, static_cast<int>(kFleetDecks.size()) - 1))
      return At("a ship out of fleet order in sea", sea);
    previous = index;
    if (auto problem = ShipProblem(ships[s], sea, size); !problem.empty()) return problem;
    if (check.sunkOnly && ships[s].life != 0)
      return At("a ship afloat shown to a spectator in sea", sea);
  }
  if (!ShipsApart(ships, size)) return At("ships overlapping or touching in sea", sea);
  if (field->maxStrike.size() != static_cast<std::size_t>(kStrikeKinds))
    return At("not seven strike counters in sea", sea);
  for (const MaxStrike& used : field->maxStrike)
    if (!Counter(used.strike)) return At("a strike count out of range in sea", sea);
  return "";
}

}  // namespace

std::string GameStateProblem(const GameState& state, const StateCheck& check) {
  if (!state.players || !state.gameSettings || !state.gameTurn)
    return "a record of the match missing";
  const auto& seats = state.players->playerslist;
  const int count = static_cast<int>(seats.size());
  if (count < kMinSeats) return "fewer than two seats";
  if (count > kMaxSeats) return "more than nine seats";
  // MaxPlayers clamps the stored index, so this compares with the effective number of players, not
  // the raw setting.
  if (count != state.gameSettings->MaxPlayers()) return "the seats differ from the settings";
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (auto problem = PlayerProblem(seats[i].get(), i); !problem.empty()) return problem;

  if (state.dataField.size() != seats.size()) return "the number of seas differs from the seats";
  const int size = state.gameSettings->FieldSize();
  for (std::size_t i = 0; i < state.dataField.size(); ++i)
    if (auto problem = FieldProblem(state.dataField[i].get(), i, size, check); !problem.empty())
      return problem;

  const int last = count - 1;
  const GameTurn& turn = *state.gameTurn;
  if (turn.gameturnindex < 0) return "a negative turn counter";
  // Until the countdown ends the first player may still be undrawn; from then on somebody is.
  const bool playing = turn.gameturnindex >= 2;
  // At turn counter 1 a playerturnindex of -1 passes; at 2 it is refused.
  if (!Within(turn.playerturnindex, playing ? 0 : -1, last)) return "the turn names no seat";
  if (!Within(turn.gameFinishStatus.finishgame, 0, 2)) return "an unknown end state";

  const int cells = size * size;
  for (std::size_t h = 0; h < state.historylist.size(); ++h) {
    const GameHistory& entry = state.historylist[h];
    if (!Within(entry.playerindex, 0, last)) return At("no such shooter in history entry", h);
    // A pass records sea 0 and no cells, so it satisfies this test and skips the loop below.
    if (!Within(entry.fieldindex, 0, last)) return At("no such sea in history entry", h);
    for (const Cell& cell : entry.cellslist)
      if (!CellValid(cell, cells)) return At("a cell outside the sea in history entry", h);
  }
  return "";
}

}  // namespace nf
