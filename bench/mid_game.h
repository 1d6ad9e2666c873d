// SPDX-License-Identifier: GPL-3.0-or-later
// A match in mid-game for the drawing benchmarks: every sea but the first (the human's) has taken
// a volley of shots, misses, wounded decks and sunk ships with their rings among them.
#pragma once

#include "core/core_controller.h"
#include "rules/history_controller.h"

namespace bench {

inline void FireAtEverySeaButTheFirst(nf::CoreController& core, int shots) {
  using nf::ShootType;
  for (int sea = 1; sea < static_cast<int>(core.gameState->dataField.size()); ++sea) {
    auto& field = *core.gameState->dataField[static_cast<std::size_t>(sea)];
    nf::GameHistory entry{0, sea, -1, {}};
    for (int k = 0; k < shots; ++k) {
      const int cell = (k * 37 + sea * 11) % 100;
      int result = ShootType::miss;
      for (auto& ship : field.shipslist)
        for (auto& deck : ship.decks)
          if (deck.index == cell && deck.result != ShootType::hit) {
            deck.result = ShootType::hit;
            ship.life -= 1;
            result = ShootType::hit;
          }
      entry.cellslist.push_back({cell, result});
    }
    core.historyController->AddAnyHistory(entry);
  }
}

}  // namespace bench
