// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/history_controller.h"

#include <vector>

#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

// Tests how knowledge about a sea is derived from the list of past shots. The fixture starts a
// three-seat match and gives each sea the same known fleet; tests then add entries through Fire,
// or directly with AddAnyHistory, and read them back as a view of 100 cells, a list of open cells
// or a random open cell. A sea is ten by ten, numbered row by row, so cell 41 is row 4, column 1.
// In a result, -1 means unknown, 0 a hit and 1 a miss.
class HistoryTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    NewMatch(3);
    for (int i = 0; i < 3; ++i) Sea(i).shipslist = KnownFleet();
  }

  // Reduces the free cells to their indexes, keeping their order, and checks on the way that none
  // of them carries a known result.
  static std::vector<int> OpenIndexes(int sea) {
    std::vector<int> open;
    for (const auto& cell : History().GetFreeCellsList(sea)) {
      EXPECT_EQ(cell.result, -1);
      open.push_back(cell.index);
    }
    return open;
  }

  static bool IsOpen(int sea, int cell) {
    for (int i : OpenIndexes(sea))
      if (i == cell) return true;
    return false;
  }
};

TEST_F(HistoryTest, EmptyHistoryKnowsNothing) {
  const auto view = History().GetCellsListFromHistory(1);
  ASSERT_EQ(view.size(), 100u);
  std::vector<int> all;
  for (int i = 0; i < 100; ++i) {
    // Cells without any shot still carry their own index, so the view can be addressed by cell
    // number.
    EXPECT_EQ(view[i], (Cell{.index = i, .result = -1}));
    all.push_back(i);
  }
  EXPECT_EQ(OpenIndexes(1), all);
  EXPECT_FALSE(History().isLastHit());
  EXPECT_EQ(History().GetLastHistory().playerindex, -1) << "an empty entry, not a crash";
}

TEST_F(HistoryTest, SunkSingleDeckInTheCornerShowsItsRing) {
  // Ship 6 moved to the corner cell 99 so that it is the only ship there.
  Sea(1).shipslist[6] = MakeShip(6, 99, 0, 1);
  Fire(0, 1, 99);
  const auto view = History().GetCellsListFromHistory(1);
  EXPECT_EQ(view[99].result, 0);
  // A corner has three neighbours, 99 - 11, 99 - 10 and 99 - 1; the ring must not run over the
  // edge.
  for (int cell : {88, 89, 98}) EXPECT_EQ(view[cell].result, 1) << cell;
  EXPECT_EQ(view[87].result, -1);
  const auto open = OpenIndexes(1);
  // 100 cells less the deck and its three neighbours.
  EXPECT_EQ(open.size(), 96u);
  for (int cell : {88, 89, 98, 99}) EXPECT_FALSE(IsOpen(1, cell)) << cell;
}

TEST_F(HistoryTest, HitOnAShipAfloatAddsNoRing) {
  Fire(0, 1, 0);  // the four-deck ship at 0-3
  const auto view = History().GetCellsListFromHistory(1);
  EXPECT_EQ(view[0].result, 0);
  for (int cell : {1, 10, 11}) EXPECT_EQ(view[cell].result, -1) << cell;
  // Three decks are still afloat, so only the cell that was hit is closed.
  EXPECT_EQ(OpenIndexes(1).size(), 99u);
  EXPECT_FALSE(IsOpen(1, 0));
}

TEST_F(HistoryTest, SunkShipRingNeverHidesWhatTheHistorySays) {
  // The two-deck ship at 40-41 sunk; its decks stay hits, its neighbours show as misses.
  Fire(2, 1, 40);
  Fire(2, 1, 41);
  const auto view = History().GetCellsListFromHistory(1);
  EXPECT_EQ(view[40].result, 0);
  EXPECT_EQ(view[41].result, 0);
  for (int cell : {30, 31, 32, 42, 50, 51, 52}) EXPECT_EQ(view[cell].result, 1) << cell;
  // Nine cells are closed: two decks and seven neighbours. The ship touches the left edge, so 39
  // and 49, which end the neighbouring rows, stay open.
  EXPECT_EQ(OpenIndexes(1).size(), 100u - 9u);
}

