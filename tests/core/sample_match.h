// SPDX-License-Identifier: GPL-3.0-or-later
// A filled match for tests and benchmarks: every field of every record away from its creation
// value, ten ships per sea in a legal layout, and a history of shots cycling over the seats.
#pragma once

#include <string>

#include "core/game_state.h"

namespace nf::testing {

// The fleet of every sample sea: ships of 4, 3, 3, 2, 2, 2, 1, 1, 1, 1 decks, none touching.
inline std::vector<Ship> SampleFleet() {
  struct Placement {
    int start, decks, direct;
  };
  // Read as a ten-wide grid, the rows starting at 0, 20, 40 and 60 have an empty row between them,
  // and ships in one row leave at least one free cell: 20-22 and 24-26 are parted by 23.
  const Placement placements[] = {{0, 4, 0},  {20, 3, 0}, {24, 3, 0}, {40, 2, 0}, {43, 2, 0},
                                  {46, 2, 0}, {60, 1, 0}, {62, 1, 0}, {64, 1, 0}, {66, 1, 0}};
  std::vector<Ship> fleet;
  for (const auto& p : placements) {
    Ship ship;
    ship.index = static_cast<int>(fleet.size());
    ship.life = p.decks;
    ship.direct = p.direct;
    // The decks take consecutive indices whatever `direct` says, so a placement with another
    // `direct` needs a change here too. A result of -1 marks a deck not yet hit, and `life` must
    // equal the number of such decks.
    for (int d = 0; d < p.decks; ++d) ship.decks.push_back(Cell{p.start + d, -1});
    fleet.push_back(ship);
  }
  return fleet;
}

inline Ref<GameState> SampleMatch(int seats, int historyEntries) {
  auto state = New<GameState>();
  auto& settings = *state->gameSettings;
  settings.indexgametype = 1;
  settings.version = 7;
  settings.myword = "слово";
  settings.onlyfriends = true;
  settings.indexlevelbot = 1;
  // The settings hold the seat count less two: three seats give index 1, which MaxPlayers() turns
  // back into 3.
  settings.indexcountplayers = seats - 2;
  settings.indextimerstarted = 4;
  settings.indexuseweapon = 1;

  for (int i = 0; i < seats; ++i) {
    auto player = state->players->AddNew();
    player->dataplayer->playerindex = i;
    player->dataplayer->playertype = i == 0 ? 1 : 0;
    player->dataplayer->playername = "Игрок " + std::to_string(i + 1);
    auto& score = *player->datagamescore;
    // The remainder keeps the day between 1 and 9, so the leading zero makes two digits for any
    // seat number.
    score.date = "2026/01/0" + std::to_string(1 + i % 9) + " 10:20:30";
    score.score = 10 * i + 3;
    score.bestword = "w";
    score.rating = 1.5f + static_cast<float>(i);
    score.resultat = 4;
    score.pass = 1;
    score.bonuscoins = 2;
    score.hit = i;
    score.totalshoot = 2 * i + 1;
    score.destroyed = i / 2;
    score.discovered = i / 3;
    DataTopScore::Data top;
    top.lang = 1;
    top.field = 10;
    top.exp = 1000 + i;
    top.win = 3;
    top.lose = 2;
    top.draw = 1;
    top.elo = 1200.25f;
    top.rating = 0.5f;
    top.date = "2025/12/31 23:59:59";
    top.bestword = "b";
    player->datatopscore->datalist = {top, top};
    player->netdatalogin->error = "e";
    player->netdatalogin->gametoken = "g" + std::to_string(i);
    player->netdatalogin->regtoken = "r" + std::to_string(i);
    player->netdatalogin->netindex = std::to_string(i);
    player->netdatalogin->status = 0;
    player->netparameters->turnir = 1;
    player->netparameters->verify = 1;
    player->netparameters->activation = 2;
    player->netparameters->friendslistindex = {i + 1, i + 2};
    player->netparameters->likerslistindex = {i + 3};

    auto field = New<DataField>();
    field->shipslist = SampleFleet();
    // Life 3 and the one deck marked 0 belong together: the resume check refuses a ship whose life
    // differs from its decks not hit.
    field->shipslist[0].life = 3;
    field->shipslist[0].decks[1].result = 0;
    // A sea must have seven counters to pass the resume check.
    field->maxStrike = std::vector<MaxStrike>(7, MaxStrike{1});
    state->dataField.push_back(field);
  }

  auto& turn = *state->gameTurn;
  turn.netindex = "m1";
  turn.playerturnindex = seats - 1;
  turn.gameturnindex = historyEntries + 2;
  turn.timestreamsecond = 12;
  turn.datetimestart = "2026/01/01 10:00:00";
  turn.gameturnevent = 1;
  turn.gameMessage = GameMessage{"m1", "Привет", "0"};
  turn.gameFinishStatus.finishgame = 0;

  // `seats` must not be zero once there are entries, since both indices are remainders by it. Seat
  // h % seats fires at the next sea, wrapping around: with three seats, entry 2 is seat 2 firing
  // at sea 0.
  for (int h = 0; h < historyEntries; ++h) {
    GameHistory entry;
    entry.playerindex = h % seats;
    entry.fieldindex = (h + 1) % seats;
    entry.enver = -1;
    if (h % 10 == 9) {
      entry.fieldindex = 0;  // a pass
    } else {
      // One to four neighbouring cells per shot, wrapping at 100: entry 15 gives 5, 6, 7 and 8
      // with results 0, 1, 0 and 1.
      for (int c = 0; c < 1 + h % 4; ++c) entry.cellslist.push_back(Cell{(h * 7 + c) % 100, c % 2});
    }
    state->historylist.push_back(entry);
  }
  return state;
}

}  // namespace nf::testing
