// SPDX-License-Identifier: GPL-3.0-or-later
// Whose turn it is, the turn counter, the end state and the last chat message.
#pragma once

#include <string>

#include "core/ref.h"

namespace nf {

struct GameMessage {
  std::string netindex;
  std::string text;       // "" means no message
  std::string fromindex;  // netindex of the sender
  NF_FIELDS(GameMessage, netindex, text, fromindex);
};

struct GameFinishStatus {
  // 0 the match runs; 1 exactly one fleet is still afloat; 2 fewer than two players remain.
  int finishgame = 0;
  NF_FIELDS(GameFinishStatus, finishgame);
};

struct GameTurn {
  using GameMessage = nf::GameMessage;
  using GameFinishStatus = nf::GameFinishStatus;

  std::string netindex;       // the online match on the server
  int playerturnindex = -1;   // nobody's turn until the first player is drawn
  int gameturnindex = 0;      // 0 set up, 1 start countdown, 2 and more play
  int timestreamsecond = 0;   // seconds already spent in this turn, as the server reports
  std::string datetimestart;  // carried
  int gameturnevent = 0;      // a GameTurnEvent value, carried
  GameMessage gameMessage;
  GameFinishStatus gameFinishStatus;
  NF_FIELDS(GameTurn, netindex, playerturnindex, gameturnindex, timestreamsecond, datetimestart,
            gameturnevent, gameMessage, gameFinishStatus);
};

}  // namespace nf
