#include "server/table/table_rules.h"

#include "core/enums.h"

namespace nfserver::table {

void HideTokens(nf::Player& player) {
  if (!player.netdatalogin) player.netdatalogin = nf::New<nf::NetDataLogin>();
  player.netdatalogin->gametoken.clear();
  player.netdatalogin->regtoken.clear();
}

void HideTokens(nf::GameState& state) {
  if (!state.players) return;
  for (auto& p : state.players->playerslist)
    if (p) HideTokens(*p);
}

int NextPlayerForRobot(const nf::GameState& state) {
  const auto& seats = state.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i]->netdatalogin->status == nf::PlayerNetStatus::ingame)
      return seats[i]->dataplayer->playerindex;
  return -1;
}

int TurnSender(const nf::GameState& table) {
  const auto& seats = table.players->playerslist;
  const int on_turn = table.gameTurn->playerturnindex;
  if (on_turn < 0 || on_turn >= static_cast<int>(seats.size())) return -1;
  const auto& player = *seats[static_cast<std::size_t>(on_turn)];
  const bool robot = player.dataplayer->playertype == nf::PlayerType::CPU;
  const bool gone = player.netdatalogin->status == nf::PlayerNetStatus::leftgame;
  if (robot || gone) return NextPlayerForRobot(table);
  return on_turn;
}

bool FleetsUnchanged(const nf::GameState& before, const nf::GameState& after) {
  if (before.dataField.size() != after.dataField.size()) return false;
  for (std::size_t f = 0; f < before.dataField.size(); ++f) {
    const auto& a = before.dataField[f]->shipslist;
    const auto& b = after.dataField[f]->shipslist;
    if (a.size() != b.size()) return false;
    for (std::size_t s = 0; s < a.size(); ++s) {
      if (a[s].index != b[s].index || a[s].direct != b[s].direct) return false;
      if (a[s].decks.size() != b[s].decks.size()) return false;
      for (std::size_t d = 0; d < a[s].decks.size(); ++d)
        if (a[s].decks[d].index != b[s].decks[d].index) return false;
    }
  }
  return true;
}

const char* VerdictName(TurnVerdict verdict) {
  switch (verdict) {
    case TurnVerdict::kAccepted:
      return "accepted";
    case TurnVerdict::kNotEntitled:
      return "sender not entitled";
    case TurnVerdict::kMovedOn:
      return "table moved on";
    case TurnVerdict::kNotRunning:
      return "match not running";
    case TurnVerdict::kBadShape:
      return "seats or seas differ";
    case TurnVerdict::kFleetMoved:
      return "fleet moved";
    case TurnVerdict::kBadHistory:
      return "history not one entry longer";
  }
  return "?";
}

TurnVerdict CheckTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat) {
  const auto& turn = *table.gameTurn;
  if (turn.gameturnindex < 1 || turn.gameFinishStatus.finishgame != 0)
    return TurnVerdict::kNotRunning;
  if (sender_seat < 0 || sender_seat != TurnSender(table)) return TurnVerdict::kNotEntitled;
  if (posted.gameTurn->gameturnindex != turn.gameturnindex) return TurnVerdict::kMovedOn;
  if (!nf::GameStateValid(posted) ||
      posted.players->playerslist.size() != table.players->playerslist.size() ||
      posted.dataField.size() != table.dataField.size())
    return TurnVerdict::kBadShape;
  if (!FleetsUnchanged(table, posted)) return TurnVerdict::kFleetMoved;

  const auto& before = table.historylist;
  const auto& after = posted.historylist;
  const std::size_t growth = turn.gameturnindex == 1 ? 0 : 1;
  if (after.size() != before.size() + growth) return TurnVerdict::kBadHistory;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (!(before[i] == after[i])) return TurnVerdict::kBadHistory;
  if (growth == 1 && after.back().playerindex != turn.playerturnindex)
    return TurnVerdict::kBadHistory;
  return TurnVerdict::kAccepted;
}

nf::GameState AcceptTurn(const nf::GameState& table, nf::GameState posted) {
  auto& seats = posted.players->playerslist;
  const auto& kept = table.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    seats[i]->netdatalogin = nf::New<nf::NetDataLogin>(*kept[i]->netdatalogin);
    seats[i]->netdatalogin->error.clear();
    seats[i]->dataplayer->playertype = kept[i]->dataplayer->playertype;
  }
  HideTokens(posted);
  auto turn = nf::New<nf::GameTurn>(*posted.gameTurn);
  turn->netindex = table.gameTurn->netindex;
  turn->gameturnindex = table.gameTurn->gameturnindex + 1;
  turn->timestreamsecond = 0;
  turn->gameMessage = nf::GameMessage{};
  posted.gameTurn = turn;
  return posted;
}

int FirstFreeSeat(const nf::GameState& state) {
  const auto& seats = state.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i]->netdatalogin->netindex == kFreeSeat) return static_cast<int>(i);
  return -1;
}

bool HasFreeSeat(const nf::GameState& state) {
  return FirstFreeSeat(state) >= 0;
}

}  // namespace nfserver::table
