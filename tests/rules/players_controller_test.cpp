// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/players_controller.h"

#include <string>
#include <vector>

#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

// Exercises the seat and turn rules against the shared game state. Most tests build a match from a
// string of marks, set the turn or a player's type by hand, call the controller and read the
// outcome back from that same state. A seat can be out through its score or gone through its net
// status, and the two are marked separately because some rules look at only one of them. Seats
// starts a new match, so whatever a test sets on a seat comes after it.
class PlayersTest : public RulesFixture {
 protected:
  // Seats marked out ('o'), gone but not yet out ('l') or playing ('.'), one letter a seat.
  static void Seats(const std::string& marks) {
    // The string's length is the number of seats, so ".l.l" makes four; a '.' leaves its seat as
    // NewMatch made it.
    NewMatch(static_cast<int>(marks.size()));
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i] == 'o') Seat(i).datagamescore->resultat = ScoreResultat::outgame;
      if (marks[i] == 'l') Seat(i).netdatalogin->status = PlayerNetStatus::leftgame;
    }
  }
  // A reference, so a test can set the turn through it as well as read it.
  static int& Turn() { return State().gameTurn->playerturnindex; }
};

TEST_F(PlayersTest, PrepareMakesHumanSeats) {
  // The seat count is the index plus two, held at nine: 3 gives 5, and 12 stops at 9 instead of
  // giving 14.
  const struct { int indexcountplayers, seats; } cases[] = {{0, 2}, {3, 5}, {7, 9}, {12, 9}};
  for (const auto& c : cases) {
    State().gameSettings->indexcountplayers = c.indexcountplayers;
    PlayersRules().Prepare();
    ASSERT_EQ(static_cast<int>(State().players->playerslist.size()), c.seats)
        << "indexcountplayers " << c.indexcountplayers;
    for (int i = 0; i < c.seats; ++i) {
      EXPECT_EQ(Seat(i).dataplayer->playerindex, i);
      EXPECT_EQ(Seat(i).dataplayer->playertype, PlayerType::Human);
      EXPECT_EQ(Seat(i).netdatalogin->netindex, std::to_string(i));
    }
  }
}

TEST_F(PlayersTest, TurnPassesOverSeatsOutAndGone) {
  // The search starts after the current seat and wraps: "o..o" from 2 passes over 3 and 0 and
  // stops at 1. With nobody else playing the turn stays put, even when its own seat is out, and -1
  // leads to seat 0.
  const struct {
    const char* seats;
    int from, to;
  } cases[] = {
      {"....", 0, 1},      {"....", 3, 0}, {"..o.", 1, 3}, {"..o.", 3, 0},
      {".oo", 0, 0},       {".l..", 0, 2}, {"ol.l", 2, 2}, {"o..o", 2, 1},
      {".........", 8, 0}, {"oooo", 1, 1}, {"..", -1, 0},
  };
  for (const auto& c : cases) {
    Seats(c.seats);
    Turn() = c.from;
    PlayersRules().MoveTurnToNextPlayer();
    EXPECT_EQ(Turn(), c.to) << c.seats << " from seat " << c.from;
    EXPECT_EQ(PlayersRules().GetCurrentlyTurnPlayer(), State().players->playerslist[c.to]);
  }
}

TEST_F(PlayersTest, PlayersGoneAreMarkedOut) {
  Seats(".l.l");
  // The order of these counts matters. A gone seat still counts as not out at first, hence 4; once
  // both counts have run, seats 1 and 3 are marked out, and the same question gives 2.
  EXPECT_EQ(PlayersRules().CheckCountPlayersNoOutGame(), 4);
  EXPECT_EQ(PlayersRules().CheckCountPlayersNoLeftGame(), 2);
  for (int i : {1, 3}) EXPECT_EQ(Seat(i).datagamescore->resultat, ScoreResultat::outgame) << i;
  for (int i : {0, 2}) EXPECT_EQ(Seat(i).datagamescore->resultat, ScoreResultat::ingame) << i;
  EXPECT_EQ(PlayersRules().CheckCountPlayersNoOutGame(), 2);
}

