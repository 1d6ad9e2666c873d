#include <functional>

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/sample_match.h"

namespace nf {
namespace {

TEST(GameStateCheck, AFreshAndAFilledMatchArePlayable) {
  EXPECT_EQ(GameStateProblem(GameState{}), "");
  EXPECT_EQ(GameStateProblem(*testing::SampleMatch(2, 5)), "");
  EXPECT_EQ(GameStateProblem(*testing::SampleMatch(9, 300)), "");
}

TEST(GameStateCheck, RefusesSeatsSeasAndCellsOutOfRange) {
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
         for (int i = 3; i < 10; ++i) {
           s.players->AddNew()->dataplayer->playerindex = i;
           s.dataField.push_back(New<DataField>());
         }
       }},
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
         s.dataField[1]->shipslist.push_back(Ship{10, 1, 0, {Cell{99, -1}}});
       }},
      {"a ship index off its position",
       [](GameState& s) { s.dataField[1]->shipslist[2].index = 5; }},
      {"a ship of five decks",
       [](GameState& s) {
         s.dataField[1]->shipslist[0].decks.push_back(Cell{4, -1});
       }},
      {"more life than decks", [](GameState& s) { s.dataField[1]->shipslist[6].life = 2; }},
      {"a negative strike count", [](GameState& s) { s.dataField[2]->maxStrike[3].strike = -1; }},
  };
  for (const auto& c : cases) {
    auto state = testing::SampleMatch(3, 12);
    ASSERT_EQ(GameStateProblem(*state), "");
    c.spoil(*state);
    EXPECT_NE(GameStateProblem(*state), "") << c.name;
  }
}

TEST(GameStateCheck, AnOutOfRangeFieldSizeIndexActsAsTheDefaultSize) {
  auto state = testing::SampleMatch(3, 12);
  state->gameSettings->indexgamename = 5;
  EXPECT_EQ(GameStateProblem(*state), "");
  state->historylist[0].cellslist[0].index = 99;
  EXPECT_EQ(GameStateProblem(*state), "");
}

}  // namespace
}  // namespace nf
