// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/rules_fixture.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

// Checks scoring from the points of one seat up to the stored table of best players. Match tests
// lay out seats with Seats, settle them through the controller and read the figures back from the
// same seats. Table tests build players with TablePlayer and merge them with
// UpdateLocalBestPlayers, whose result GetLocalBestPlayers then reads from the store. The rules on
// percentages and ranks are static and need no match. In a match the score has to be in place
// before CalculateResults, because that call adds to it and books the total as experience.
class ScoreTest : public RulesFixture {
 protected:
  static ScoreController& Score() { return *Core().scoreController; }

  // Seat i gets score scores[i], standing results[i] and a date i seconds after noon, so that
  // lower seats come first among equal scores.
  static void Seats(const std::vector<int>& scores, const std::vector<int>& results) {
    // NewMatch marks every seat as in the game, so it has to run before the loop writes the
    // standings. It needs two seats or more, since the setting it fills is the seat count minus 2.
    NewMatch(static_cast<int>(scores.size()));
    for (size_t i = 0; i < scores.size(); ++i) {
      auto& s = *Seat(static_cast<int>(i)).datagamescore;
      s.score = scores[i];
      s.resultat = results[i];
      // One digit completes the seconds, so seat 3 gets 12:00:03. An eleventh seat would make the
      // text an invalid time.
      s.date = "2026/03/01 12:00:0" + std::to_string(i);
      // Ratings differ by seat, 0.5 for seat 0 and 1.5 for seat 1, so a rating booked from the
      // wrong seat would show.
      s.rating = 0.5f + static_cast<float>(i);
      Seat(static_cast<int>(i)).dataplayer->playername = "P" + std::to_string(i);
    }
  }

  // GetTopScore adds an entry when the seat has none for the field in play, so even a read through
  // Top can change the seat.
  static DataTopScore::Data& Top(int seat) { return Score().GetTopScore(Seat(seat)); }

  static Ref<Player> TablePlayer(const std::string& name, int type, int exp,
                                 const std::string& date = "2026/01/01 00:00:00") {
    auto p = New<Player>();
    p->dataplayer->playername = name;
    p->dataplayer->playertype = type;
    // A negative exp leaves the list of long-term figures empty, which is a different case from an
    // entry that holds 0 experience.
    if (exp >= 0) {
      DataTopScore::Data d;
      d.field = 10;
      d.exp = exp;
      d.date = date;
      p->datatopscore->datalist.push_back(d);
    }
    return p;
  }

  static std::vector<std::string> Names(const BestPlayers& table) {
    std::vector<std::string> out;
    for (const auto& p : table.players) out.push_back(p->dataplayer->playername);
    return out;
  }
};

constexpr int in = ScoreResultat::ingame;
constexpr int out = ScoreResultat::outgame;

// The survivor goes in with 20 + 10 + 10 = 40 points and collects the 12 of the sunk seat, which
// makes 52. The sunk seat keeps its own 12 and has them booked as experience.
TEST_F(ScoreTest, SurvivorCollectsThePointsOfTheSunk) {
  // A sinks all ten of B's ships alone: 20 decks, 10 first hits, 10 sinkings.
  Seats({0, 12}, {in, out});
  auto& a = *Seat(0).datagamescore;
  a.hit = 20;
  a.discovered = 10;
  a.destroyed = 10;
  ScoreController::CalculateInGameScore(a);
  // The 52 expected below builds on this 40, so the test stops here if it is wrong.
  ASSERT_EQ(a.score, 40);

  Score().CalculateResults();
  EXPECT_EQ(a.score, 52);
  EXPECT_EQ(a.resultat, ScoreResultat::win);
  EXPECT_EQ(Top(0).exp, 52);
  EXPECT_EQ(Top(0).win, 1);
  EXPECT_EQ(Top(0).draw, 0);
  EXPECT_FLOAT_EQ(Top(0).rating, 0.5f);
  EXPECT_EQ(Seat(1).datagamescore->resultat, ScoreResultat::outgame);
  EXPECT_EQ(Top(1).exp, 12);
  EXPECT_EQ(Top(1).win, 0);
  // Settling the match books no loss for the seat that went out; CalculateResultsSingleOutGame is
  // what counts one.
  EXPECT_EQ(Top(1).lose, 0);
  EXPECT_EQ(Top(0).field, 10);
}

