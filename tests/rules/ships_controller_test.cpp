// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/ships_controller.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/json_form.h"
#include "rules/rules_fixture.h"

namespace nf::testing {
namespace {

// Checks how fleets are made, placed, judged and stored. A cell is numbered row x 10 + column, and
// -1 marks a deck that has no place. The tests lay ships by hand with MakeShip or KnownFleet, call
// the controller on a sea, and read the decks back; those with random placement run over many
// seeds and ask for a legal fleet after each step. The tests of the stored layout share the same
// three-seat match and work on sea 0 and the key of the current game type.
class ShipsTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    NewMatch(3);
  }

  // Every ship laid in a straight line inside the sea, away from every other ship.
  static void ExpectLegalFleet(const DataField& data, const std::string& what) {
    // The verdict is the controller's own, and a failure does not end the test, so a loop over
    // seeds goes on and reports each bad one by its text.
    EXPECT_TRUE(Ships().IsFleetValid(data.shipslist)) << what;
  }
};

TEST_F(ShipsTest, MakeShipsGivesTheFleetInOrderUnplaced) {
  const auto ships = Ships().MakeShips();
  ASSERT_EQ(ships.size(), 10u);
  // The order is part of the contract: the index of a ship is its place in this list, and a stored
  // layout in another order is refused.
  const int decks[10] = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ships[i].index, i);
    EXPECT_EQ(ships[i].life, decks[i]);
    EXPECT_EQ(ships[i].direct, 0);
    ASSERT_EQ(static_cast<int>(ships[i].decks.size()), decks[i]);
    // The index -1 means not placed and the result -1 means not hit.
    for (const auto& d : ships[i].decks) EXPECT_EQ(d, (Cell{.index = -1, .result = -1}));
  }
}

TEST_F(ShipsTest, BoundsOfAStartCell) {
  // Four decks across may start at column 6 at the latest, covering 6 to 9, and four decks down at
  // row 6. A direction other than 0 or 1 is refused even where the ship would fit.
  const struct {
    int decks, direct, x, y;
    bool legal;
  } cases[] = {
      {4, 0, 6, 0, true},   {4, 0, 7, 0, false},  {4, 1, 0, 6, true},   {4, 1, 0, 7, false},
      {4, 0, 6, 9, true},   {4, 1, 9, 6, true},   {1, 0, 9, 9, true},   {1, 0, 10, 0, false},
      {1, 0, -1, 0, false}, {1, 1, 0, -1, false}, {1, 1, 0, 10, false}, {2, 2, 0, 0, false},
  };
  for (const auto& c : cases) {
    DataField data;
    Ship ship = MakeShip(0, -1, c.direct, c.decks);
    // The ship is alone in its sea, so only the edges and the direction can make the answer false.
    data.shipslist = {ship};
    EXPECT_EQ(Ships().SetStandShip(data.shipslist[0], data, {c.x, c.y}), c.legal)
        << c.decks << " decks, direct " << c.direct << " at (" << c.x << ", " << c.y << ")";
    // Whatever the answer, no deck is left outside the sea or wrapped into another row.
    for (const auto& d : data.shipslist[0].decks) EXPECT_LT(d.index, 100);
    // Of these rows only four decks across from column 7 gets here. Its last deck would be cell 7
    // + 3 = 10, which is column 0 of the next row. MakeShip left that deck at 2, so the -1 comes
    // from the call.
    if (!c.legal && c.direct == 0 && c.x >= 0 && c.x < 10 && c.y >= 0 && c.y < 10) {
      EXPECT_EQ(data.shipslist[0].decks.back().index, -1) << "a wrapped deck stays unplaced";
    }
  }
}

