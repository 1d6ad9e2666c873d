// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/ships_controller.h"

#include <cstdlib>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/stored_record.h"
#include "rules/sea_geometry.h"
#include "rules/shot_resolution.h"

namespace nf {

// Cell numbers depend on this value: index 23 is column 3, row 2 at size 10, but column 7, row 1
// at size 16. Without a match state or settings the first size of the table stands in.
int ShipsController::Size() const {
  const auto& state = coreController.gameState;
  if (!state || !state->gameSettings) return ConfigTables::fieldssizelist[0];
  return state->gameSettings->FieldSize();
}

// Needs a match state with settings, since it reads both without the fallback that Size has. A
// player index without a sea is skipped by PrepareShipsPlayerByIndex.
void ShipsController::Prepare() {
  const auto& state = coreController.gameState;
  const int players = state->gameSettings->MaxPlayers();
  for (int i = 0; i < players; ++i) PrepareShipsPlayerByIndex(i);
}

void ShipsController::PrepareShipsPlayerByIndex(int index) {
  auto& seas = coreController.gameState->dataField;
  if (index < 0 || index >= static_cast<int>(seas.size()) || !seas[index]) return;
  DataField& data = *seas[index];
  // Replaces the whole list, so pointers into the old fleet end here. The new decks are unplaced,
  // which lets CheckStandShip ignore the ships still waiting for their turn.
  data.shipslist = MakeShips();
  RandomStateAllShips(data);
}

std::vector<Ship> ShipsController::MakeShips() const {
  std::vector<Ship> ships;
  ships.reserve(fleet.size());
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    Ship ship;
    // This number is the ship's identity: CheckStandShip uses it to leave a ship out of its own
    // comparison, and RandomStateShip to find the slot that belongs to a copy.
    ship.index = static_cast<int>(i);
    ship.life = fleet[i];
    ship.direct = 0;
    ship.decks.assign(fleet[i], Cell{});
    ships.push_back(std::move(ship));
  }
  return ships;
}

// ---- placement ----

bool ShipsController::InBounds(const Ship& ship, int direct, int x, int y) const {
  const int size = Size();
  const int decks = static_cast<int>(ship.decks.size());
  if (!sea::InsideXY(x, y, size)) return false;
  // With size 10 and four decks, x = 6 gives 10 and fits, while x = 7 gives 11 and does not.
  if (direct == 0) return x + decks <= size;
  if (direct == 1) return y + decks <= size;
  // Any other direction is refused here, although LayDecks would lay it downwards like direction
  // 1.
  return false;
}

void ShipsController::LayDecks(Ship& ship, int direct, int x, int y) const {
  const int size = Size();
  for (int k = 0; k < static_cast<int>(ship.decks.size()); ++k) {
    const int dx = direct == 0 ? x + k : x;
    const int dy = direct == 0 ? y : y + k;
    // Column and row are tested before an index is made. At size 10, three decks laid across from
    // column 8, row 2 become 28, 29 and -1; without the test the third would be 30, the first cell
    // of the next row.
    ship.decks[k].index = sea::InsideXY(dx, dy, size) ? sea::IndexOf(dx, dy, size) : -1;
  }
}

bool ShipsController::TryRandomPlace(Ship& ship, const DataField& data, int& tries) const {
  const int size = Size();
  const int decks = static_cast<int>(ship.decks.size());
  // A longer ship would leave the draws below an upper bound of zero or less, so it fails before
  // the ship or the count is touched.
  if (decks > size) return false;
  for (int n = 0; n < maxTriesPerShip; ++n) {
    ++tries;
    // Every draw lies inside the sea; only the distance rule can reject it.
    const int direct = platform::Random::Range(0, 2);
    // Only the axis the ship runs along is shortened: at size 10 a four-deck ship lying across can
    // start no further right than column 6.
    const int x = platform::Random::Range(0, direct == 0 ? size - decks + 1 : size);
    const int y = platform::Random::Range(0, direct == 0 ? size : size - decks + 1);
    ship.direct = direct;
    LayDecks(ship, direct, x, y);
    ship.life = decks;
    // The decks must already be laid, because the distance rule reads their indices. When every
    // draw fails, the ship keeps the last rejected place, so callers must act on false.
    if (CheckStandShip(ship, data)) return true;
  }
  return false;
}

int ShipsController::PlaceFleetAfresh(DataField& data) const {
  int tries = 0;
  // The standard fleet always fits within a few rounds; the bound only ends a list of ships
  // that could never fit the sea, leaving its last round in place.
  for (int round = 0; round < maxFleetRounds; ++round) {
    // All ships are lifted before the first is placed; otherwise the old places of later ships
    // would still block earlier ones. Only the indices are reset, not the shot results.
    for (auto& ship : data.shipslist)
      for (auto& deck : ship.decks) deck.index = -1;
    bool placed = true;
    for (auto& ship : data.shipslist) {
      if (!TryRandomPlace(ship, data, tries)) {
        placed = false;
        break;
      }
    }
    if (placed) return tries;
  }
  return tries;
}