// The last seat still in the game collects the scores of those who are out, and only then is the
// top score compared. With 10, 3 and 7 and the third seat out, the second rises to 3 + 7 = 10 and
// draws with the first. With 10, 2 and 3 it reaches only 5, so the first wins and the second is
// left at endgame. A top score of 0 gives no win.
TEST_F(ScoreTest, ResultsWithDrawsAndStandings) {
  const int win = ScoreResultat::win, draw = ScoreResultat::draw, end = ScoreResultat::endgame;
  const struct {
    const char* name;
    std::vector<int> scores, results;
    std::vector<int> finalscores, finalresults, exp, wins, draws;
  } cases[] = {
      {"survivor ties the one who went out",
       {0, 12},
       {in, out},
       {12, 12},
       {draw, draw},
       {12, 12},
       {0, 0},
       {1, 1}},
      {"a later seat ties the first two",
       {0, 12, 0},
       {out, out, in},
       {0, 12, 12},
       {out, draw, draw},
       {0, 12, 12},
       {0, 0, 0},
       {0, 1, 1}},
      {"two still afloat: the last one collects and ties",
       {10, 3, 7},
       {in, in, out},
       {10, 10, 7},
       {draw, draw, out},
       {10, 10, 7},
       {0, 0, 0},
       {1, 1, 0}},
      {"two still afloat without a tie: the first of them wins",
       {10, 2, 3},
       {in, in, out},
       {10, 5, 3},
       {win, end, out},
       {10, 5, 3},
       {1, 0, 0},
       {0, 0, 0}},
      {"the survivor wins above a draw further down",
       {5, 4, 4},
       {in, out, out},
       {13, 4, 4},
       {win, out, out},
       {13, 4, 4},
       {1, 0, 0},
       {0, 0, 0}},
      {"a survivor without points ends the game with nothing",
       {0, 0},
       {in, out},
       {0, 0},
       {end, out},
       {0, 0},
       {0, 0},
       {0, 0}},
      {"nobody afloat changes nothing",
       {6, 9},
       {out, out},
       {6, 9},
       {out, out},
       {0, 0},
       {0, 0},
       {0, 0}},
  };
  for (const auto& c : cases) {
    // The expected experience of each row starts from zero, so the new match must not carry over
    // long-term figures from the row before.
    Seats(c.scores, c.results);
    Score().CalculateResults();
    for (size_t i = 0; i < c.scores.size(); ++i) {
      const int seat = static_cast<int>(i);
      const auto& s = *Seat(seat).datagamescore;
      EXPECT_EQ(s.score, c.finalscores[i]) << c.name << ", seat " << i;
      EXPECT_EQ(s.resultat, c.finalresults[i]) << c.name << ", seat " << i;
      // The list is read directly because Top would create a missing entry. An empty list counts
      // as zeros, so the rows that expect nothing pass with or without an entry.
      const auto& list = Seat(seat).datatopscore->datalist;
      const int exp = list.empty() ? 0 : list[0].exp;
      const int wins = list.empty() ? 0 : list[0].win;
      const int draws = list.empty() ? 0 : list[0].draw;
      EXPECT_EQ(exp, c.exp[i]) << c.name << ", seat " << i;
      EXPECT_EQ(wins, c.wins[i]) << c.name << ", seat " << i;
      EXPECT_EQ(draws, c.draws[i]) << c.name << ", seat " << i;
    }
  }
}

TEST_F(ScoreTest, EqualScoresSortByTheEarlierAction) {
  Seats({5, 7, 7, 1}, {in, in, in, in});
  Seat(1).datagamescore->date = "2026/03/01 12:00:09";
  Seat(2).datagamescore->date = "2026/03/01 11:59:59";
  // Raising the last seat from 1 to 7 makes a three-way tie, with the seat of 5 points below it.
  Seat(3).datagamescore->score = 7;
  Seat(3).datagamescore->date = "not a date";
  std::vector<int> order;
  for (const auto& p : Score().PreResultatPlayerScoreInGame())
    order.push_back(p->dataplayer->playerindex);
  // Among the seats with 7 points, 11:59:59 comes before 12:00:09 and the unreadable date comes
  // last. That seat still stands ahead of the 5 points, since the date only decides between equal
  // scores.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 0}));
  // The list of the match keeps its seat order.
  EXPECT_EQ(Seat(0).dataplayer->playerindex, 0);
}