TEST_F(ShipsTest, NeighbourhoodIsClippedAtTheEdges) {
  // The answer is true when the cells are apart, and false when b lies in the 3 x 3 block around
  // a, a itself included. Cells 9 and 10 have neighbouring numbers but lie at opposite ends of two
  // rows, so the rule has to compare rows and columns, not numbers.
  const struct {
    int a, b;
    bool apart;
  } cases[] = {
      {0, 0, false},   {0, 1, false},  {0, 11, false},  {0, 2, true},
      {0, 20, true},   {9, 10, true},  {10, 9, true},   {19, 20, true},
      {20, 19, true},  {9, 19, false}, {9, 18, false},  {55, 44, false},
      {55, 66, false}, {55, 77, true}, {99, 88, false}, {90, 89, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ships().IsCompareAround(c.a, c.b), c.apart) << c.a << " and " << c.b;
}

TEST_F(ShipsTest, DistanceRuleBetweenTwoShips) {
  // Ships may not touch even at a corner. Decks 0 to 3 rule out cell 14, which is diagonal to 3,
  // but allow 15. The vertical ship on 0, 10, 20 and 30 rules out 41 and allows 50.
  const struct {
    int start0, direct0, decks0, start1, direct1, decks1;
    bool legal;
  } cases[] = {
      {0, 0, 1, 11, 0, 1, false},  // diagonal neighbours
      {0, 0, 1, 2, 0, 1, true},
      {9, 0, 1, 10, 0, 1, true},   // the end of row 0 and the start of row 1
      {0, 0, 1, 0, 0, 1, false},   // the same cell
      {0, 0, 4, 14, 0, 1, false},  // below the last deck, diagonally
      {0, 0, 4, 15, 0, 1, true},
      {0, 1, 4, 41, 0, 1, false},  // vertical ship, below its end diagonally
      {0, 1, 4, 50, 0, 1, true},
      {6, 0, 4, 20, 1, 3, true},  // a ship ending at column 9 and one starting at column 0
  };
  for (const auto& c : cases) {
    DataField data;
    data.shipslist = {MakeShip(0, c.start0, c.direct0, c.decks0),
                      MakeShip(1, c.start1, c.direct1, c.decks1)};
    // The ship under test is itself in the list, so the check has to leave it out of the
    // comparison.
    EXPECT_EQ(Ships().CheckStandShip(data.shipslist[1], data), c.legal)
        << "ship at " << c.start0 << " and ship at " << c.start1;
  }
}

TEST_F(ShipsTest, UnplacedDecksNeverConflict) {
  DataField data;
  data.shipslist = {MakeShip(0, 0, 0, 1), MakeShip(1, -1, 0, 1)};
  // Taken as a real cell, -1 would sit right beside cell 0, so the placed ship there is the one
  // that would notice.
  data.shipslist[1].decks[0].index = -1;
  EXPECT_TRUE(Ships().CheckStandShip(data.shipslist[0], data));
}

TEST_F(ShipsTest, RandomFleetsAreAlwaysLegal) {
  // The farthest starts the four-deck ship may take, in each direction, and the corner cells a
  // single deck may take: each turns up, so no draw range is one short.
  std::set<std::string> reached;
  // Fixed seeds make each fleet repeatable, and the seed in the message is enough to build a
  // failing one again.
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    platform::Random::Seed(seed);
    DataField data;
    data.shipslist = Ships().MakeShips();
    const int tries = Ships().RandomStateAllShips(data);
    // Each of the ten ships needs at least one draw.
    EXPECT_GE(tries, 10);
    ExpectLegalFleet(data, "fresh fleet, seed " + std::to_string(seed));
    const Ship& four = data.shipslist[0];
    const int start = four.decks[0].index;
    // The first deck holds the lowest cell of the ship, so its column or row is the start that was
    // drawn. For four decks 6 is the last start that fits.
    if (four.direct == 0 && start % 10 == 6) reached.insert("four across from column 6");
    if (four.direct == 1 && start / 10 == 6) reached.insert("four down from row 6");
    for (int i = 6; i < 10; ++i)
      for (int corner : {0, 9, 90, 99})
        if (data.shipslist[i].decks[0].index == corner)
          reached.insert("single at " + std::to_string(corner));
    // Placing a placed fleet again keeps it legal.
    Ships().RandomStateAllShips(data);
    ExpectLegalFleet(data, "placed again, seed " + std::to_string(seed));
  }
  // A draw range one short would still give legal fleets, so legality alone would not reveal it.
  // All six outer places have to turn up within the 300 seeds.
  EXPECT_EQ(reached,
            (std::set<std::string>{"four across from column 6", "four down from row 6",
                                   "single at 0", "single at 9", "single at 90", "single at 99"}));
}

