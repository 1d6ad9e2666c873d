// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/match_replay.h"

#include <algorithm>

#include "core/enums.h"
#include "platform/log.h"
#include "platform/stored_record.h"  // the records' deep copy
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"

namespace nf {

// Rebuilds the opening state of a finished match from its final one, then steps through the
// recorded history to give the state after a chosen number of shots. The constructor plays the
// whole history once through Play, counting forced entries and saving deep copies at intervals;
// StateAt later resumes from one of those copies. Play changes the state it is handed, so entries
// must be applied in order to a state that has already taken the earlier ones.
GameState ReplayStart(const GameState& final) {
  GameState start = platform::json::DeepCopy(final);
  start.historylist.clear();
  for (auto& sea : start.dataField) {
    if (!sea) continue;
    for (auto& ship : sea->shipslist) {
      for (auto& deck : ship.decks) deck.result = ShootType::empty;
      ship.life = static_cast<int>(ship.decks.size());
    }
    for (auto& counter : sea->maxStrike) counter.strike = 0;
  }
  // What each seat paid from its bonus coins: the price of every paid kind it fired.
  const auto strikes = StrikeSelect::MakeBaseStrikes();
  const auto& seats = start.players->playerslist;
  std::vector<long long> paid(seats.size(), 0);
  for (const auto& entry : final.historylist) {
    // An entry without cells or from no listed seat is charged to nobody.
    if (entry.cellslist.empty() || entry.playerindex < 0 ||
        entry.playerindex >= static_cast<int>(seats.size()))
      continue;
    const int kind = entry.enver;
    if (kind >= 0 && kind < static_cast<int>(strikes.size()))
      paid[static_cast<std::size_t>(entry.playerindex)] += strikes[kind].price;
  }
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const int bonus = seats[i]->datagamescore->bonuscoins;
    auto score = New<DataGameScore>();
    score->date = seats[i]->datagamescore->date;
    score->resultat = ScoreResultat::ingame;
    // Robots pay nothing; a human's paid strikes took the bonus coins first.
    const bool robot = seats[i]->dataplayer->playertype == PlayerType::CPU;
    // A human who ended with 30 coins after paying 50 starts at 80, a robot with the same record
    // at 30. The sum is made in long long and capped before it is narrowed to int.
    score->bonuscoins = static_cast<int>(
        std::min<long long>(kMatchCounterLimit - 1, std::max(0, bonus) + (robot ? 0 : paid[i])));
    seats[i]->datagamescore = score;
    seats[i]->netdatalogin->status = PlayerNetStatus::ingame;
  }
  auto& turn = *start.gameTurn;
  turn.gameturnindex = 2;
  turn.gameFinishStatus.finishgame = 0;
  turn.gameMessage = GameMessage{};
  turn.timestreamsecond = 0;
  // With an empty history the turn stays on the seat the final state names.
  if (!final.historylist.empty()) turn.playerturnindex = final.historylist.front().playerindex;
  return start;
}

MatchReplay::MatchReplay(const GameState& final)
    : start_(ReplayStart(final)), history_(final.historylist) {
  for (const auto& seat : final.players->playerslist) clocks_.push_back(seat->datagamescore->date);
  GameState state = platform::json::DeepCopy(start_);
  checkpoints_.push_back(platform::json::DeepCopy(state));
  for (std::size_t i = 0; i < history_.size(); ++i) {
    if (Play(state, i)) ++forced_;
    // Checkpoint k holds the state after k * kCheckpoint shots; checkpoint 0 is the start itself.
    if ((i + 1) % kCheckpoint == 0) checkpoints_.push_back(platform::json::DeepCopy(state));
  }
}

bool MatchReplay::Play(GameState& state, std::size_t i) const {
  const GameHistory& entry = history_[i];
  const int seat = entry.playerindex;
  const std::string clock = seat >= 0 && seat < static_cast<int>(clocks_.size())
                                ? clocks_[static_cast<std::size_t>(seat)]
                                : std::string{};
  ShotReport report = ResolveShot(state, entry, clock);
  if (!report.fired && report.refusal == ShotRefusal::notOnTurn) {
    // The history is the authority on who fired: a seat that left passed its turns unseen.
    state.gameTurn->playerturnindex = seat;
    // One retry only: a second refusal, or a first one for another reason, is forced below.
    report = ResolveShot(state, entry, clock);
  }
  if (report.fired) return false;
  // Shown as recorded: the entry and its hits on the fleet.
  platform::Log("replay: shot ", i, " shown as recorded: ", ShotRefusalName(report.refusal));
  state.historylist.push_back(entry);
  // An entry aimed at no existing sea stays in the history but touches no deck.
  if (entry.fieldindex < 0 || entry.fieldindex >= static_cast<int>(state.dataField.size()))
    return true;
  for (auto& ship : state.dataField[static_cast<std::size_t>(entry.fieldindex)]->shipslist)
    for (auto& deck : ship.decks)
      for (const auto& cell : entry.cellslist)
        if (cell.index == deck.index && deck.result != ShootType::hit) {
          // Only a deck not yet hit costs the ship a life, so a repeated cell is not counted
          // twice.
          deck.result = ShootType::hit;
          ship.life = std::max(0, ship.life - 1);
        }
  return true;
}

GameState MatchReplay::StateAt(int n) const {
  n = std::clamp(n, 0, Shots());
  // For n = 70 this picks checkpoint 2, the state after 64 shots, and the loop plays entries 64 to
  // 69.
  const int from = std::min(n / kCheckpoint, static_cast<int>(checkpoints_.size()) - 1);
  GameState state = platform::json::DeepCopy(checkpoints_[static_cast<std::size_t>(from)]);
  for (int i = from * kCheckpoint; i < n; ++i) Play(state, static_cast<std::size_t>(i));
  return state;
}

}  // namespace nf