int ShipsController::RandomStateShip(Ship& ship, DataField& data) const {
  int tries = 0;
  // Success moves this ship alone. Past this line the other ships of the sea may move too.
  if (TryRandomPlace(ship, data, tries)) return tries;
  // The other ships leave this one no room: start the whole fleet over.
  tries += PlaceFleetAfresh(data);
  // A ship passed in as a copy takes the place its slot of the fleet received.
  const bool inFleet = !data.shipslist.empty() && &ship >= &data.shipslist.front() &&
                       &ship <= &data.shipslist.back();
  if (!inFleet) {
    for (const auto& placed : data.shipslist)
      if (placed.index == ship.index) {
        ship = placed;
        break;
      }
  }
  return tries;
}

int ShipsController::RandomStateAllShips(DataField& data) const {
  int tries = 0;
  for (auto& ship : data.shipslist) {
    if (!TryRandomPlace(ship, data, tries)) {
      // A dead end: the ships placed so far leave no room. Place the whole fleet afresh.
      return tries + PlaceFleetAfresh(data);
    }
  }
  return tries;
}

bool ShipsController::SetStandShip(Ship& ship, const DataField& data, StartPos startpos) const {
  LayDecks(ship, ship.direct, startpos.x, startpos.y);
  // The bounds test has to accompany the distance rule: CheckStandShip skips decks with index -1
  // and would accept a ship hanging partly over the edge.
  if (!InBounds(ship, ship.direct, startpos.x, startpos.y)) return false;
  return CheckStandShip(ship, data);
}

void ShipsController::ToDirectShip(int direct, Ship& ship, DataField& data,
                                   StartPos startpos) const {
  // The direction is stored first because SetStandShip reads it from the ship. The random fallback
  // draws a direction again, so the ship may not end up facing `direct`.
  ship.direct = direct;
  if (!SetStandShip(ship, data, startpos)) RandomStateShip(ship, data);
}

void ShipsController::SetShip(Ship& ship, DataField& data, StartPos startpos) const {
  ToDirectShip(ship.direct, ship, data, startpos);
}

// ---- fleet questions ----

bool ShipsController::IsCompareAround(int index0, int index1) const {
  bool apart = true;
  // Neighbours are judged by column and row, not by index difference: at size 10, cells 9 and 10
  // are apart, being the end of one row and the start of the next. An index0 outside the sea
  // visits nothing and leaves the answer true.
  sea::ForEachAround(index0, Size(), [&](int cell) {
    if (cell == index1) apart = false;
  });
  return apart;
}

bool ShipsController::CheckStandShip(const Ship& ship, const DataField& data) const {
  const int size = Size();
  for (const auto& other : data.shipslist) {
    // Compared by index and not by address, so a copy of a ship does not collide with its own slot
    // in the fleet.
    if (other.index == ship.index) continue;
    for (const auto& d : ship.decks) {
      if (d.index < 0) continue;
      for (const auto& e : other.decks) {
        if (e.index < 0) continue;
        // Same test as IsCompareAround, without walking the block.
        if (std::abs(sea::Column(d.index, size) - sea::Column(e.index, size)) <= 1 &&
            std::abs(sea::Row(d.index, size) - sea::Row(e.index, size)) <= 1)
          return false;
      }
    }
  }
  return true;
}

// Judges by the deck results and not by `life`; a sea with an empty ship list counts as destroyed.
bool ShipsController::CheckDestroyFieldShips(const DataField& data) const {
  for (const auto& ship : data.shipslist)
    for (const auto& deck : ship.decks)
      if (deck.result != ShootType::hit) return false;
  return true;
}

// Unplaced decks all carry -1, so asking for -1 finds the first of them. The pointer leads into
// the sea's own list and lasts only until that list is replaced.
const Ship* ShipsController::GetShipByIndexDeck(int cellindex, const DataField& data) const {
  for (const auto& ship : data.shipslist)
    for (const auto& deck : ship.decks)
      if (deck.index == cellindex) return &ship;
  return nullptr;
}

Ship* ShipsController::GetShipByIndexDeck(int cellindex, DataField& data) const {
  // Casting const away is sound because this overload was given a mutable sea.
  return const_cast<Ship*>(GetShipByIndexDeck(cellindex, static_cast<const DataField&>(data)));
}