TEST_F(ScoreTest, ExistingEntryForTheFieldIsFoundAndNoneIsMadeTwice) {
  NewMatch(2);
  DataTopScore::Data other;
  other.field = 12;
  other.exp = 400;
  // The only entry is for field 12, so its 400 experience must not be handed out for a match on
  // field 10.
  Seat(0).datatopscore->datalist = {other};
  auto& made = Score().GetTopScore(Seat(0));
  EXPECT_EQ(made.field, 10);
  EXPECT_EQ(made.exp, 0);
  made.exp = 70;
  // The 70 was written through the returned reference, so finding it again shows that the second
  // call gives the same entry and not a fresh one.
  EXPECT_EQ(Score().GetTopScore(Seat(0)).exp, 70);
  EXPECT_EQ(Seat(0).datatopscore->datalist.size(), 2u);
}

// A seat that is already out books its 9 points and its rating and gets one loss, without the
// whole match being settled.
TEST_F(ScoreTest, LeavingAfterLosingTheFleetCountsALoss) {
  Seats({9, 0}, {out, in});
  Seat(0).datagamescore->rating = 3.25f;
  Score().CalculateResultsSingleOutGame(Seat(0));
  EXPECT_EQ(Top(0).exp, 9);
  EXPECT_EQ(Top(0).lose, 1);
  EXPECT_FLOAT_EQ(Top(0).rating, 3.25f);
}

TEST(ScoreRules, PercentHitTruncates) {
  // 7 of 9 is 77.7 and gives 77. No shots at all give 0 instead of a division by zero. The rows 29
  // and 57 of 100 catch a floating-point fraction multiplied by 100, which can land just below the
  // whole number and truncate to 28 or 56.
  const struct {
    int hit, total, percent;
  } cases[] = {{7, 9, 77},    {0, 0, 0},     {3, 0, 0},
               {9, 9, 100},   {1, 3, 33},    {2, 3, 66},
               {29, 100, 29}, {57, 100, 57}, {1000000, 1000000, 100}};
  for (const auto& c : cases) {
    DataGameScore s;
    s.hit = c.hit;
    s.totalshoot = c.total;
    EXPECT_EQ(ScoreController::CalculatePercentHit(s), c.percent) << c.hit << "/" << c.total;
  }
}

TEST(ScoreRules, RanksAlongTheLadder) {
  // The indicator is the share of the way from prev to next: 2000 lies between 1000 and 3000, so
  // (2000 - 1000) / 2000 = 0.5. A threshold belongs to the rank it opens, so 999 is rank 0 and
  // 1000 is rank 1. The last rank has no next threshold and reports 0, 0 and a full indicator.
  // Negative experience counts as the start of rank 0.
  const struct {
    int exp, lvl, prev, next;
    float indicator;
  } cases[] = {
      {0, 0, 0, 1000, 0.0f},        {999, 0, 0, 1000, 0.999f},
      {1000, 1, 1000, 3000, 0.0f},  {2000, 1, 1000, 3000, 0.5f},
      {6000, 3, 6000, 10000, 0.0f}, {152999, 16, 136000, 153000, 16999.0f / 17000.0f},
      {153000, 17, 0, 0, 1.0f},     {1000000, 17, 0, 0, 1.0f},
      {-40, 0, 0, 1000, 0.0f},
  };
  for (const auto& c : cases) {
    DataTopScore::Data entry;
    entry.exp = c.exp;
    PlayerLevel level;
    // The answer comes through a callback that captures locals by reference, so it has to be
    // called before CalculateLevel returns.
    bool answered = false;
    ScoreController::CalculateLevel(entry, [&](const PlayerLevel& l) {
      level = l;
      answered = true;
    });
    ASSERT_TRUE(answered);
    EXPECT_EQ(level.lvl, c.lvl) << "exp " << c.exp;
    EXPECT_EQ(level.prev, c.prev) << "exp " << c.exp;
    EXPECT_EQ(level.next, c.next) << "exp " << c.exp;
    EXPECT_FLOAT_EQ(level.indicator, c.indicator) << "exp " << c.exp;
    EXPECT_EQ(level.step, 1000) << "exp " << c.exp;
  }
}

TEST(ScoreRules, EveryRankHasAName) {
  // A rank added to the ladder needs a name in the text list too, or these two counts part.
  EXPECT_EQ(static_cast<int>(LocalizationText::index102().size()), ScoreController::rankcount);
}

