// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/score_controller.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/date_stamp.h"
#include "platform/log.h"
#include "platform/stored_record.h"

namespace nf {
namespace {

// A "yyyy/MM/dd HH:mm:ss" stamp as one number that orders like the time it names. A stamp that
// does not read as a time sorts after every real one, so a damaged record never jumps ahead.
long long DateOrder(const std::string& date) {
  // The trailing %c catches text after the seconds: a clean stamp fills exactly six fields, while
  // "2024/03/05 07:08:09x" fills seven and is refused, as is a stamp cut short.
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (std::sscanf(date.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
          6 ||
      mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
      s > 60 || y < 0)
    return std::numeric_limits<long long>::max();
  // Two decimal digits per part keep the order of time: 2024/03/05 07:08:09 becomes
  // 20240305070809, which needs the 64-bit type.
  return ((((static_cast<long long>(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

// The pointer leads into the player's own list, so it must not be kept across a change to that
// list.
const DataTopScore::Data* FirstEntry(const Player& player) {
  if (!player.datatopscore || player.datatopscore->datalist.empty()) return nullptr;
  return &player.datatopscore->datalist.front();
}

int ScoreOf(const Ref<Player>& player) {
  return player->datagamescore->score;
}

}  // namespace

void ScoreController::CalculateInGameScore(DataGameScore& playerScore) {
  playerScore.score = playerScore.hit + playerScore.discovered + playerScore.destroyed;
}

int ScoreController::CalculatePercentHit(const DataGameScore& playerScore) {
  if (playerScore.totalshoot <= 0) return 0;
  // In whole numbers, widened first: 29 hits of 100 shots are 29 %, not the 28.999... a
  // division in floating point gives before it is cut.
  return static_cast<int>(static_cast<long long>(playerScore.hit) * 100 / playerScore.totalshoot);
}

void ScoreController::SetGameScorePlayerFromHistory(Player& player) {
  player.datagamescore->date = DateStamp();
}

int ScoreController::FieldSize() const {
  return coreController.gameState->gameSettings->FieldSize();
}

// Sorting a copy of the references leaves playerslist alone, but the players themselves are
// shared: a change made through the result reaches the match.
std::vector<Ref<Player>> ScoreController::PreResultatPlayerScoreInGame() const {
  auto sorted = coreController.gameState->players->playerslist;
  std::stable_sort(sorted.begin(), sorted.end(), SortBestGameScores);
  return sorted;
}

// Needs datatopscore to be present. The reference points into a vector, so a later call that
// appends an entry for the same player can leave it dangling; use it at once.
ScoreController::Data& ScoreController::GetTopScore(Player& player) const {
  const int field = FieldSize();
  auto& list = player.datatopscore->datalist;
  for (auto& entry : list)
    if (entry.field == field) return entry;
  Data fresh;
  fresh.field = field;
  list.push_back(fresh);
  return list.back();
}

// Works in two passes: first the points of those who went out pass to the survivor, then the
// sorted players get their results and long-term figures. No player is left ingame at the end, so
// a second call finds no survivor and books nothing twice.
void ScoreController::CalculateResults() {
  const auto& players = coreController.gameState->players->playerslist;

  // Everyone who went out leaves his points to the player still afloat.
  int outsum = 0;
  Ref<Player> survivor;
  for (const auto& player : players) {
    const auto& score = *player->datagamescore;
    if (score.resultat == ScoreResultat::outgame) outsum += score.score;
    if (score.resultat == ScoreResultat::ingame) {
      platform::Log("выиграл игрок ", player->dataplayer->playername);
      survivor = player;
    }
  }
  // Without a player still ingame the match is not decided, and no result or long-term figure
  // changes.
  if (!survivor) return;
  // Must come before the sort, which ranks by the raised score. With 12 points of his own and
  // opponents out with 9 and 5, the survivor ends on 26.
  survivor->datagamescore->score += outsum;

  auto sorted = players;
  std::stable_sort(sorted.begin(), sorted.end(), SortBestGameScores);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    auto& player = *sorted[i];
    auto& score = *player.datagamescore;
    auto& top = GetTopScore(player);
    // A player without points keeps his long-term figures, though GetTopScore may already have
    // added an empty entry for this field size.
    if (score.score > 0) {
      int winmark = 0;
      int drawmark = 0;
      if (i == 0) {
        // Only the survivor can win, and only when no one else has as many points.
        if (score.resultat == ScoreResultat::ingame) {
          score.resultat = ScoreResultat::win;
          winmark = 1;
        }
        // A survivor with 0 points who inherits 9 from a single opponent ties with him at 9 to 9.
        // The win set just above is taken back before it is booked.
        if (sorted.size() >= 2 && ScoreOf(sorted[0]) == ScoreOf(sorted[1])) {
          sorted[0]->datagamescore->resultat = ScoreResultat::draw;
          sorted[1]->datagamescore->resultat = ScoreResultat::draw;
          winmark = 0;
          drawmark = 1;
        }
      } else if (score.score == ScoreOf(sorted[0])) {
        sorted[0]->datagamescore->resultat = ScoreResultat::draw;
        score.resultat = ScoreResultat::draw;
        drawmark = 1;
      }
      // For the survivor this includes the inherited points. The rating below is copied, not added
      // up.
      top.exp += score.score;
      top.win += winmark;
      top.draw += drawmark;
      top.rating = score.rating;
    }
    // Whoever is still ingame here neither won nor drew, so the match simply ends for him.
    if (score.resultat == ScoreResultat::ingame) score.resultat = ScoreResultat::endgame;
  }
}

// Books the points and the loss without ranking anyone. CalculateResults would add the same points
// again for a player who is still in the list then.
void ScoreController::CalculateResultsSingleOutGame(Player& player) {
  auto& top = GetTopScore(player);
  top.exp += player.datagamescore->score;
  top.lose += 1;
  top.rating = player.datagamescore->rating;
}

ScoreController::BestPlayers ScoreController::GetLocalBestPlayers() const {
  auto stored = platform::LoadRecord<BestPlayers>(LocalScoreKey());
  if (!stored) return {};
  // A damaged entry without its records counts as no entry at all.
  std::erase_if(stored->players, [](const Ref<Player>& p) {
    return !p || !p->dataplayer || !p->datagamescore || !p->datatopscore || !p->netdatalogin ||
           !p->netparameters;
  });
  return *stored;
}

ScoreController::BestPlayers ScoreController::GetBestPlayers() const {
  auto table = GetLocalBestPlayers();
  // Replaces the match scores in the loaded table alone; nothing is written back.
  for (auto& player : table.players) player->datagamescore = New<DataGameScore>();
  return table;
}

Ref<Player> ScoreController::GetPlayerByNameFromTopList(const Player& player,
                                                        const BestPlayers& bestPlayers) {
  for (const auto& entry : bestPlayers.players) {
    if (!entry) continue;
    // The type is part of the key, so a robot and a person of the same name keep separate entries.
    if (entry->dataplayer->playername == player.dataplayer->playername &&
        entry->dataplayer->playertype == player.dataplayer->playertype)
      return entry;
  }
  return nullptr;
}

// Loads the stored table, merges, sorts, cuts and saves it, in that order.
void ScoreController::UpdateLocalBestPlayers(const BestPlayers& bestplayers) {
  BestPlayers table = GetLocalBestPlayers();
  const bool robots = coreConfigController.configSystem.robotistopscore;
  for (const auto& player : bestplayers.players) {
    if (!player) continue;
    // A player without long-term figures has nothing to enter.
    const Data* first = FirstEntry(*player);
    if (!first || first->exp <= 0) continue;
    if (player->dataplayer->playertype == PlayerType::CPU && !robots) continue;

    Ref<Player> entry = GetPlayerByNameFromTopList(*player, table);
    if (!entry) {
      entry = New<Player>();
      table.players.push_back(entry);
    }
    // The figures are running totals already, so they replace the entry's old ones instead of
    // being added. The deep copy keeps the table apart from the live player.
    entry->datatopscore = platform::json::DeepCopy(player->datatopscore);
    entry->dataplayer->playername = player->dataplayer->playername;
    entry->dataplayer->playertype = player->dataplayer->playertype;
  }

  // Sorting has to precede the cut, so that the players dropped beyond the limit are the lowest
  // ones.
  std::stable_sort(table.players.begin(), table.players.end(), SortBestTopScores);
  if (table.players.size() > static_cast<std::size_t>(bestplayerslimit))
    table.players.resize(bestplayerslimit);

  if (!platform::SaveRecord(LocalScoreKey(), table))
    platform::Log("localscore: the table could not be stored");
}

ScoreController::PlayerLevel ScoreController::CalculateLevel(int exp) {
  // Experience below zero (a damaged record) is the rank of a new player, never a division by an
  // empty step.
  exp = std::max(exp, 0);
  PlayerLevel level;
  level.step = stepprogress;
  for (int i = 0; i < rankcount; ++i) {
    // The gaps grow by one step per rank, so rank i starts at step x i(i+1)/2: at 1, 3 and 6 steps
    // for ranks 1 to 3. Experience of 2 steps gives rank 1, with prev at 1 step, next at 3 and the
    // indicator at 0.5.
    level.next += i * level.step;
    if (exp < level.next) break;
    level.lvl = i;
    level.prev = level.next;
  }
  // At the top rank the loop runs out with prev equal to next, so the division would be by zero; a
  // full indicator is given instead.
  if (level.lvl < rankcount - 1) {
    level.indicator = static_cast<float>(static_cast<double>(exp - level.prev) /
                                         static_cast<double>(level.next - level.prev));
  } else {
    level.prev = 0;
    level.next = 0;
    level.indicator = 1.0f;
  }
  return level;
}

void ScoreController::CalculateLevel(const Data& netScore,
                                     const std::function<void(const PlayerLevel&)>& response) {
  const PlayerLevel level = CalculateLevel(netScore.exp);
  // An empty std::function throws when called, hence the check. The response runs before this
  // method returns.
  if (response) response(level);
}

bool ScoreController::SortBestGameScores(const Ref<Player>& a, const Ref<Player>& b) {
  const auto& sa = *a->datagamescore;
  const auto& sb = *b->datagamescore;
  if (sa.score != sb.score) return sa.score > sb.score;
  // Strict comparison, as the sort requires: equal stamps, or two unreadable ones, leave both
  // players in their former order.
  return DateOrder(sa.date) < DateOrder(sb.date);
}

bool ScoreController::SortBestTopScores(const Ref<Player>& a, const Ref<Player>& b) {
  const Data* ea = FirstEntry(*a);
  const Data* eb = FirstEntry(*b);
  // Two players without entries compare false both ways and so count as equal, which keeps the
  // ordering valid for the sort.
  if (!ea || !eb) return ea && !eb;
  if (ea->exp != eb->exp) return ea->exp > eb->exp;
  return DateOrder(ea->date) < DateOrder(eb->date);
}

}  // namespace nf