std::optional<Cell> ShipsController::GetBrockinDeckBrocketShip(const DataField& data) const {
  for (const auto& ship : data.shipslist) {
    // Damaged but afloat means life strictly between zero and the deck count: a four-deck ship
    // qualifies at 3, 2 or 1.
    if (ship.life <= 0 || ship.life >= static_cast<int>(ship.decks.size())) continue;
    for (const auto& deck : ship.decks)
      if (deck.result != ShootType::empty) return deck;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<Cell> ShipsController::GetResultAroundShip(int fieldindex) const {
  std::vector<Cell> ring;
  const auto& seas = coreController.gameState->dataField;
  if (fieldindex < 0 || fieldindex >= static_cast<int>(seas.size()) || !seas[fieldindex])
    return ring;
  const int size = Size();
  for (const auto& ship : seas[fieldindex]->shipslist) {
    if (ship.life > 0) continue;
    for (const auto& deck : ship.decks)
      sea::ForEachAround(deck.index, size, [&](int cell) {
        // A sunk two-deck ship away from the edges yields 18 entries for 12 distinct cells. Its
        // own decks are listed as misses too, so writing the list over known results would erase
        // the hits.
        ring.push_back(Cell{.index = cell, .result = ShootType::miss});
      });
  }
  return ring;
}

int ShipsController::WhoWinner() const {
  return FleetWinner(*coreController.gameState);
}

// ---- the stored layout ----

std::string ShipsController::ShipsLocalKey() const {
  const auto& settings = coreController.gameState->gameSettings;
  return "shipslocal_" + GameTypeName(settings ? settings->indexgametype : 0) + "_0";
}

bool ShipsController::IsFleetValid(const std::vector<Ship>& ships) const {
  return IsFleetLegal(ships, Size());
}

bool ShipsController::IsFleetLegal(const std::vector<Ship>& ships, int size) {
  if (ships.size() != fleet.size()) return false;
  for (std::size_t i = 0; i < fleet.size(); ++i) {
    const Ship& ship = ships[i];
    const int decks = fleet[i];
    // The deck count is checked before any deck is read, so the accesses below stay within the
    // vector.
    if (ship.index != static_cast<int>(i) || static_cast<int>(ship.decks.size()) != decks ||
        ship.life != decks || (ship.direct != 0 && ship.direct != 1))
      return false;
    // The first deck and the direction fix all the others: at size 10, a three-deck ship with
    // direction 1 starting at 14 must hold 14, 24 and 34.
    const int start = ship.decks[0].index;
    if (!sea::InsideIndex(start, size)) return false;
    const int x = sea::Column(start, size);
    const int y = sea::Row(start, size);
    // The decks run in a straight line from the start cell, inside the sea, and none is hit.
    for (int k = 0; k < decks; ++k) {
      const int dx = ship.direct == 0 ? x + k : x;
      const int dy = ship.direct == 0 ? y : y + k;
      if (!sea::InsideXY(dx, dy, size) || ship.decks[k].index != sea::IndexOf(dx, dy, size) ||
          ship.decks[k].result != ShootType::empty)
        return false;
    }
  }
  // No deck of one ship in the 3 x 3 block around a deck of another.
  for (std::size_t i = 0; i < ships.size(); ++i)
    for (std::size_t j = i + 1; j < ships.size(); ++j)
      for (const auto& d : ships[i].decks)
        for (const auto& e : ships[j].decks)
          if (std::abs(sea::Column(d.index, size) - sea::Column(e.index, size)) <= 1 &&
              std::abs(sea::Row(d.index, size) - sea::Row(e.index, size)) <= 1)
            return false;
  return true;
}

std::optional<std::vector<Ship>> ShipsController::StoredLayout() const {
  auto stored = platform::LoadRecord<ShipsData>(ShipsLocalKey());
  // Legality is tested against the current size. A ship stored as 14, 24, 34 at size 10 is refused
  // at size 12, where the same start calls for 14, 26, 38.
  if (!stored || !IsFleetValid(stored->shipslist)) return std::nullopt;
  return std::move(stored->shipslist);
}

void ShipsController::ShipLocalSave() {
  platform::Log("save ships");
  const auto& seas = coreController.gameState->dataField;
  if (seas.empty() || !seas[0]) return;
  ShipsData data;
  // Copied without any check; an unfinished or damaged layout can be stored, and StoredLayout
  // refuses it on reading.
  data.shipslist = seas[0]->shipslist;
  platform::SaveRecord(ShipsLocalKey(), data);
}

// Has to run after Prepare, which would otherwise replace the loaded fleet with a random one.
void ShipsController::ShipLocalLoad() {
  auto& seas = coreController.gameState->dataField;
  if (seas.empty() || !seas[0]) return;
  // A layout that is not a whole legal fleet leaves the random fleet in place.
  if (auto layout = StoredLayout()) seas[0]->shipslist = std::move(*layout);
}

void ShipsController::ShipLocalErase() {
  platform::EraseRecord(ShipsLocalKey());
}

// Reads and validates the whole record on each call, leaving the fleet of sea 0 as it is.
bool ShipsController::ShipsLocalCheck() const {
  return StoredLayout().has_value();
}

}  // namespace nf