TEST_F(ShipsTest, PrepareGivesEverySeaItsOwnFleet) {
  // Replaces the three-seat match of SetUp, so that nine seas are filled in one call.
  NewMatch(9);
  Ships().Prepare();
  ASSERT_EQ(Fields().GetCountFields(), 9);
  for (int i = 0; i < 9; ++i) ExpectLegalFleet(Sea(i), "sea " + std::to_string(i));
  // Two equal fleets would mean that one layout was handed to several seas.
  EXPECT_FALSE(Sea(0).shipslist == Sea(1).shipslist);
}

TEST_F(ShipsTest, AShipWithNoRoomLeftSendsTheWholeFleetToFreshPlaces) {
  // Sixteen single decks spread so that every cell of the sea touches one: the four-deck ship
  // cannot stand anywhere until the whole list is placed afresh.
  DataField data;
  data.shipslist.push_back(MakeShip(0, -1, 0, 4));
  // MakeShip counts on from its start, so a start of -1 gives -1, 0, 1 and 2. Each deck has to be
  // set back to unplaced.
  for (auto& d : data.shipslist[0].decks) d.index = -1;
  int index = 1;
  // A single deck at 1 rules out rows or columns 0 to 2, at 4 it rules out 3 to 5, at 7 it rules
  // out 6 to 8, and the one at 9 closes the edge.
  for (int y : {1, 4, 7, 9})
    for (int x : {1, 4, 7, 9}) data.shipslist.push_back(MakeShip(index++, y * 10 + x, 0, 1));
  const int tries = Ships().RandomStateShip(data.shipslist[0], data);
  // More draws than one ship is allowed show that the search gave up on the single ship and
  // started the list again.
  EXPECT_GT(tries, ShipsController::maxTriesPerShip);
  for (const auto& ship : data.shipslist) {
    // These 17 ships are no standard fleet, so each is checked by itself instead of through
    // ExpectLegalFleet.
    EXPECT_TRUE(Ships().CheckStandShip(ship, data)) << "ship " << ship.index;
    for (const auto& d : ship.decks) EXPECT_TRUE(d.index >= 0 && d.index < 100);
  }
}

TEST_F(ShipsTest, DropAndTurnOnTheArrangementScreen) {
  Sea(0).shipslist = KnownFleet();
  auto& four = Sea(0).shipslist[0];

  // A legal drop keeps the place and the direction.
  Ships().SetShip(four, Sea(0), {2, 7});
  EXPECT_EQ(four.decks.front().index, 72);
  EXPECT_EQ(four.direct, 0);

  // Turning in place where it fits.
  Ships().ToDirectShip(1, four, Sea(0), {0, 6});
  EXPECT_EQ(four.direct, 1);
  EXPECT_EQ(four.decks.front().index, 60);
  EXPECT_EQ(four.decks.back().index, 90);

  // Turning so that it would leave the sea, or dropping next to another ship, or off the sea,
  // sends it to a random legal place.
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    platform::Random::Seed(seed);
    // Down from row 7 the fourth deck would need row 10.
    Ships().ToDirectShip(1, four, Sea(0), {3, 7});
    ExpectLegalFleet(Sea(0), "turned off the sea, seed " + std::to_string(seed));
    // Cell 34 lies under the ship on 24 and 25. That makes the drop illegal in either direction,
    // which matters because the random placement before it may have turned the ship.
    Ships().SetShip(four, Sea(0), {4, 3});
    ExpectLegalFleet(Sea(0), "dropped beside a ship, seed " + std::to_string(seed));
    Ships().SetShip(four, Sea(0), {-1, 0});
    ExpectLegalFleet(Sea(0), "dropped off the sea, seed " + std::to_string(seed));
  }
}

