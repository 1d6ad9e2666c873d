#include "core/game_state.h"

#include "core/enums.h"

namespace nf {
namespace {

constexpr std::size_t kMaxSeats = ConfigTables::limitplayers;
constexpr std::size_t kMaxShips = 10;
constexpr std::size_t kMaxDecks = 4;

bool Within(int value, int low, int high) {
  return value >= low && value <= high;
}

std::string At(const char* what, std::size_t i) {
  return std::string(what) + " " + std::to_string(i);
}

std::string PlayerProblem(const Player* player, std::size_t seat) {
  if (!player) return At("no player at seat", seat);
  if (!player->dataplayer || !player->datagamescore || !player->datatopscore ||
      !player->netdatalogin || !player->netparameters)
    return At("a record missing for seat", seat);
  if (player->dataplayer->playerindex != static_cast<int>(seat))
    return At("playerindex differs from the position of seat", seat);
  if (!Within(player->dataplayer->playertype, -1, PlayerType::Tutorial))
    return At("unknown playertype at seat", seat);
  if (!Within(player->datagamescore->resultat, ScoreResultat::nol, ScoreResultat::outgame))
    return At("unknown resultat at seat", seat);
  if (!Within(player->netdatalogin->status, PlayerNetStatus::leftgame, PlayerNetStatus::ingame))
    return At("unknown net status at seat", seat);
  return "";
}

bool CellValid(const Cell& cell, int cells) {
  return Within(cell.index, 0, cells - 1) && Within(cell.result, ShootType::empty, ShootType::miss);
}

std::string FieldProblem(const DataField* field, std::size_t sea, int cells) {
  if (!field) return At("no sea at position", sea);
  if (field->shipslist.size() > kMaxShips) return At("too many ships in sea", sea);
  for (std::size_t s = 0; s < field->shipslist.size(); ++s) {
    const Ship& ship = field->shipslist[s];
    if (ship.index != static_cast<int>(s))
      return At("ship index differs from its position in sea", sea);
    if (ship.decks.empty() || ship.decks.size() > kMaxDecks)
      return At("a ship of no or too many decks in sea", sea);
    if (!Within(ship.life, 0, static_cast<int>(ship.decks.size())))
      return At("a ship's life out of range in sea", sea);
    if (!Within(ship.direct, 0, 1)) return At("a ship's direction unknown in sea", sea);
    for (const Cell& deck : ship.decks)
      if (!CellValid(deck, cells)) return At("a deck outside sea", sea);
  }
  for (const MaxStrike& used : field->maxStrike)
    if (used.strike < 0) return At("a negative strike count in sea", sea);
  return "";
}

}  // namespace

std::string GameStateProblem(const GameState& state) {
  if (!state.players || !state.gameSettings || !state.gameTurn)
    return "a record of the match missing";
  const auto& seats = state.players->playerslist;
  if (seats.size() > kMaxSeats) return "more than nine seats";
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (auto problem = PlayerProblem(seats[i].get(), i); !problem.empty()) return problem;

  if (state.dataField.size() != seats.size()) return "the number of seas differs from the seats";
  const int size = state.gameSettings->FieldSize();
  const int cells = size * size;
  for (std::size_t i = 0; i < state.dataField.size(); ++i)
    if (auto problem = FieldProblem(state.dataField[i].get(), i, cells); !problem.empty())
      return problem;

  const int last = static_cast<int>(seats.size()) - 1;
  const GameTurn& turn = *state.gameTurn;
  if (!Within(turn.playerturnindex, -1, last)) return "the turn names no seat";
  if (turn.gameturnindex < 0) return "a negative turn counter";
  if (!Within(turn.gameFinishStatus.finishgame, 0, 2)) return "an unknown end state";

  for (std::size_t h = 0; h < state.historylist.size(); ++h) {
    const GameHistory& entry = state.historylist[h];
    if (!Within(entry.playerindex, 0, last)) return At("no such shooter in history entry", h);
    if (!Within(entry.fieldindex, 0, last)) return At("no such sea in history entry", h);
    for (const Cell& cell : entry.cellslist)
      if (!CellValid(cell, cells)) return At("a cell outside the sea in history entry", h);
  }
  return "";
}

}  // namespace nf
