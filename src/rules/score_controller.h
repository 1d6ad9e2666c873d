// SPDX-License-Identifier: GPL-3.0-or-later
// Scores and results of a match, the long-term figures of the players, the local table of best
// players and the naval ranks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/player.h"
#include "core/ref.h"
#include "rules/score_records.h"

namespace nf {

class CoreController;
class CoreConfigController;

class ScoreController {
 public:
  using ScoreResultat = nf::ScoreResultat;
  using PlayerLevel = nf::PlayerLevel;
  using BestPlayers = nf::BestPlayers;
  using Data = DataTopScore::Data;

  static constexpr int stepprogress = kStepProgress;
  // As many ranks as there are rank names.
  static constexpr int rankcount = 18;
  // The stored table keeps this many players.
  static constexpr int bestplayerslimit = 100;
  // "localscore_" followed by the digit 0.
  static std::string LocalScoreKey() { return std::string("localscore_") + "0"; }

  ScoreController(CoreController& core, CoreConfigController& config)
      : coreController(core), coreConfigController(config) {}

  CoreController& coreController;
  CoreConfigController& coreConfigController;

  // score = hit + discovered + destroyed: a deck is worth 1, the first hit on a ship 1 more and
  // sinking it 1 more.
  static void CalculateInGameScore(DataGameScore& playerScore);
  // hit / totalshoot x 100, truncated; 0 without shots.
  static int CalculatePercentHit(const DataGameScore& playerScore);

  // Stamps the player's datagamescore.date with the current time, after each shot and pass.
  void SetGameScorePlayerFromHistory(Player& player);
  // The players of the match sorted by SortBestGameScores; the list itself keeps its order.
  std::vector<Ref<Player>> PreResultatPlayerScoreInGame() const;
  // The entry of the player's long-term figures for the current field size, made when missing.
  Data& GetTopScore(Player& player) const;

  // Decides the results of a finished match and adds it to the long-term figures.
  void CalculateResults();
  // A lost match for one player who leaves an online match after losing the fleet.
  void CalculateResultsSingleOutGame(Player& player);

  // Merges the players of a finished match into the stored table and writes it.
  void UpdateLocalBestPlayers(const BestPlayers& bestplayers);
  // The stored table, or an empty one when nothing readable is stored.
  BestPlayers GetLocalBestPlayers() const;
  // The stored table for display: every entry's datagamescore is fresh.
  BestPlayers GetBestPlayers() const;
  // The first entry with the player's name and type, or none.
  static Ref<Player> GetPlayerByNameFromTopList(const Player& player,
                                                const BestPlayers& bestPlayers);

  // The rank of the entry's experience, handed to `response`.
  static void CalculateLevel(const Data& netScore,
                             const std::function<void(const PlayerLevel&)>& response);
  // The same, answered directly.
  static PlayerLevel CalculateLevel(int exp);

  // Higher score first; on equal score the earlier datagamescore.date first.
  static bool SortBestGameScores(const Ref<Player>& a, const Ref<Player>& b);
  // Higher exp of the first long-term entry first; on equal exp the earlier date of that entry.
  // A player without an entry sorts after every player with one.
  static bool SortBestTopScores(const Ref<Player>& a, const Ref<Player>& b);

 private:
  int FieldSize() const;
};

}  // namespace nf