TEST_F(ShipsTest, DestroyedFleet) {
  DataField data;
  data.shipslist = KnownFleet();
  EXPECT_FALSE(Ships().CheckDestroyFieldShips(data));
  for (auto& ship : data.shipslist)
    for (auto& d : ship.decks) d.result = 0;
  data.shipslist[9].decks[0].result = -1;
  EXPECT_FALSE(Ships().CheckDestroyFieldShips(data)) << "one single deck still intact";
  data.shipslist[9].decks[0].result = 0;
  EXPECT_TRUE(Ships().CheckDestroyFieldShips(data));
}

TEST_F(ShipsTest, WhoWinner) {
  // The winner is the one sea still afloat. With two or more afloat, or with none, there is no
  // winner and the answer is -1.
  const struct {
    std::vector<bool> sunk;
    int winner;
  } cases[] = {
      {{false, false, false}, -1}, {{true, false, false}, -1}, {{true, true, false}, 2},
      {{false, true, true}, 0},    {{true, true, true}, -1},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      Sea(i).shipslist = KnownFleet();
      if (c.sunk[i])
        for (auto& ship : Sea(i).shipslist)
          for (auto& d : ship.decks) d.result = 0;
    }
    EXPECT_EQ(Ships().WhoWinner(), c.winner) << "sunk " << c.sunk[0] << c.sunk[1] << c.sunk[2];
  }
}

TEST_F(ShipsTest, DamagedShipAfloat) {
  DataField data;
  data.shipslist = KnownFleet();
  EXPECT_FALSE(Ships().GetBrockinDeckBrocketShip(data)) << "untouched fleet";

  // A sunk single deck is never chosen.
  data.shipslist[6].life = 0;
  data.shipslist[6].decks[0].result = 0;
  EXPECT_FALSE(Ships().GetBrockinDeckBrocketShip(data));

  // Two damaged ships: the first in fleet order, its first hit deck in deck order.
  data.shipslist[3].life = 1;
  data.shipslist[3].decks[1].result = 0;
  data.shipslist[0].life = 2;
  data.shipslist[0].decks[2].result = 0;
  data.shipslist[0].decks[1].result = 0;
  auto deck = Ships().GetBrockinDeckBrocketShip(data);
  ASSERT_TRUE(deck);
  // Deck 2 was marked before deck 1, yet cell 1 is returned: the search follows the order of the
  // decks and not that of the hits.
  EXPECT_EQ(deck->index, 1);

  // Decks 0 and 3 of this ship still read as intact, so it is life that takes it out of the
  // search. The next damaged ship covers 24 and 25, and its hit deck is 25.
  data.shipslist[0].life = 0;
  deck = Ships().GetBrockinDeckBrocketShip(data);
  ASSERT_TRUE(deck);
  EXPECT_EQ(deck->index, 25);
}

TEST_F(ShipsTest, ShipByDeck) {
  Sea(0).shipslist = KnownFleet();
  // The rows take the last deck of a ship, the gap beside it, open water and the -1 of an unplaced
  // deck. No ship is a null pointer, shown here as -1.
  const struct {
    int cell, ship;
  } cases[] = {{0, 0}, {3, 0}, {4, -1}, {7, 1}, {22, 2}, {49, 9}, {99, -1}, {-1, -1}};
  for (const auto& c : cases) {
    const Ship* ship = Ships().GetShipByIndexDeck(c.cell, Sea(0));
    EXPECT_EQ(ship ? ship->index : -1, c.ship) << "cell " << c.cell;
  }
}