TEST_F(HistoryTest, OtherSeasAndLaterEntries) {
  Fire(0, 2, 99);  // a miss on sea 2
  EXPECT_EQ(History().GetCellsListFromHistory(1)[99].result, -1);
  EXPECT_EQ(History().GetCellsListFromHistory(2)[99].result, 1);

  // A later entry on the same cell wins.
  GameHistory later;
  later.playerindex = 1;
  later.fieldindex = 2;
  later.cellslist = {Cell{.index = 99, .result = 0}};
  History().AddAnyHistory(later);
  EXPECT_EQ(History().GetCellsListFromHistory(2)[99].result, 0);
}

TEST_F(HistoryTest, CellsOutsideTheSeaAreIgnored) {
  GameHistory entry;
  entry.playerindex = 0;
  entry.fieldindex = 1;
  // -1 and 100 lie just outside the valid range 0 to 99; they must be skipped without spoiling the
  // valid cell 5 in the same entry.
  entry.cellslist = {Cell{.index = -1, .result = 1}, Cell{.index = 100, .result = 1},
                     Cell{.index = 5, .result = 1}};
  History().AddAnyHistory(entry);
  const auto view = History().GetCellsListFromHistory(1);
  ASSERT_EQ(view.size(), 100u);
  EXPECT_EQ(view[5].result, 1);
  EXPECT_EQ(OpenIndexes(1).size(), 99u);
}

TEST_F(HistoryTest, LastHit) {
  const struct {
    const char* what;
    std::vector<Cell> cells;
    bool hit;
  } cases[] = {
      {"a pass", {}, false},
      {"all missed", {{.index = 60, .result = 1}, {.index = 61, .result = 1}}, false},
      {"one hit among misses",
       {{.index = 60, .result = 1}, {.index = 0, .result = 0}, {.index = 61, .result = 1}},
       true},
      {"a single hit", {{.index = 0, .result = 0}}, true},
  };
  for (const auto& c : cases) {
    GameHistory entry;
    entry.playerindex = 0;
    // A pass has no cells and therefore no target sea, so the index is left at 0.
    entry.fieldindex = c.cells.empty() ? 0 : 1;
    entry.cellslist = c.cells;
    History().AddAnyHistory(entry);
    // Entries pile up through the loop, so the answer has to come from the newest one; a single
    // hit among its cells is enough.
    EXPECT_EQ(History().isLastHit(), c.hit) << c.what;
    EXPECT_EQ(History().GetLastHistory(), entry) << c.what;
  }
  // Prepare empties the list, after which the hit recorded last must be forgotten too.
  History().Prepare();
  EXPECT_TRUE(State().historylist.empty());
  EXPECT_FALSE(History().isLastHit());
}

TEST_F(HistoryTest, FreeCellIsOpenAndNoneOnAFullSea) {
  // Leaves 99 as the only open cell, so every seed must draw it.
  for (int cell = 0; cell < 99; ++cell) Fire(0, 1, cell);
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    platform::Random::Seed(seed);
    const auto free = History().GetFreeCell(1);
    ASSERT_TRUE(free);
    EXPECT_EQ(*free, (Cell{.index = 99, .result = -1}));
  }
  Fire(0, 1, 99);
  // With no cell left the result is an empty optional, which callers have to test before using it.
  EXPECT_FALSE(History().GetFreeCell(1));
}

TEST_F(HistoryTest, FreeCellIsDrawnAmongAllOpenCells) {
  // Only cells 90 ... 99 stay open on sea 2; every one of them turns up.
  for (int cell = 0; cell < 90; ++cell) Fire(0, 2, cell);
  std::vector<int> seen(100, 0);
  // With ten equally likely cells, the chance that 400 draws miss a given one is 0.9 to the power
  // 400, far below one in a trillion.
  for (int n = 0; n < 400; ++n) {
    const auto free = History().GetFreeCell(2);
    ASSERT_TRUE(free);
    ASSERT_GE(free->index, 90);
    ++seen[free->index];
  }
  for (int cell = 90; cell < 100; ++cell) EXPECT_GT(seen[cell], 0) << cell;
}

}  // namespace
}  // namespace nf::testing
