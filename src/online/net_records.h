// SPDX-License-Identifier: GPL-3.0-or-later
// Records the game server sends to the lobby and in answer to making, joining and turns, and the
// client's own small bookkeeping records.
#pragma once

#include <string>
#include <vector>

#include "core/game_settings.h"
#include "core/game_state.h"
#include "core/game_turn.h"
#include "core/player.h"
#include "core/ref.h"

namespace nf {

// The answer of gamemake, gamejoin, gameturn and the fire-and-forget scripts.
struct DataConnect {
  std::string error;
  std::string dataconnect;  // a make: the new game's id; a join: "700" seated, "701" busy
  int index = 0;            // a join with "700": the seat given
  NF_FIELDS(DataConnect, error, dataconnect, index);
};

// The answer to a turn: the DataConnect fields, and the table as the sender now sees it, with
// his shot resolved.
struct TurnReply {
  std::string error;
  std::string dataconnect;
  int index = 0;
  Ref<GameState> table = New<GameState>();
  NF_FIELDS(TurnReply, error, dataconnect, index, table);
};

// One open game of the lobby.
struct NetGame {
  Ref<Players> players = New<Players>();  // seat 0 is the creator; a free seat has netindex "none"
  Ref<GameSettings> gameSettings = New<GameSettings>();
  Ref<GameTurn> gameTurn = New<GameTurn>();  // netindex is the game's id
  NF_FIELDS(NetGame, players, gameSettings, gameTurn);
};

// The answer of gamelist.
struct NetGameLobby {
  std::vector<int> indexfield;                   // per field-size index: above 0 when offered
  std::vector<NetGame> netgameslist{NetGame{}};  // a reply replaces the list
  NF_FIELDS(NetGameLobby, indexfield, netgameslist);
};

// One running table of the spectators' list: its players' names and scores, the shots fired.
struct NetWatchTable {
  std::string game_id;
  std::vector<std::string> names;
  std::vector<int> scores;
  int shots = 0;
  Ref<GameSettings> gameSettings = New<GameSettings>();
  NF_FIELDS(NetWatchTable, game_id, names, scores, shots, gameSettings);
};

// The answer of gamewatchlist.
struct NetWatchList {
  std::vector<NetWatchTable> watchlist;
  NF_FIELDS(NetWatchList, watchlist);
};

// Once-per-match flags of the player menu (friend, like, complaint).
struct SenderCounter {
  int sendfriend = 0;
  int sendclaim = 0;
  int senddroppassword = 0;
  int sendregistartion = 0;
  int sendlike = 0;
  void DropOnlineSenderCounter() { *this = SenderCounter{}; }
};

// What the last reply looked like, for inspection.
struct LastLog {
  std::string error_0;      // the reply body
  std::string error_1;      // the transport's error text
  std::string error_2;      // the transport's result kind
  std::string dataconnect;  // the address asked
};

}  // namespace nf