TEST_F(ShipsTest, RingsAroundDestroyedShips) {
  // The 3 x 3 block of each deck is walked row by row and clipped at the edges, with the ship's
  // own cells included. For decks 8 and 9 the first gives 7, 8, 9, 17, 18, 19 and the second 8, 9,
  // 18, 19, so callers have to expect repeats.
  const struct {
    int start, direct, decks;
    std::vector<int> ring;  // in the order the block is walked, repeats kept
  } cases[] = {
      {0, 0, 1, {0, 1, 10, 11}},
      {9, 0, 1, {8, 9, 18, 19}},
      {90, 0, 1, {80, 81, 90, 91}},
      {99, 0, 1, {88, 89, 98, 99}},
      {55, 0, 1, {44, 45, 46, 54, 55, 56, 64, 65, 66}},
      {50, 0, 1, {40, 41, 50, 51, 60, 61}},
      {8, 0, 2, {7, 8, 9, 17, 18, 19, 8, 9, 18, 19}},
  };
  for (const auto& c : cases) {
    Sea(1).shipslist = {MakeShip(0, c.start, c.direct, c.decks)};
    // Afloat: no ring at all.
    EXPECT_TRUE(Ships().GetResultAroundShip(1).empty()) << "ship at " << c.start;
    auto& ship = Sea(1).shipslist[0];
    ship.life = 0;
    for (auto& d : ship.decks) d.result = 0;
    std::vector<int> ring;
    for (const auto& cell : Ships().GetResultAroundShip(1)) {
      EXPECT_EQ(cell.result, 1);
      ring.push_back(cell.index);
    }
    EXPECT_EQ(ring, c.ring) << "ship at " << c.start;
  }
  // The match has three seas, so 7 is out of range and gives an empty list.
  EXPECT_TRUE(Ships().GetResultAroundShip(7).empty()) << "no such sea";
}

// ---- the stored layout ----

class StoredLayoutTest : public ShipsTest {};

TEST_F(StoredLayoutTest, SaveLoadEraseUnderTheKeyOfTheGameType) {
  State().gameSettings->indexgametype = GameType::Net;
  Sea(0).shipslist = KnownFleet();
  const int saves = Saves();
  Ships().ShipLocalSave();
  // One call makes exactly one save.
  EXPECT_EQ(Saves(), saves + 1);
  EXPECT_TRUE(Store().HasKey("shipslocal_Net_0"));
  EXPECT_TRUE(Ships().ShipsLocalCheck());

  // Another game type has nothing stored.
  State().gameSettings->indexgametype = GameType::Single;
  EXPECT_FALSE(Ships().ShipsLocalCheck());
  State().gameSettings->indexgametype = GameType::Net;

  Ships().Prepare();
  // The fleet has to differ before loading, or the comparison after it would prove nothing.
  ASSERT_FALSE(Sea(0).shipslist == KnownFleet());
  Ships().ShipLocalLoad();
  EXPECT_EQ(Sea(0).shipslist, KnownFleet());

  Ships().ShipLocalErase();
  EXPECT_FALSE(Store().HasKey("shipslocal_Net_0"));
  EXPECT_FALSE(Ships().ShipsLocalCheck());
}

TEST_F(StoredLayoutTest, KeysOfTheFourGameTypes) {
  // The type numbers lead to texts under which players' layouts are stored. Changing either one
  // makes layouts saved earlier impossible to find.
  const struct {
    int type;
    const char* key;
  } cases[] = {{0, "shipslocal_Single_0"},
               {1, "shipslocal_Friend_0"},
               {2, "shipslocal_Net_0"},
               {3, "shipslocal_Tutorial_0"}};
  for (const auto& c : cases) {
    State().gameSettings->indexgametype = c.type;
    EXPECT_EQ(Ships().ShipsLocalKey(), c.key);
  }
}

