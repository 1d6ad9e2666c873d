// SPDX-License-Identifier: GPL-3.0-or-later
// Fleets and their placement, and the questions the other rules ask about a fleet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/data_field.h"

namespace nf {

class CoreController;

// A start cell given as (column, row).
struct StartPos {
  int x = 0;
  int y = 0;
};

class ShipsController {
 public:
  using Ship = nf::Ship;
  using Cell = nf::Cell;

  // The stored layout: the fleet of sea 0 remembered for one game type.
  struct ShipsData {
    std::vector<Ship> shipslist;
    NF_FIELDS(ShipsData, shipslist);
  };

  // Deck counts of the ten ships, in fleet order; a ship's index is its position here.
  static constexpr std::array<int, 10> fleet = kFleetDecks;
  // Random draws tried for one ship before the whole fleet is placed afresh. A legal place, when
  // there is one, is found long before this; the cap only ends a dead end.
  static constexpr int maxTriesPerShip = 500;
  // Fresh placements of the whole fleet tried before giving up on a list that cannot fit.
  static constexpr int maxFleetRounds = 1000;

  explicit ShipsController(CoreController& core) : coreController(core) {}

  CoreController& coreController;

  // A new random fleet on every sea of the match.
  void Prepare();
  void PrepareShipsPlayerByIndex(int index);
  // Ten ships in fleet order, every deck unplaced (index -1) and intact.
  std::vector<Ship> MakeShips() const;

  // Places every ship of the sea at random, largest first, each against the ships placed before
  // it and the old places of the ships after it. Answers the number of random draws it took.
  int RandomStateAllShips(DataField& data) const;
  // Places one ship of `data` at a random legal place. When no legal place turns up within the
  // cap, the whole fleet of `data` is placed afresh. Answers the number of random draws.
  int RandomStateShip(Ship& ship, DataField& data) const;

  // Lays the decks from `startpos` in the ship's direction and answers whether the place is
  // legal. The decks stay there either way; a deck that would fall outside the sea is unplaced.
  bool SetStandShip(Ship& ship, const DataField& data, StartPos startpos) const;
  // Turns the ship to `direct` at `startpos`; an illegal place sends it to a random legal one.
  void ToDirectShip(int direct, Ship& ship, DataField& data, StartPos startpos) const;
  // Drops the ship at `startpos` in its own direction; an illegal place sends it elsewhere.
  void SetShip(Ship& ship, DataField& data, StartPos startpos) const;

  // True when `ships` is a whole fleet laid by the rules on a sea of `size`: the ten ships in
  // fleet order, each intact and in a straight line inside the sea, none touching another.
  static bool IsFleetLegal(const std::vector<Ship>& ships, int size);

  // The distance rule of one ship against every other ship of the sea (true = legal).
  bool CheckStandShip(const Ship& ship, const DataField& data) const;
  // True when every deck of every ship is hit.
  bool CheckDestroyFieldShips(const DataField& data) const;
  // The first ship with a deck at `cellindex`, or none.
  Ship* GetShipByIndexDeck(int cellindex, DataField& data) const;
  const Ship* GetShipByIndexDeck(int cellindex, const DataField& data) const;
  // The first hit deck of the first ship that is damaged but afloat, or none.
  std::optional<Cell> GetBrockinDeckBrocketShip(const DataField& data) const;
  // Cells known to be empty around the destroyed ships of a sea: the in-sea 3 x 3 block of every
  // deck, decks included, repeats kept, each with result miss.
  std::vector<Cell> GetResultAroundShip(int fieldindex) const;
  // The only player whose fleet is afloat, or -1 (none afloat, or two or more).
  int WhoWinner() const;

  // False when index1 lies in the 3 x 3 block around index0 (clipped to the sea).
  bool IsCompareAround(int index0, int index1) const;

  // The remembered layout of the current game type.
  void ShipLocalSave();
  void ShipLocalLoad();
  void ShipLocalErase();
  // True only when a layout is stored and it is a whole legal fleet.
  bool ShipsLocalCheck() const;
  // A whole legal fleet: ten ships in fleet order, life equal to the deck count, every deck
  // intact, laid in a straight line inside the sea, and the distance rule holding.
  bool IsFleetValid(const std::vector<Ship>& ships) const;
  // "shipslocal_" + the game type's name + "_0".
  std::string ShipsLocalKey() const;

  // The side of the sea of the current match.
  int Size() const;

 private:
  // Lays the decks from (x, y) in `direct`; decks outside the sea get index -1.
  void LayDecks(Ship& ship, int direct, int x, int y) const;
  bool InBounds(const Ship& ship, int direct, int x, int y) const;
  // Draws places for one ship until one is legal or the cap is reached; adds to `tries`.
  bool TryRandomPlace(Ship& ship, const DataField& data, int& tries) const;
  // Every ship unplaced, then placed in fleet order; repeated until the whole fleet fits.
  int PlaceFleetAfresh(DataField& data) const;
  std::optional<std::vector<Ship>> StoredLayout() const;
};

}  // namespace nf