TEST_F(ScoreTest, BestPlayersMergeByNameAndType) {
  BestPlayers first;
  first.players = {
      TablePlayer("Ann", PlayerType::Human, 30), TablePlayer("Bot", PlayerType::CPU, 50),
      TablePlayer("Zero", PlayerType::Human, 0), TablePlayer("Blank", PlayerType::Human, -1)};
  Score().UpdateLocalBestPlayers(first);
  const int saves = Saves();
  EXPECT_GT(saves, 0);
  // Experience sorts the table in descending order. Zero, with 0 experience, and Blank, with no
  // entry, are not taken in.
  EXPECT_EQ(Names(Score().GetLocalBestPlayers()), (std::vector<std::string>{"Bot", "Ann"}));

  // Ann again with more experience, and an Ann who is a robot: two different entries.
  BestPlayers second;
  second.players = {TablePlayer("Ann", PlayerType::Human, 80),
                    TablePlayer("Ann", PlayerType::CPU, 10)};
  // The human Ann is replaced, not summed: her 30 becomes 80 and not 110. The robot Ann becomes a
  // third entry.
  Score().UpdateLocalBestPlayers(second);
  const auto table = Score().GetLocalBestPlayers();
  ASSERT_EQ(Names(table), (std::vector<std::string>{"Ann", "Bot", "Ann"}));
  EXPECT_EQ(table.players[0]->dataplayer->playertype, PlayerType::Human);
  EXPECT_EQ(table.players[0]->datatopscore->datalist[0].exp, 80);
  EXPECT_EQ(table.players[2]->dataplayer->playertype, PlayerType::CPU);

  // The lookup goes by name and type, so it passes over the human Ann at the top and finds the
  // robot with 10.
  const auto found = ScoreController::GetPlayerByNameFromTopList(*second.players[1], table);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->datatopscore->datalist[0].exp, 10);
  EXPECT_FALSE(ScoreController::GetPlayerByNameFromTopList(*TablePlayer("Ann", 3, 1), table));
}

TEST_F(ScoreTest, RobotsStayOutWhenTheSettingSaysSo) {
  // The setting has to be off before the merge, which is where robots are filtered. Bot would
  // otherwise lead the table with 50.
  Config().configSystem.robotistopscore = false;
  BestPlayers match;
  match.players = {TablePlayer("Bot", PlayerType::CPU, 50),
                   TablePlayer("Me", PlayerType::Human, 5)};
  Score().UpdateLocalBestPlayers(match);
  EXPECT_EQ(Names(Score().GetLocalBestPlayers()), (std::vector<std::string>{"Me"}));
}

TEST_F(ScoreTest, TableKeepsTheBestHundredByExperienceThenDate) {
  BestPlayers match;
  // Experience runs from 1 to 60 twice, and the second round carries the earlier date.
  for (int i = 0; i < 120; ++i)
    match.players.push_back(TablePlayer("N" + std::to_string(i), PlayerType::Human, 1 + i % 60,
                                        i < 60 ? "2026/01/02 00:00:00" : "2026/01/01 00:00:00"));
  Score().UpdateLocalBestPlayers(match);
  const auto table = Score().GetLocalBestPlayers();
  ASSERT_EQ(table.players.size(), 100u);
  // 60 experience twice: the earlier date first.
  EXPECT_EQ(table.players[0]->dataplayer->playername, "N119");
  // N59 was added long before N119 and still comes second, so the date decides and not the order
  // of arrival.
  EXPECT_EQ(table.players[1]->dataplayer->playername, "N59");
  for (size_t i = 1; i < table.players.size(); ++i)
    EXPECT_GE(table.players[i - 1]->datatopscore->datalist[0].exp,
              table.players[i]->datatopscore->datalist[0].exp);
  // A hundred places hold 50 values twice each, 60 down to 11, so the 20 players with 1 to 10 drop
  // out.
  EXPECT_EQ(table.players.back()->datatopscore->datalist[0].exp, 11);
}

TEST_F(ScoreTest, DamagedStoredTableReadsAsEmptyOrLosesItsEmptyEntries) {
  // Valid JSON with a number in place of the list reads as an empty table, just like the broken
  // text below.
  Store().SetString(ScoreController::LocalScoreKey(), R"({"title":"x","players":7})");
  EXPECT_TRUE(Score().GetLocalBestPlayers().players.empty());
  Store().SetString(ScoreController::LocalScoreKey(), "{not json");
  EXPECT_TRUE(Score().GetLocalBestPlayers().players.empty());

  // An entry without long-term figures, stored by someone else, never breaks the merge.
  BestPlayers stored;
  stored.players = {TablePlayer("Empty", PlayerType::Human, -1),
                    TablePlayer("Old", PlayerType::Human, 20)};
  // The table is written straight to the store, because a merge would not take in a player without
  // figures.
  Store().SetString(ScoreController::LocalScoreKey(), platform::json::ToText(stored));
  BestPlayers match;
  match.players = {TablePlayer("New", PlayerType::Human, 40)};
  Score().UpdateLocalBestPlayers(match);
  // The stored entry without figures stays and sorts behind those with experience.
  EXPECT_EQ(Names(Score().GetLocalBestPlayers()),
            (std::vector<std::string>{"New", "Old", "Empty"}));
}