TEST_F(StoredLayoutTest, OnlyAWholeLegalFleetIsTaken) {
  using Fleet = std::vector<Ship>;
  // Each row breaks one rule of a fresh known fleet. The wrapped ship covers 69 and 70, which are
  // consecutive numbers in two rows; the one off the bottom ends at 100; the single deck at 50
  // touches the ship on 40 and 41.
  const struct {
    const char* what;
    void (*spoil)(Fleet&);
  } cases[] = {
      {"nine ships", [](Fleet& f) { f.pop_back(); }},
      {"eleven ships", [](Fleet& f) { f.push_back(MakeShip(10, 99, 0, 1)); }},
      {"ships out of fleet order", [](Fleet& f) { std::swap(f[0], f[1]); }},
      {"an index that is not the position", [](Fleet& f) { f[9].index = 3; }},
      {"life below the deck count", [](Fleet& f) { f[0].life = 3; }},
      {"a deck too few", [](Fleet& f) { f[1].decks.pop_back(); }},
      {"a deck below the sea", [](Fleet& f) { f[9] = MakeShip(9, 100, 0, 1); }},
      {"a deck before the sea", [](Fleet& f) { f[9].decks[0].index = -1; }},
      {"a ship wrapped into the next row", [](Fleet& f) { f[3] = MakeShip(3, 69, 0, 2); }},
      {"a ship running off the bottom", [](Fleet& f) { f[2] = MakeShip(2, 80, 1, 3); }},
      {"decks not in a line", [](Fleet& f) { f[3].decks[1].index = 35; }},
      {"an unknown direction", [](Fleet& f) { f[6].direct = 2; }},
      {"two ships touching", [](Fleet& f) { f[9] = MakeShip(9, 50, 0, 1); }},
      {"a hit deck", [](Fleet& f) { f[9].decks[0].result = 0; }},
  };
  for (const auto& c : cases) {
    Fleet fleet = KnownFleet();
    c.spoil(fleet);
    ShipsController::ShipsData data;
    data.shipslist = fleet;
    // No game type is set here, so the test relies on a new match being of the Single type.
    Store().SetString("shipslocal_Single_0", platform::json::ToText(data));
    EXPECT_FALSE(Ships().ShipsLocalCheck()) << c.what;
    Sea(0).shipslist = KnownFleet();
    // Moving the last ship from 49 to 99 makes the sea differ from the known fleet, so a load that
    // repaired and took the stored one would be noticed.
    Sea(0).shipslist[9] = MakeShip(9, 99, 0, 1);
    const Fleet before = Sea(0).shipslist;
    Ships().ShipLocalLoad();
    EXPECT_EQ(Sea(0).shipslist, before) << c.what << " replaced the fleet";
  }
}

TEST_F(StoredLayoutTest, UnreadableTextIsNothingStored) {
  const char* texts[] = {"",
                         "{",
                         "[]",
                         "{\"shipslist\":5}",
                         "{\"shipslist\":[{\"index\":\"a\"}]}",
                         "{\"shipslist\":[]}"};
  // Broken JSON, a wrong outer type, a wrong type inside and an empty fleet are all treated alike:
  // the check says no and loading leaves the sea as it was.
  for (const char* text : texts) {
    Store().SetString("shipslocal_Single_0", text);
    EXPECT_FALSE(Ships().ShipsLocalCheck()) << text;
    Sea(0).shipslist = KnownFleet();
    Ships().ShipLocalLoad();
    EXPECT_EQ(Sea(0).shipslist, KnownFleet()) << text;
  }
}

TEST_F(StoredLayoutTest, NoSeaNothingSavedOrLoaded) {
  State().dataField.clear();
  // Without a sea there is no fleet to save, so no key may appear.
  Ships().ShipLocalSave();
  EXPECT_FALSE(Store().HasKey("shipslocal_Single_0"));
  ShipsController::ShipsData data;
  data.shipslist = KnownFleet();
  // A legal fleet is stored this time, so only the missing sea can stop the load, which must not
  // create one.
  Store().SetString("shipslocal_Single_0", platform::json::ToText(data));
  Ships().ShipLocalLoad();
  EXPECT_TRUE(State().dataField.empty());
}

}  // namespace
}  // namespace nf::testing
