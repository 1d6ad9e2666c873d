// SPDX-License-Identifier: GPL-3.0-or-later
// What one seat of a load generator knows of the sea it fires at: the cells fired at and the ring
// of every sunk ship. The generators lay fleets of their own, so a hit names its ship and the
// seat knows when it sank. A device fires only at cells it does not know: a shot at a known one
// is refused by the referee and measures nothing but a wasted parse.
#pragma once

#include <vector>

#include "core/data_field.h"
#include "rules/sea_geometry.h"

namespace nfbench {

class SeaKnown {
 public:
  // The sea of `size` x `size` cells that holds `fleet`.
  SeaKnown(const nf::DataField& fleet, int size)
      : size_(size), known_(static_cast<std::size_t>(size * size), false) {
    ship_of_.assign(known_.size(), -1);
    for (const auto& ship : fleet.shipslist) {
      decks_.push_back({});
      for (const auto& deck : ship.decks) {
        if (deck.index < 0 || deck.index >= size_ * size_) continue;
        ship_of_[static_cast<std::size_t>(deck.index)] = static_cast<int>(decks_.size()) - 1;
        decks_.back().push_back(deck.index);
      }
    }
    hits_.assign(decks_.size(), 0);
  }

  // The next cell nobody knows yet, -1 when the whole sea is known.
  int NextOpen() {
    while (next_ < size_ * size_ && known_[static_cast<std::size_t>(next_)]) ++next_;
    return next_ < size_ * size_ ? next_ : -1;
  }

  // The result of a shot at `cell`; a cell learnt once counts once.
  void Learn(int cell, bool hit) {
    if (cell < 0 || cell >= size_ * size_ || known_[static_cast<std::size_t>(cell)]) return;
    known_[static_cast<std::size_t>(cell)] = true;
    const int ship = ship_of_[static_cast<std::size_t>(cell)];
    if (!hit || ship < 0) return;
    auto& decks = decks_[static_cast<std::size_t>(ship)];
    if (++hits_[static_cast<std::size_t>(ship)] < static_cast<int>(decks.size())) return;
    // Sunk: the cells around it hold no ship, and the referee refuses a shot at them.
    for (const int deck : decks)
      nf::sea::ForEachAround(deck, size_,
                             [&](int around) { known_[static_cast<std::size_t>(around)] = true; });
  }

 private:
  int size_;
  int next_ = 0;
  std::vector<bool> known_;
  std::vector<int> ship_of_;  // the ship on each cell, by its place in the fleet; -1 for water
  std::vector<std::vector<int>> decks_;
  std::vector<int> hits_;
};

}  // namespace nfbench