// One entry's figure of the wrong type costs that figure only: the table and its other entries
// stay.
TEST_F(ScoreTest, AStoredTableWithOneOddFigureKeepsEveryEntry) {
  BestPlayers stored;
  stored.title = "t";
  stored.players = {TablePlayer("Ann", PlayerType::Human, 30),
                    TablePlayer("Bob", PlayerType::Human, 20)};
  std::string text = platform::json::ToText(stored);
  // The search relies on JSON text without spaces. It can only meet Bob's figure, since Ann has
  // 30.
  const auto at = text.find(R"("exp":20)");
  ASSERT_NE(at, std::string::npos);
  // The length 8 covers the key in its quotes, the colon and the two digits.
  text.replace(at, 8, R"("exp":"20")");
  Store().SetString(ScoreController::LocalScoreKey(), text);
  const auto table = Score().GetLocalBestPlayers();
  EXPECT_EQ(Names(table), (std::vector<std::string>{"Ann", "Bob"}));
  ASSERT_EQ(table.players.size(), 2u);
  EXPECT_EQ(table.players[0]->datatopscore->datalist[0].exp, 30);
  // Bob's exp falls back to 0 while his field stays 10, and reading does not drop him for having
  // no experience.
  EXPECT_EQ(table.players[1]->datatopscore->datalist[0].exp, 0);
  EXPECT_EQ(table.players[1]->datatopscore->datalist[0].field, 10);
}

TEST_F(ScoreTest, BestPlayersForDisplayForgetMatchFigures) {
  auto p = TablePlayer("Ann", PlayerType::Human, 30);
  // A figure of the finished match, there to show that it does not reach the displayed list while
  // the experience does.
  p->datagamescore->score = 99;
  BestPlayers match;
  match.players = {p};
  Score().UpdateLocalBestPlayers(match);
  const auto shown = Score().GetBestPlayers();
  ASSERT_EQ(shown.players.size(), 1u);
  EXPECT_EQ(shown.players[0]->datagamescore->score, 0);
  EXPECT_EQ(shown.players[0]->datatopscore->datalist[0].exp, 30);
}

TEST_F(ScoreTest, MatchEndToTableCarriesExperienceOver) {
  Seats({0, 12}, {in, out});
  Seat(0).datagamescore->hit = 20;
  Seat(0).datagamescore->discovered = 10;
  Seat(0).datagamescore->destroyed = 10;
  ScoreController::CalculateInGameScore(*Seat(0).datagamescore);
  Score().CalculateResults();
  BestPlayers match;
  // These are the players of the running match themselves, which is why the end of the test
  // changes one of them after the merge.
  match.players = State().players->playerslist;
  Score().UpdateLocalBestPlayers(match);
  const auto table = Score().GetLocalBestPlayers();
  ASSERT_EQ(Names(table), (std::vector<std::string>{"P0", "P1"}));
  EXPECT_EQ(table.players[0]->datatopscore->datalist[0].exp, 52);
  EXPECT_EQ(table.players[0]->datatopscore->datalist[0].win, 1);
  // The stored copy is not the seat's record: a later change of the seat leaves it alone.
  Top(0).exp = 1;
  EXPECT_EQ(Score().GetLocalBestPlayers().players[0]->datatopscore->datalist[0].exp, 52);
}

TEST_F(ScoreTest, ActionStampsTheDate) {
  NewMatch(2);
  Seat(0).datagamescore->date = "2000/01/01 00:00:00";
  Score().SetGameScorePlayerFromHistory(Seat(0));
  const auto& date = Seat(0).datagamescore->date;
  // The form is 2026/03/01 12:00:00, 19 characters. The size is asserted first because the checks
  // below index into the text.
  ASSERT_EQ(date.size(), 19u);
  EXPECT_NE(date, "2000/01/01 00:00:00");
  EXPECT_EQ(date[4], '/');
  EXPECT_EQ(date[10], ' ');
  EXPECT_EQ(date[16], ':');
}

}  // namespace
}  // namespace nf::testing
