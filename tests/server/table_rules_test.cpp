// SPDX-License-Identifier: GPL-3.0-or-later
// The turn rules on their own: who may send, what a turn may change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/table/table_rules.h"

#include "core/sample_match.h"
#include "platform/json_form.h"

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

// A table whose every sea has its last ship sunk.
nf::GameState TableWithTheLastShipsSunk() {
  auto table = Table();
  for (auto& field : table.dataField) {
    auto& sunk = field->shipslist[9];
    for (auto& deck : sunk.decks) deck.result = 0;
    sunk.life = 0;
  }
  return table;
}

// `table` with its match ended; the turn is a copy of its own, the rest is shared.
nf::GameState Ended(const nf::GameState& table) {
  auto ended = table;
  ended.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
  ended.gameTurn->gameFinishStatus.finishgame = 1;
  return ended;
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

TEST(CheckTurn, TakesOnlyTheSenderTheCounterAndOneNewEntryFromThePost) {
  const auto table = Table();
  auto moved = WithShot(table, 1);  // fleets in a post are not read
  moved.dataField[2]->shipslist[9].decks[0].index = 99;
  auto stale = WithShot(table, 1);
  stale.gameTurn->gameturnindex = 4;

  const struct {
    const char* what;
    nf::GameState posted;
    int sender;
    TurnVerdict verdict;
  } cases[] = {
      {"one entry by the player on turn", WithShot(table, 1), 1, TurnVerdict::kAccepted},
      {"a fleet moved in the post", moved, 1, TurnVerdict::kAccepted},
      {"sent by another seat", WithShot(table, 1), 2, TurnVerdict::kNotEntitled},
      {"sent by nobody proven", WithShot(table, 1), -1, TurnVerdict::kNotEntitled},
      {"nothing added", table, 1, TurnVerdict::kBadHistory},
      {"two entries", WithShot(WithShot(table, 1), 1), 1, TurnVerdict::kBadHistory},
      {"an old counter", stale, 1, TurnVerdict::kMovedOn},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckTurn(table, c.posted, c.sender), c.verdict) << c.what;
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

// A pass by the player on turn counts once his time is up, less a second; for a robot or a player
// who has gone, the device that plays for them passes at once.
TEST(PassAllowed, OnlyOnceTheTimeIsUpOrForRobotsAndLeavers) {
  const struct {
    const char* what;
    std::vector<int> types, status;
    int timerindex;  // 2: 30 seconds; 0: no limit
    int sender;
    std::int64_t elapsed_ms;
    bool allowed;
  } cases[] = {
      {"at once", {2, 2, 2}, {1, 1, 1}, 2, 1, 0, false},
      {"a second and a bit early", {2, 2, 2}, {1, 1, 1}, 2, 1, 28900, false},
      {"a second early", {2, 2, 2}, {1, 1, 1}, 2, 1, 29000, true},
      {"late", {2, 2, 2}, {1, 1, 1}, 2, 1, 40000, true},
      {"no time limit, however late", {2, 2, 2}, {1, 1, 1}, 0, 1, 3600000, false},
      {"a leaver, by the first connected seat", {2, 2, 2}, {1, 0, 1}, 0, 0, 0, true},
      {"a leaver, by another seat", {2, 2, 2}, {1, 0, 1}, 2, 2, 40000, false},
      {"a robot, by the first connected seat", {2, 0, 2}, {1, 1, 1}, 2, 0, 0, true},
  };
  for (const auto& c : cases) {
    auto table = Table(c.types, c.status);
    table.gameSettings->indextimerstarted = c.timerindex;
    EXPECT_EQ(nfserver::table::PassAllowed(table, c.sender, c.elapsed_ms), c.allowed) << c.what;
  }
}

TEST(NextTable, CountsOnClearsTheClockAndChatAndBlanksTokens) {
  auto table = Table({2, 2, 2}, {1, 0, 1});
  table.players->playerslist[2]->netdatalogin->gametoken = "secret";
  table.gameTurn->gameMessage.text = "a chat line";
  table.gameTurn->timestreamsecond = 12;
  const auto next = nfserver::table::NextTable(table);
  EXPECT_EQ(next.gameTurn->gameturnindex, 6);
  EXPECT_EQ(next.gameTurn->gameMessage.text, "");
  EXPECT_EQ(next.gameTurn->timestreamsecond, 0);
  EXPECT_EQ(next.players->playerslist[2]->netdatalogin->gametoken, "");
  EXPECT_EQ(table.players->playerslist[2]->netdatalogin->gametoken, "secret") << "a copy";
}

// Each seated player sees his own fleet whole and of the others only the sunk ships.
TEST(SeatView, LeavesOutTheOtherSeatsShipsAfloat) {
  auto table = TableWithTheLastShipsSunk();
  table.dataField[2]->shipslist[0].decks[0].result = 0;  // hit, still afloat
  table.dataField[2]->shipslist[0].life -= 1;
  const auto view = nfserver::table::SeatView(table, 1);
  EXPECT_EQ(view.dataField[1]->shipslist.size(), 10u) << "his own fleet is whole";
  for (int other : {0, 2}) {
    ASSERT_EQ(view.dataField[other]->shipslist.size(), 1u) << "sea " << other;
    EXPECT_EQ(view.dataField[other]->shipslist[0].index, 9) << "sea " << other;
  }
  EXPECT_EQ(table.dataField[0]->shipslist.size(), 10u) << "the table itself keeps them";
  EXPECT_EQ(nf::GameStateProblem(view, {.hiddenFleets = true}), "");

  table.gameTurn->gameFinishStatus.finishgame = 1;
  for (const auto& sea : nfserver::table::SeatView(table, 1).dataField)
    EXPECT_EQ(sea->shipslist.size(), 10u) << "an ended match shows every fleet";
}

// The view written straight from the table is the text of the view made as a copy, for every
// seat, a seat that is none, a sea never made and a match that has ended.
TEST(SeatView, TheViewWrittenFromTheTableIsTheTextOfTheViewMadeAsACopy) {
  auto table = TableWithTheLastShipsSunk();
  table.dataField[2]->shipslist[0].life -= 1;
  auto unmade = table;
  unmade.dataField[0] = nullptr;
  auto ended = Ended(table);
  for (const auto* t : {&table, &unmade, &ended})
    for (int seat : {-1, 0, 1, 2, 3}) {
      std::string written = "x";
      nfserver::table::AppendSeatView(written, *t, seat);
      EXPECT_EQ(written, "x" + platform::json::ToText(nfserver::table::SeatView(*t, seat)))
          << "seat " << seat;
    }
}

// A poll's table is its cut with the poll's own clock and chat line put in: byte for byte the
// text of the seat's view holding them, and the text the general JSON tree makes of that view
// (the way it was cut before), with names in other scripts, quotes, control characters and bytes
// that are not UTF-8.
TEST(SeatView, ThePollsCutWithItsClockAndChatLineIsTheTextOfThatView) {
  using nlohmann::ordered_json;
  auto table = Table();
  table.players->playerslist[0]->dataplayer->playername = "Адмирал \"Ё\" \x01\t\\ \xf0\x9f\x9a\xa2";
  table.players->playerslist[1]->dataplayer->playername = "bad \xff\xfe end";
  table.dataField[2]->shipslist[0].life = 0;
  table.gameTurn->timestreamsecond = 44;
  table.gameTurn->gameMessage.text = "the line the table was stored with";
  auto ended = Ended(table);
  nf::GameMessage line;
  line.netindex = "11";
  line.text = "Огонь! \"x\" </script>";
  line.fromindex = "10";
  for (const auto* t : {&table, &ended})
    for (int seat : {0, 1, 2}) {
      const auto cut = nfserver::table::CutSeatView(*t, seat);
      ASSERT_TRUE(cut) << "seat " << seat;
      for (const auto& message : {line, nf::GameMessage{}}) {
        const std::string polled =
            cut->head + "17" + cut->middle + platform::json::ToText(message) + cut->tail;
        auto view = nfserver::table::SeatView(*t, seat);
        view.gameTurn->timestreamsecond = 17;
        view.gameTurn->gameMessage = message;
        EXPECT_EQ(polled, platform::json::ToText(view)) << "seat " << seat;
        auto tree =
            ordered_json::parse(platform::json::ToText(nfserver::table::SeatView(*t, seat)));
        tree["gameTurn"]["timestreamsecond"] = 17;
        tree["gameTurn"]["gameMessage"] = ordered_json::parse(platform::json::ToText(message));
        EXPECT_EQ(polled, tree.dump()) << "seat " << seat;
      }
    }
}

}  // namespace