TEST_F(PlayersTest, DeviceThatPlaysForRobots) {
  // The first seat that has not left is the one. Being out does not disqualify it, so "o.." still
  // gives 0; -1 means everyone has left.
  const struct {
    const char* seats;
    int device;
  } cases[] = {{"...", 0}, {"l..", 1}, {"ll.", 2}, {"lll", -1}, {"o..", 0}};
  for (const auto& c : cases) {
    Seats(c.seats);
    EXPECT_EQ(PlayersRules().GetIndexNextPlayerForRobot(), c.device) << c.seats;
  }
}

TEST_F(PlayersTest, HumanStillInTheGame) {
  const struct {
    const char* what;
    int seat0type;
    const char* seats;
    bool human;
  } cases[] = {
      {"human playing", PlayerType::Human, "...", true},
      {"human's fleet destroyed", PlayerType::Human, "o..", false},
      {"human gone", PlayerType::Human, "l..", false},
      {"only robots", PlayerType::CPU, "...", false},
      {"an online player is no local human", PlayerType::Online, "...", false},
  };
  for (const auto& c : cases) {
    Seats(c.seats);
    // With the other seats made robots, the answer rests on seat 0 alone.
    for (int i = 1; i < 3; ++i) Seat(i).dataplayer->playertype = PlayerType::CPU;
    Seat(0).dataplayer->playertype = c.seat0type;
    EXPECT_EQ(PlayersRules().CheckHumanInGame(), c.human) << c.what;
  }
}

TEST_F(PlayersTest, PlayerWhoseTurnItIsLeft) {
  Seats("..l");
  Seat(2).dataplayer->playername = "Anna";
  Turn() = 1;
  // Seat 2 has left, but the turn is on seat 1, so nothing is reported yet.
  EXPECT_TRUE(PlayersRules().MarkLeftCurrentTurnPlayers().empty());
  Turn() = 2;
  const auto left = PlayersRules().MarkLeftCurrentTurnPlayers();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], State().players->playerslist[2]);
  // A turn on no seat gives an empty list.
  Turn() = -1;
  EXPECT_TRUE(PlayersRules().MarkLeftCurrentTurnPlayers().empty());
}

TEST_F(PlayersTest, LookupsAndCounters) {
  Seats("...");
  Seat(2).netdatalogin->netindex = "abc";
  EXPECT_EQ(PlayersRules().GetIndexPlayerArrowByNetIndex("abc"), 2);
  EXPECT_EQ(PlayersRules().GetIndexPlayerArrowByNetIndex("1"), 1);
  // An unknown net index gives 0, which a caller cannot tell from a real match on seat 0.
  EXPECT_EQ(PlayersRules().GetIndexPlayerArrowByNetIndex("nobody"), 0);

  EXPECT_EQ(PlayersRules().GetPlayerByListIndex(3), nullptr);
  EXPECT_EQ(PlayersRules().GetPlayerByListIndex(-1), nullptr);
  Seat(1).datagamescore->pass = 3;
  PlayersRules().DropPass(1);
  PlayersRules().DropPass(7);  // no such seat: nothing happens
  EXPECT_EQ(Seat(1).datagamescore->pass, 0);
}

TEST_F(PlayersTest, RandomFirstTurnReachesEverySeat) {
  Seats(".....");
  std::vector<int> seen(5, 0);
  for (int n = 0; n < 200; ++n) {
    PlayersRules().SetRandomTurn();
    // These stop the test at once, since the turn indexes the vector below.
    ASSERT_GE(Turn(), 0);
    ASSERT_LT(Turn(), 5);
    ++seen[Turn()];
  }
  for (int i = 0; i < 5; ++i) EXPECT_GT(seen[i], 0) << i;
}

}  // namespace
}  // namespace nf::testing
