// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/sample_match.h"

namespace nf {
namespace {

// Exercises GameStateProblem, which returns an empty text for a playable match and a description
// of the problem otherwise. Sample matches of each allowed size must pass; then tables of small
// spoiling functions each break a fresh sample, which must be refused. A second form of the check,
// chosen through StateCheck, accepts fleets with ships left out but holds the ships it is shown to
// the other rules.
TEST(GameStateCheck, FilledMatchesOfTwoToNineSeatsArePlayable) {
  for (int seats = 2; seats <= 9; ++seats)
    EXPECT_EQ(GameStateProblem(*testing::SampleMatch(seats, 3 * seats)), "") << seats << " seats";
  // Before play begins the first player may still be undrawn.
  auto setup = testing::SampleMatch(3, 0);
  setup->gameTurn->gameturnindex = 0;
  // A turn index of -1 means nobody, and it passes only while gameturnindex is 0; the table below
  // has the same -1 refused once play has begun.
  setup->gameTurn->playerturnindex = -1;
  EXPECT_EQ(GameStateProblem(*setup), "");
}

TEST(GameStateCheck, RefusesSeatsSeasAndCellsOutOfRange) {
  // Each entry changes a valid match of three seats. Where one change would upset a second rule,
  // the entry adjusts the related fields too, so that the rule in its name is the one left broken.
  const struct {
    const char* name;
    std::function<void(GameState&)> spoil;
  } cases[] = {
      {"no players record", [](GameState& s) { s.players = nullptr; }},
      {"no settings record", [](GameState& s) { s.gameSettings = nullptr; }},
      {"a null player", [](GameState& s) { s.players->playerslist[1] = nullptr; }},
      {"a player without a sub-record",
       [](GameState& s) { s.players->playerslist[1]->netparameters = nullptr; }},
      {"ten seats",
       [](GameState& s) {
         // Seven seats are added to the three, each with its own index and a copy of sea 0, so
         // seats and seas still agree in number.
         for (int i = 3; i < 10; ++i) {
           s.players->AddNew()->dataplayer->playerindex = i;
           s.dataField.push_back(New<DataField>(*s.dataField[0]));
         }
         // The index counts from two players, so 8 stands for ten seats; the settings then match
         // the list, and ten itself is what is refused.
         s.gameSettings->indexcountplayers = 8;
       }},
      {"one seat",
       [](GameState& s) {
         s.players->playerslist.resize(1);
         s.dataField.resize(1);
         // 0 is the smallest setting and stands for two seats, so no setting describes a match of
         // one.
         s.gameSettings->indexcountplayers = 0;
         // Entries of the history may name seats 1 and 2, which no longer exist; left in place,
         // they would be a second reason to refuse the match.
         s.historylist.clear();
         s.gameTurn->playerturnindex = 0;
       }},
      {"no seat",
       [](GameState& s) {
         s.players->playerslist.clear();
         s.dataField.clear();
         s.historylist.clear();
         // With no seats, nobody is the only turn value that does not point past the list.
         s.gameTurn->playerturnindex = -1;
       }},
      {"more seats than the settings hold",
       [](GameState& s) { s.gameSettings->indexcountplayers = 0; }},
      {"fewer seats than the settings hold",
       [](GameState& s) { s.gameSettings->indexcountplayers = 2; }},
      {"a player type below the known ones",
       [](GameState& s) { s.players->playerslist[1]->dataplayer->playertype = -1; }},
      {"a seat at the wrong position",
       [](GameState& s) { s.players->playerslist[2]->dataplayer->playerindex = 1; }},
      {"an unknown player type",
       [](GameState& s) { s.players->playerslist[0]->dataplayer->playertype = 4; }},
      {"an unknown result",
       [](GameState& s) { s.players->playerslist[0]->datagamescore->resultat = 6; }},
      {"a sea missing", [](GameState& s) { s.dataField.pop_back(); }},
      {"a sea too many", [](GameState& s) { s.dataField.push_back(New<DataField>()); }},
      {"a null sea", [](GameState& s) { s.dataField[0] = nullptr; }},
      {"the turn past the last seat", [](GameState& s) { s.gameTurn->playerturnindex = 3; }},
      {"nobody's turn once play began", [](GameState& s) { s.gameTurn->playerturnindex = -1; }},
      {"the turn below nobody", [](GameState& s) { s.gameTurn->playerturnindex = -2; }},
      {"an unknown end state", [](GameState& s) { s.gameTurn->gameFinishStatus.finishgame = 3; }},
      {"a shooter out of range", [](GameState& s) { s.historylist[0].playerindex = 3; }},
      {"a target sea out of range", [](GameState& s) { s.historylist[0].fieldindex = -1; }},
      {"a history cell past the sea",
       [](GameState& s) { s.historylist[1].cellslist[0].index = 100; }},
      {"a history cell below the sea",
       [](GameState& s) { s.historylist[1].cellslist[0].index = -1; }},
      {"an unknown cell result", [](GameState& s) { s.historylist[1].cellslist[0].result = 2; }},
      {"a deck past the sea",
       [](GameState& s) { s.dataField[1]->shipslist[9].decks[0].index = 100; }},
      {"an unplaced deck", [](GameState& s) { s.dataField[1]->shipslist[9].decks[0].index = -1; }},
      {"eleven ships",
       [](GameState& s) {
         // The extra ship has index 10, equal to its position, and a single deck on the last cell,
         // 99, so its own numbers fit and the size of the fleet does not.
         s.dataField[1]->shipslist.push_back(Ship{10, 1, 0, {Cell{99, -1}}});
       }},
      {"a ship index off its position",
       [](GameState& s) { s.dataField[1]->shipslist[2].index = 5; }},
      {"a ship of five decks",
       [](GameState& s) {
         // Cell 4 carries on the row of the four-deck ship, so its line stays unbroken and the
         // number of decks is at fault.
         s.dataField[1]->shipslist[0].decks.push_back(Cell{4, -1});
       }},
      {"more life than decks", [](GameState& s) { s.dataField[1]->shipslist[6].life = 2; }},
      {"life left on a ship hit everywhere",
       [](GameState& s) { s.dataField[1]->shipslist[6].decks[0].result = 0; }},
      {"a sunk ship whose decks are intact",
       [](GameState& s) { s.dataField[1]->shipslist[6].life = 0; }},
      {"a deck marked a miss",
       [](GameState& s) { s.dataField[1]->shipslist[6].decks[0].result = 1; }},
      {"nine ships", [](GameState& s) { s.dataField[2]->shipslist.pop_back(); }},
      {"no ships", [](GameState& s) { s.dataField[2]->shipslist.clear(); }},
      {"ships out of fleet order",
       [](GameState& s) {
         auto& ships = s.dataField[1]->shipslist;
         std::swap(ships[0], ships[1]);
         // After the swap both ships get the index of their new position. That rule holds again,
         // and what remains wrong is a three-deck ship standing where the four-deck one belongs.
         ships[0].index = 0;
         ships[1].index = 1;
       }},
      {"two ships on one cell",
       [](GameState& s) { s.dataField[1]->shipslist[7].decks[0].index = 60; }},
      {"two ships touching at a side",
       [](GameState& s) { s.dataField[1]->shipslist[7].decks[0].index = 61; }},
      {"two ships touching at a corner",
       [](GameState& s) { s.dataField[1]->shipslist[9].decks[0].index = 58; }},
      {"a ship broken in two",
       [](GameState& s) { s.dataField[1]->shipslist[0].decks[3].index = 5; }},
      {"a ship wrapping from one row into the next",
       [](GameState& s) {
         // Cells 88 ... 91 run on in index but break at the right edge.
         auto& ship = s.dataField[1]->shipslist[0];
         // In a sea ten cells wide, 88 and 89 lie in row 8 while 90 and 91 lie in row 9. A check
         // that only wanted each index to be one more than the last would accept this ship.
         for (int d = 0; d < 4; ++d) ship.decks[d].index = 88 + d;
       }},
      {"a vertical ship with a deck off its column",
       [](GameState& s) {
         auto& ship = s.dataField[1]->shipslist[1];
         ship.direct = 1;
         // The columns are the remainders by ten: 9, 9 and 8, so the last deck stands one column
         // to the left.
         ship.decks = {Cell{9, -1}, Cell{19, -1}, Cell{28, -1}};
         // Life has to equal the number of decks not hit. All three are replaced by intact ones,
         // so it is set to 3 in case the sample had hits here.
         ship.life = 3;
       }},
      {"six strike counters", [](GameState& s) { s.dataField[2]->maxStrike.pop_back(); }},
      {"eight strike counters", [](GameState& s) { s.dataField[2]->maxStrike.emplace_back(); }},
      {"no strike counters", [](GameState& s) { s.dataField[2]->maxStrike.clear(); }},
      {"a negative strike count", [](GameState& s) { s.dataField[2]->maxStrike[3].strike = -1; }},
      {"a strike count no match reaches",
       [](GameState& s) { s.dataField[2]->maxStrike[3].strike = 2147483647; }},
      {"negative bonus coins",
       [](GameState& s) { s.players->playerslist[1]->datagamescore->bonuscoins = -5; }},
      {"bonus coins no match gives",
       [](GameState& s) { s.players->playerslist[1]->datagamescore->bonuscoins = 2147483600; }},
      {"a shot counter no match reaches",
       [](GameState& s) { s.players->playerslist[1]->datagamescore->totalshoot = 2147483647; }},
      {"a negative hit counter",
       [](GameState& s) { s.players->playerslist[1]->datagamescore->hit = -1; }},
  };
  for (const auto& c : cases) {
    // A new match for each case keeps one spoiling from adding to the next.
    auto state = testing::SampleMatch(3, 12);
    // Without this, a sample that was already wrong would let every case below pass for no good
    // reason.
    ASSERT_EQ(GameStateProblem(*state), "");
    c.spoil(*state);
    // Only the presence of a problem is checked, not its text, so a new case must break no rule
    // but its own or it may pass because of another.
    EXPECT_NE(GameStateProblem(*state), "") << c.name;
  }
}

// A table answered to one seat leaves out the ships still afloat on the others' seas; those it
// shows keep their places in the fleet and every other rule.
TEST(GameStateCheck, TheHiddenFleetFormAllowsLeftOutShipsOnly) {
  StateCheck hidden;
  hidden.hiddenFleets = true;
  auto state = testing::SampleMatch(3, 6);
  auto& ships = state->dataField[1]->shipslist;
  // The end of the range is not included, so ships 3 to 6 go and 0, 1, 2, 7, 8 and 9 stay, each
  // with its old index. The strict check refuses six ships; the hidden form accepts them.
  ships.erase(ships.begin() + 3, ships.begin() + 7);
  EXPECT_NE(GameStateProblem(*state), "");
  EXPECT_EQ(GameStateProblem(*state, hidden), "");
  // An empty fleet is the extreme case: a sea on which no ship is shown at all.
  state->dataField[2]->shipslist.clear();
  EXPECT_EQ(GameStateProblem(*state, hidden), "");

  // Positions in the shortened list are not ship indices: s[3] is ship 6 and s[4] is ship 7.
  // Giving s[3] the index 2 therefore puts a one-deck ship in the place of a larger one, and cell
  // 61 brings ship 7 beside the ship on cell 60.
  const struct {
    const char* name;
    std::function<void(std::vector<Ship>&)> spoil;
  } cases[] = {
      {"a ship shown twice", [](std::vector<Ship>& s) { s.push_back(s.back()); }},
      {"a ship with the decks of another index", [](std::vector<Ship>& s) { s[3].index = 2; }},
      {"ships touching", [](std::vector<Ship>& s) { s[4].decks[0].index = 61; }},
      {"an eleventh ship",
       [](std::vector<Ship>& s) {
         // Only seven ships remain, so this one makes eight and the count alone would not refuse
         // it; index 10 lies beyond the ten places 0 to 9.
         s.push_back(Ship{10, 1, 0, {Cell{99}}});
       }},
  };
  for (const auto& c : cases) {
    auto spoilt = testing::SampleMatch(3, 6);
    auto& fleet = spoilt->dataField[1]->shipslist;
    fleet.erase(fleet.begin() + 3, fleet.begin() + 6);  // ships 0, 1, 2, 6, 7, 8, 9 remain
    ASSERT_EQ(GameStateProblem(*spoilt, hidden), "");
    c.spoil(fleet);
    EXPECT_NE(GameStateProblem(*spoilt, hidden), "") << c.name;
  }
}

TEST(GameStateCheck, AnOutOfRangeFieldSizeIndexActsAsTheDefaultSize) {
  auto state = testing::SampleMatch(3, 12);
  state->gameSettings->indexgamename = 5;
  EXPECT_EQ(GameStateProblem(*state), "");
  // The default size of ten gives cells 0 to 99, so the last cell must still be accepted; a
  // smaller size taken from the index 5 would refuse it.
  state->historylist[0].cellslist[0].index = 99;
  EXPECT_EQ(GameStateProblem(*state), "");
}

}  // namespace
}  // namespace nf
