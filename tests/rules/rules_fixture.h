// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of rules tests: the core fixture with the rule controllers on the hub, and small
// helpers to set up a match, lay ships by hand and fire at them.
#pragma once

#include <optional>
#include <vector>

#include "core/core_fixture.h"
#include "platform/random.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/logic.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf::testing {

class RulesFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RulesBuild(Core());
  }

  static GameState& State() { return *Core().gameState; }
  static ShipsController& Ships() { return *Core().shipsController; }
  static HistoryController& History() { return *Core().historyController; }
  static PlayersController& PlayersRules() { return *Core().playersController; }
  static FieldsController& Fields() { return *Core().fieldsController; }
  static Logic& Robot() { return *Core().logic; }
  static DataField& Sea(int index) { return *State().dataField.at(index); }
  static Player& Seat(int index) { return *State().players->playerslist.at(index); }

  // A match of `seats` seats with empty seas and nobody's turn.
  static void NewMatch(int seats) {
    State().gameSettings->indexcountplayers = seats - 2;
    History().Prepare();
    PlayersRules().Prepare();
    Fields().Prepare();
    for (int i = 0; i < seats; ++i) Seat(i).datagamescore->resultat = ScoreResultat::ingame;
  }

  // A ship of `decks` decks laid from cell `start` (row x 10 + column) in `direct`, intact.
  static Ship MakeShip(int index, int start, int direct, int decks) {
    Ship ship;
    ship.index = index;
    ship.life = decks;
    ship.direct = direct;
    for (int k = 0; k < decks; ++k)
      ship.decks.push_back(Cell{.index = start + (direct == 0 ? k : 10 * k), .result = -1});
    return ship;
  }

  // A legal standard fleet that leaves rows 5 ... 9 empty:
  //   row 0: 4 decks at columns 0-3, 3 decks at 5-7
  //   row 2: 3 decks at 0-2, 2 decks at 4-5 and 7-8
  //   row 4: 2 decks at 0-1, single decks at 3, 5, 7, 9
  static std::vector<Ship> KnownFleet() {
    const int starts[10] = {0, 5, 20, 24, 27, 40, 43, 45, 47, 49};
    std::vector<Ship> fleet;
    for (int i = 0; i < 10; ++i)
      fleet.push_back(MakeShip(i, starts[i], 0, ShipsController::fleet[i]));
    return fleet;
  }

  // Fires one cell of sea `sea` as seat `shooter`: a deck there is hit (its ship loses a life),
  // and the shot goes into the history.
  static bool Fire(int shooter, int sea, int cell) {
    bool hit = false;
    if (Ship* ship = Ships().GetShipByIndexDeck(cell, Sea(sea))) {
      for (auto& deck : ship->decks)
        if (deck.index == cell && deck.result != 0) {
          deck.result = 0;
          --ship->life;
          hit = true;
        }
    }
    GameHistory entry;
    entry.playerindex = shooter;
    entry.fieldindex = sea;
    entry.cellslist.push_back(Cell{.index = cell, .result = hit ? 0 : 1});
    History().AddAnyHistory(entry);
    return hit;
  }

  // One turn of a match of `seats` seats played as the game plays it: the player on turn aims a
  // random kind with uses left at a random opponent still afloat (the x7 drawn on the shooter's
  // device), or passes once in about `passOdds` turns. The entry to hand to the shot function,
  // empty of cells for a pass; nothing when the aimed shot did not fire.
  static std::optional<GameHistory> RandomTurn(StrikeShot& shot, const StrikeSelect& select,
                                               int seats, int passOdds) {
    const int shooter = State().gameTurn->playerturnindex;
    GameHistory entry;
    entry.playerindex = shooter;
    entry.fieldindex = 0;
    if (platform::Random::Range(0, passOdds) == 0) return entry;
    int sea = platform::Random::Range(0, seats);
    while (!shot.IsAttackable(sea)) sea = (sea + 1) % seats;
    const BaseStrike* use = &select.baseStrikes[platform::Random::Range(0, 7)];
    if (StrikeSelect::CountShootLeft(*use, State(), shooter) == 0) use = &select.baseStrikes[0];
    shot.strikesize = use->regionstrike;
    shot.ClearTarget();
    const auto grid = History().GetCellsListFromHistory(sea);
    for (int tries = 0; tries < 200 && shot.preshootslist.empty(); ++tries)
      shot.PrepareShoot(platform::Random::Range(0, 100), grid);
    if (shot.preshootslist.empty()) {
      // No aim of that kind covers an open cell: the 1x1 at the first open one.
      use = &select.baseStrikes[0];
      shot.strikesize = use->regionstrike;
      shot.AddShoots(History().GetFreeCellsList(sea)[0].index, grid);
    }
    if (!shot.Shoot(sea, *use).fired) return std::nullopt;
    return shot.strikeHistory;
  }
};

}  // namespace nf::testing
