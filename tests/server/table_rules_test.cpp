// The turn rules on their own: who may send, what a turn may change.
#include <gtest/gtest.h>

#include "server/table/table_rules.h"

#include "core/sample_match.h"

namespace {

using nfserver::table::CheckTurn;
using nfserver::table::TurnVerdict;

std::shared_ptr<nf::DataField> Fleet() {
  auto field = nf::New<nf::DataField>();
  field->shipslist = nf::testing::SampleFleet();
  field->maxStrike.resize(nf::kStrikeKinds);
  return field;
}

// Three seats in play, seat 1 on turn; `types` and `status` per seat.
nf::GameState Table(std::vector<int> types = {2, 2, 2}, std::vector<int> status = {1, 1, 1}) {
  nf::GameState s;
  for (std::size_t i = 0; i < types.size(); ++i) {
    auto p = nf::New<nf::Player>();
    p->dataplayer->playerindex = static_cast<int>(i);
    p->dataplayer->playertype = types[i];
    p->netdatalogin->netindex = std::to_string(10 + i);
    p->netdatalogin->status = status[i];
    s.players->playerslist.push_back(p);
    s.dataField.push_back(Fleet());
  }
  s.gameSettings->indexcountplayers = static_cast<int>(types.size()) - 2;
  s.gameTurn->playerturnindex = 1;
  s.gameTurn->gameturnindex = 5;
  return s;
}

nf::GameState WithShot(const nf::GameState& table, int shooter) {
  nf::GameState next = platform::json::DeepCopy(table);
  nf::GameHistory shot;
  shot.playerindex = shooter;
  shot.fieldindex = 0;
  shot.cellslist.push_back({55, 1});
  next.historylist.push_back(shot);
  next.gameTurn->playerturnindex = 2;
  return next;
}

TEST(TurnSender, PlayerOnTurnOrTheFirstConnectedSeatForRobotsAndTheGone) {
  const struct {
    const char* what;
    std::vector<int> types, status;
    int sender;
  } cases[] = {
      {"a person on turn sends his own turn", {2, 2, 2}, {1, 1, 1}, 1},
      {"a robot on turn: the first connected seat", {2, 0, 2}, {1, 1, 1}, 0},
      {"a gone player on turn: the first connected seat", {2, 2, 2}, {1, 0, 1}, 0},
      {"seat 0 gone too: the next connected one", {2, 0, 2}, {0, 1, 1}, 1},
      {"nobody connected: nobody", {2, 2, 2}, {0, 0, 0}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nfserver::table::TurnSender(Table(c.types, c.status)), c.sender) << c.what;
}

TEST(CheckTurn, AcceptsOneShotOfThePlayerOnTurnAndNothingElse) {
  const auto table = Table();
  auto moved = WithShot(table, 1);
  moved.dataField[2]->shipslist[9].decks[0].index = 99;
  auto sunk = WithShot(table, 1);  // hits and lives change; cells do not
  sunk.dataField[0]->shipslist[0].decks[0].result = 0;
  sunk.dataField[0]->shipslist[0].life = 3;
  auto stale = WithShot(table, 1);
  stale.gameTurn->gameturnindex = 4;
  auto extra_seat = WithShot(table, 1);
  extra_seat.players->playerslist.pop_back();
  extra_seat.dataField.pop_back();

  const struct {
    const char* what;
    nf::GameState posted;
    int sender;
    TurnVerdict verdict;
  } cases[] = {
      {"one shot by the player on turn", WithShot(table, 1), 1, TurnVerdict::kAccepted},
      {"a hit recorded on a fleet", sunk, 1, TurnVerdict::kAccepted},
      {"sent by another seat", WithShot(table, 1), 2, TurnVerdict::kNotEntitled},
      {"sent by nobody proven", WithShot(table, 1), -1, TurnVerdict::kNotEntitled},
      {"a shot in another's name", WithShot(table, 2), 1, TurnVerdict::kBadHistory},
      {"nothing added", table, 1, TurnVerdict::kBadHistory},
      {"two shots", WithShot(WithShot(table, 1), 1), 1, TurnVerdict::kBadHistory},
      {"a ship moved", moved, 1, TurnVerdict::kFleetMoved},
      {"an old counter", stale, 1, TurnVerdict::kMovedOn},
      {"a seat dropped", extra_seat, 1, TurnVerdict::kBadShape},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckTurn(table, c.posted, c.sender), c.verdict) << c.what;

  // A table with one shot behind it: the next turn may not rewrite that shot.
  auto played = WithShot(table, 1);
  played.gameTurn->playerturnindex = 1;
  auto rewritten = WithShot(played, 1);
  rewritten.historylist[0].cellslist[0].index = 56;
  EXPECT_EQ(CheckTurn(played, WithShot(played, 1), 1), TurnVerdict::kAccepted);
  EXPECT_EQ(CheckTurn(played, rewritten, 1), TurnVerdict::kBadHistory);
}

TEST(CheckTurn, CountdownEndsWithoutHistoryAndEndedMatchesTakeNoTurns) {
  auto countdown = Table();
  countdown.gameTurn->gameturnindex = 1;
  EXPECT_EQ(CheckTurn(countdown, countdown, 1), TurnVerdict::kAccepted);
  EXPECT_EQ(CheckTurn(countdown, WithShot(countdown, 1), 1), TurnVerdict::kBadHistory);

  auto waiting = Table();
  waiting.gameTurn->gameturnindex = 0;
  EXPECT_EQ(CheckTurn(waiting, waiting, 1), TurnVerdict::kNotRunning);
  auto ended = Table();
  ended.gameTurn->gameFinishStatus.finishgame = 1;
  EXPECT_EQ(CheckTurn(ended, WithShot(ended, 1), 1), TurnVerdict::kNotRunning);
}

TEST(AcceptTurn, KeepsTheServersFieldsAndBlanksTokens) {
  const auto table = Table({2, 2, 2}, {1, 0, 1});
  auto posted = WithShot(table, 1);
  posted.players->playerslist[1]->netdatalogin->status =
      1;  // a device may not bring a gone seat back
  posted.players->playerslist[0]->netdatalogin->netindex = "99";
  posted.players->playerslist[2]->netdatalogin->gametoken = "secret";
  posted.gameTurn->gameMessage.text = "forged chat";
  const auto next = nfserver::table::AcceptTurn(table, posted);
  EXPECT_EQ(next.gameTurn->gameturnindex, 6);
  EXPECT_EQ(next.gameTurn->gameMessage.text, "");
  EXPECT_EQ(next.players->playerslist[1]->netdatalogin->status, 0);
  EXPECT_EQ(next.players->playerslist[0]->netdatalogin->netindex, "10");
  EXPECT_EQ(next.players->playerslist[2]->netdatalogin->gametoken, "");
  EXPECT_EQ(next.historylist.size(), 1u);
  EXPECT_EQ(next.gameTurn->playerturnindex, 2);
}

}  // namespace
