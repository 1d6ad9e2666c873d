// SPDX-License-Identifier: GPL-3.0-or-later
// The enumerations the records carry. Each is a plain enum wrapped in a struct, so that values read
// as `PlayerType::CPU` and `ScoreResultat::win`, convert to the int fields that hold them, and two
// enumerations may share a member name (`ingame`, `Tutorial`).
#pragma once

#include <string>

namespace nf {

struct PlayerType {
  enum Value : int { CPU = 0, Human = 1, Online = 2, Tutorial = 3 };
};

struct PlayerNetStatus {
  enum Value : int { leftgame = 0, ingame = 1 };
};

struct GameTurnEvent {
  enum Value : int { turnplayers = 0, endcircle = 1, dealcards = 2, preparecards = 3 };
};

struct ActionTypeTurn {
  enum Value : int { Word = 0, BWord = 1, Pass = 2, DoublePass = 3, End = 4, Leave = 5, Begin = 6 };
};

// A player's standing: in the match, out of it, or the final result.
struct ScoreResultat {
  enum Value : int { nol = -1, win = 0, lose = 1, draw = 2, endgame = 3, ingame = 4, outgame = 5 };
};

// The values of Cell.result.
struct ShootType {
  enum Value : int { empty = -1, hit = 0, miss = 1 };
};

// The kinds of game. Their member names are part of stored keys ("savestates_Single_0").
struct GameType {
  enum Value : int { Single = 0, Friend = 1, Net = 2, Tutorial = 3 };
  static constexpr int count = 4;
};

// "Single", "Friend", "Net", "Tutorial"; an unknown value names the default kind, Single.
std::string GameTypeName(int gametype);

}  // namespace nf
