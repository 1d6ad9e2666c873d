// SPDX-License-Identifier: GPL-3.0-or-later
// The participants of a match: their place, their figures and their online identity.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/date_stamp.h"
#include "core/enums.h"
#include "core/ref.h"

namespace nf {

struct DataPlayer {
  int playerindex = 0;  // the seat (0 ... 8)
  int playertype = -1;  // a PlayerType value; -1 not yet set
  std::string playername;
  NF_FIELDS(DataPlayer, playerindex, playertype, playername);
};

// The player's figures in the current match.
struct DataGameScore {
  std::string date = DateStamp();  // stamped again after each shot and pass; breaks score ties
  int score = 0;
  std::string bestword;  // carried
  float rating = 0.0f;
  int resultat = ScoreResultat::nol;
  int pass = 0;
  int bonuscoins = 0;  // strikes are paid from these first
  int hit = 0;         // decks hit
  int totalshoot = 0;  // cells fired at
  int destroyed = 0;   // ships sunk
  int discovered = 0;  // ships hit for the first time
  NF_FIELDS(DataGameScore, date, score, bestword, rating, resultat, pass, bonuscoins, hit,
            totalshoot, destroyed, discovered);
};

// The long-term figures of the player, one entry per field size.
struct DataTopScore {
  struct Data {
    int lang = 0;
    int field = 0;  // the field size the entry is for
    int exp = 0;    // the sum of match scores; decides the naval rank
    int win = 0;
    int lose = 0;
    int draw = 0;
    float elo = 0.0f;
    float rating = 0.0f;
    std::string date = DateStamp();  // breaks ties in the table
    std::string bestword;            // carried
    NF_FIELDS(Data, lang, field, exp, win, lose, draw, elo, rating, date, bestword);
  };

  std::vector<Data> datalist;
  NF_FIELDS(DataTopScore, datalist);
};

struct NetDataLogin {
  std::string error;      // error text of the last server answer
  std::string gametoken;  // given at login; carried by the match's requests
  std::string regtoken;   // given at registration
  std::string netindex;   // the player's id on the server; on one device the seat as decimal text
  int status = PlayerNetStatus::ingame;
  NF_FIELDS(NetDataLogin, error, gametoken, regtoken, netindex, status);
};

// Account facts received from the server.
struct NetParameters {
  int turnir = 0;
  int verify = 0;
  int activation = 0;  // 2 means activated
  std::vector<int> friendslistindex;
  std::vector<int> likerslistindex;
  NF_FIELDS(NetParameters, turnir, verify, activation, friendslistindex, likerslistindex);
};

struct Player {
  using DataPlayer = nf::DataPlayer;
  using DataGameScore = nf::DataGameScore;
  using DataTopScore = nf::DataTopScore;
  using NetDataLogin = nf::NetDataLogin;
  using NetParameters = nf::NetParameters;

  Ref<DataPlayer> dataplayer = New<DataPlayer>();
  Ref<DataGameScore> datagamescore = New<DataGameScore>();
  Ref<DataTopScore> datatopscore = New<DataTopScore>();
  Ref<NetDataLogin> netdatalogin = New<NetDataLogin>();
  Ref<NetParameters> netparameters = New<NetParameters>();

  // Forgets scores, online identity and account facts: all five sub-records are made afresh.
  // The player object, and every reference to it, stays.
  void Prepare();

  NF_FIELDS(Player, dataplayer, datagamescore, datatopscore, netdatalogin, netparameters);
};

struct Players {
  using Player = nf::Player;

  std::vector<Ref<Player>> playerslist;

  // A player with fresh sub-records, appended to the list.
  Ref<Player> AddNew();
  void RemoveAll();
  // By reference: removes that entry (nothing when it is not in the list).
  void Remove(const Ref<Player>& player);
  // By position: nothing when the position is out of range.
  void Remove(int index);

  NF_FIELDS(Players, playerslist);
};

}  // namespace nf
