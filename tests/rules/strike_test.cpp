// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "rules/rules_fixture.h"
#include "rules/strike_charge.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf::testing {
namespace {

enum Kind { k1x1 = 0, k2x2, k3x3, k4x4, kHorizon, kVertical, kX7 };

// A match of `seats` seats, every sea with the known fleet, fresh stock, seat 0 a human on turn.
class StrikeTest : public RulesFixture {
 protected:
  void SetUp() override {
    RulesFixture::SetUp();
    Start(2);
  }

  void Start(int seats) {
    NewMatch(seats);
    for (int i = 0; i < seats; ++i) Sea(i).shipslist = KnownFleet();
    StrikeSelect::PrepareForPlayers(State().dataField);
    Seat(0).dataplayer->playertype = PlayerType::Human;
    for (int i = 1; i < seats; ++i) Seat(i).dataplayer->playertype = PlayerType::CPU;
    State().gameTurn->playerturnindex = 0;
    shot = std::make_unique<StrikeShot>(Core());
  }

  std::vector<Cell> Grid(int sea) { return History().GetCellsListFromHistory(sea); }

  // Aims `kind` at (column, row) of `sea` as a human does, fires, and ends the shot with the one
  // shot function. The turn stays with the shooter, so a test may fire again.
  ShotReport AimAndFire(Kind kind, int sea, int column, int row) {
    const auto& strike = select.baseStrikes[kind];
    shot->strikesize = strike.regionstrike;
    shot->ClearTarget();
    shot->SnapTarget(row * 10 + column, Grid(sea));
    return FireAndResolve(sea, strike);
  }

  ShotReport FireAndResolve(int sea, const BaseStrike& strike) {
    if (!shot->Shoot(sea, strike).fired) return {};
    const int turn = State().gameTurn->playerturnindex;
    const auto report = ResolveShot(State(), shot->strikeHistory, "2026/03/01 10:00:00");
    State().gameTurn->playerturnindex = turn;
    return report;
  }

  // The entry the last shot recorded.
  static const GameHistory& Last() { return State().historylist.back(); }

  static std::vector<int> Indices(const std::vector<Cell>& cells) {
    std::vector<int> out;
    for (const auto& c : cells) out.push_back(c.index);
    return out;
  }

  StrikeSelect select;
  std::unique_ptr<StrikeShot> shot;
};

TEST_F(StrikeTest, TableHoldsTheSevenKindsInOrder) {
  const struct {
    int x, y, price, type, countshoot, maxstrike;
  } rows[] = {{1, 1, 0, 0, 1, -1}, {2, 2, 1, 0, 1, 2},  {3, 3, 2, 0, 1, 1},  {4, 4, 3, 0, 1, 1},
              {10, 1, 3, 0, 1, 1}, {1, 10, 3, 0, 1, 1}, {10, 10, 3, 1, 7, 1}};
  const auto table = StrikeSelect::MakeBaseStrikes();
  ASSERT_EQ(table.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const auto& k = table[i];
    EXPECT_EQ(k.index, i);
    EXPECT_EQ(k.regionstrike, (RegionSize{rows[i].x, rows[i].y, 0})) << "row " << i;
    EXPECT_EQ(k.price, rows[i].price) << "row " << i;
    EXPECT_EQ(k.type, rows[i].type) << "row " << i;
    EXPECT_EQ(k.countshoot, rows[i].countshoot) << "row " << i;
    EXPECT_EQ(k.maxstrike, rows[i].maxstrike) << "row " << i;
    EXPECT_FALSE(k.nameregion.empty()) << "row " << i;
  }
  EXPECT_EQ(table[0].nameregion, "1x1");
  EXPECT_EQ(table[6].nameregion, "x7");
  EXPECT_EQ(select.RegionStrike().index, 0);
}

TEST_F(StrikeTest, FitTestRefusesRegionsThatStickOut) {
  const struct {
    Kind kind;
    int column, row;
    bool fits;
  } cases[] = {
      {k4x4, 7, 5, false},     {k4x4, 6, 5, true},       {k4x4, 3, 2, false},
      {k4x4, 3, 3, true},      {kHorizon, 0, 4, true},   {kHorizon, 1, 4, false},
      {kVertical, 4, 9, true}, {kVertical, 4, 8, false}, {kX7, 0, 9, true},
      {kX7, 1, 9, false},      {kX7, 0, 8, false},       {k1x1, 9, 9, true},
      {k1x1, 0, 0, true},      {k1x1, -1, 0, false},     {k1x1, 0, 10, false},
      {k2x2, 9, 9, false},     {k2x2, 8, 0, false},      {k2x2, 8, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrikeShot::StrikeFits(select.baseStrikes[c.kind].regionstrike, c.column, c.row, 10),
              c.fits)
        << "kind " << c.kind << " at column " << c.column << ", row " << c.row;
  }
}

TEST_F(StrikeTest, RefusedAimShowsNoPreviewAndFiresNothing) {
  const struct {
    Kind kind;
    int column, row;
  } refusals[] = {{k4x4, 7, 5}, {k4x4, 3, 2}, {kHorizon, 3, 4}, {kX7, 0, 0}};
  Shop().gameShop.coin = 10;
  Shop().ShopSave();
  const auto before = platform::json::DeepCopy(State());
  for (const auto& r : refusals) {
    const auto& kind = select.baseStrikes[r.kind];
    shot->strikesize = kind.regionstrike;
    shot->ClearTarget();
    EXPECT_EQ(shot->SnapTarget(r.row * 10 + r.column, Grid(1)), StrikeShot::Snap::refused);
    EXPECT_TRUE(shot->preshootslist.empty()) << "kind " << r.kind;
    EXPECT_FALSE(shot->Shoot(1, kind).fired) << "kind " << r.kind;
  }
  EXPECT_EQ(State(), before);
  EXPECT_EQ(StrikeCharge::WalletCoins(), 10);
}

TEST_F(StrikeTest, ThreeByThreeFiresAimedRowFirstThenTheRowsAbove) {
  const auto report = AimAndFire(k3x3, 1, 0, 9);
  ASSERT_TRUE(report.fired);
  EXPECT_EQ(Indices(Last().cellslist), (std::vector<int>{90, 91, 92, 80, 81, 82, 70, 71, 72}));
  EXPECT_EQ(Last().playerindex, 0);
  EXPECT_EQ(Last().fieldindex, 1);
  EXPECT_EQ(Last().enver, k3x3);
  EXPECT_TRUE(shot->preshootslist.empty());
  EXPECT_EQ(Seat(0).datagamescore->totalshoot, 9);
  EXPECT_FALSE(report.kepturn);
}

TEST_F(StrikeTest, RegionFiresOnlyAtOpenCells) {
  // The single deck at 43 is sunk (its ring 32..34, 42, 44, 52..54 is known), 30 and 31 missed.
  Fire(0, 1, 43);
  Fire(0, 1, 30);
  Fire(0, 1, 31);
  Seat(0).datagamescore->totalshoot = 0;
  // A 4x4 at (column 1, row 4) covers columns 1-4 of rows 1-4.
  const auto report = AimAndFire(k4x4, 1, 1, 4);
  ASSERT_TRUE(report.fired);
  EXPECT_EQ(Indices(Last().cellslist), (std::vector<int>{41, 21, 22, 23, 24, 11, 12, 13, 14}));
  EXPECT_EQ(Seat(0).datagamescore->totalshoot, 9);
  // 41, 21, 22 and 24 are decks.
  EXPECT_EQ(report.hits, 4);
  EXPECT_TRUE(report.kepturn);
}

TEST_F(StrikeTest, SevenRandomCellsOrAllThatAreLeft) {
  for (const int open : {100, 8, 7, 6, 1}) {
    Start(2);
    // Everything but the last `open` cells of the sea is already known.
    GameHistory misses;
    misses.playerindex = 1;
    misses.fieldindex = 1;
    for (int c = 0; c < 100 - open; ++c) misses.cellslist.push_back(Cell{c, ShootType::miss});
    History().AddAnyHistory(misses);
    const auto freebefore = Indices(History().GetFreeCellsList(1));
    ASSERT_EQ(static_cast<int>(freebefore.size()), open);

    const auto report = AimAndFire(kX7, 1, 0, 9);
    ASSERT_TRUE(report.fired) << open << " open";
    const auto fired = Indices(Last().cellslist);
    EXPECT_EQ(static_cast<int>(fired.size()), std::min(open, 7)) << open << " open";
    EXPECT_EQ(std::set<int>(fired.begin(), fired.end()).size(), fired.size()) << open << " open";
    for (const int c : fired)
      EXPECT_NE(std::find(freebefore.begin(), freebefore.end(), c), freebefore.end())
          << "cell " << c << " was not open";
    EXPECT_EQ(Seat(0).datagamescore->totalshoot, std::min(open, 7));
  }
}

TEST_F(StrikeTest, OneStrikeOnAWholeTwoDeckShip) {
  auto& score = *Seat(0).datagamescore;
  // A 2x2 at (column 4, row 2) covers 24, 25, 14, 15: both decks of the two-deck ship at 24.
  AimAndFire(k2x2, 1, 4, 2);
  EXPECT_EQ(score.discovered, 1);
  EXPECT_EQ(score.hit, 2);
  EXPECT_EQ(score.destroyed, 1);
  EXPECT_EQ(score.score, 4);
  EXPECT_EQ(Sea(1).shipslist[3].life, 0);
  EXPECT_EQ(Indices(Last().cellslist), (std::vector<int>{24, 25, 14, 15}));
  const auto& cells = Last().cellslist;
  EXPECT_EQ(cells[0].result, ShootType::hit);
  EXPECT_EQ(cells[1].result, ShootType::hit);
  EXPECT_EQ(cells[2].result, ShootType::miss);
}

TEST_F(StrikeTest, SinkingTheLastShipPutsTheOwnerOutAndKeepsTheTurn) {
  // Every ship of sea 1 but the four-deck one is already sunk.
  for (auto& ship : Sea(1).shipslist) {
    if (ship.index == 0) continue;
    for (auto& deck : ship.decks) deck.result = ShootType::hit;
    ship.life = 0;
  }
  const auto report = AimAndFire(kHorizon, 1, 0, 0);
  ASSERT_TRUE(report.fired);
  EXPECT_TRUE(report.fleetsunk);
  EXPECT_TRUE(report.kepturn);
  EXPECT_EQ(Seat(1).datagamescore->resultat, ScoreResultat::outgame);
  EXPECT_EQ(Seat(0).datagamescore->resultat, ScoreResultat::ingame);
  EXPECT_TRUE(History().isLastHit());
  // A sea whose owner is out is no longer a target.
  EXPECT_FALSE(shot->IsAttackable(1));
  EXPECT_FALSE(AimAndFire(k1x1, 1, 9, 9).fired);
}

TEST_F(StrikeTest, AMissOnlyStrikeDoesNotKeepTheTurn) {
  const auto report = AimAndFire(k1x1, 1, 9, 9);
  ASSERT_TRUE(report.fired);
  EXPECT_FALSE(report.kepturn);
  EXPECT_FALSE(History().isLastHit());
}

TEST_F(StrikeTest, OwnSeaIsNoTarget) {
  EXPECT_FALSE(shot->IsAttackable(0));
  EXPECT_FALSE(AimAndFire(k1x1, 0, 9, 9).fired);
  EXPECT_FALSE(shot->IsAttackable(5));
}

TEST_F(StrikeTest, StockIsSharedAcrossOpponents) {
  Start(3);
  const struct {
    Kind kind;
    int uses;
  } allowance[] = {{k2x2, 4}, {k3x3, 2}, {k4x4, 2}, {kHorizon, 2}, {kVertical, 2}, {kX7, 2}};
  for (const auto& a : allowance)
    EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[a.kind], State(), 0), a.uses)
        << "kind " << a.kind;
  EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[k1x1], State(), 0), -1);

  Shop().gameShop.coin = 100;
  Shop().ShopSave();
  // Both x7 uses against seat 1: none is left against seat 2 either.
  ASSERT_TRUE(AimAndFire(kX7, 1, 0, 9).fired);
  EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[kX7], State(), 0), 1);
  ASSERT_TRUE(AimAndFire(kX7, 1, 0, 9).fired);
  EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[kX7], State(), 0), 0);
  EXPECT_EQ(select.ActionSelected(kX7, State(), 0), StrikeSelect::Refusal::noShotsLeft);
  EXPECT_FALSE(AimAndFire(kX7, 2, 0, 9).fired);
  // The counters sit on the shooter's own sea; seat 1 still has its whole allowance.
  EXPECT_EQ(Sea(0).maxStrike[kX7].strike, 2);
  EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[kX7], State(), 1), 2);
  // The unlimited kind is counted too.
  AimAndFire(k1x1, 2, 9, 9);
  EXPECT_EQ(Sea(0).maxStrike[k1x1].strike, 1);
}

TEST_F(StrikeTest, PrepareForPlayersGivesEverySeaSevenFreshCounters) {
  Start(4);
  Sea(2).maxStrike[k2x2].strike = 3;
  Sea(3).maxStrike.resize(2);
  StrikeSelect::PrepareForPlayers(State().dataField);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Sea(i).maxStrike.size(), 7u) << "sea " << i;
    for (const auto& m : Sea(i).maxStrike) EXPECT_EQ(m.strike, 0) << "sea " << i;
  }
  EXPECT_EQ(StrikeSelect::CountShootLeft(select.baseStrikes[k2x2], State(), 2), 6);
}

TEST_F(StrikeTest, PickingAKindTestsStockAndCoins) {
  Seat(0).datagamescore->bonuscoins = 1;
  Shop().gameShop.coin = 1;
  Shop().ShopSave();
  EXPECT_EQ(select.ActionSelected(k4x4, State(), 0), StrikeSelect::Refusal::notEnoughCoins);
  EXPECT_EQ(select.RegionStrike().index, k1x1);
  EXPECT_EQ(select.ActionSelected(k3x3, State(), 0), StrikeSelect::Refusal::none);
  EXPECT_EQ(select.RegionStrike().index, k3x3);
  // Nothing is paid when a kind is picked.
  EXPECT_EQ(Seat(0).datagamescore->bonuscoins, 1);
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);
  select.DefaultStrike();
  EXPECT_EQ(select.RegionStrike().index, k1x1);
  EXPECT_EQ(select.ActionSelected(9, State(), 0), StrikeSelect::Refusal::unknownKind);
}

TEST_F(StrikeTest, ChargeTakesBonusCoinsFirstThenTheWallet) {
  const struct {
    int bonus, wallet, price;
    bool payable;
    int bonusafter, walletafter;
  } cases[] = {
      {2, 5, 3, true, 0, 4},   // b = 4
      {2, 0, 2, true, 0, 0},   // the bonus alone pays
      {5, 3, 3, true, 2, 3},   // the wallet untouched
      {0, 1, 3, false, 0, 1},  // not enough: nothing is fired, nothing is paid
      {0, 5, 3, true, 0, 2},   // no bonus: all from the wallet
      {1, 0, 0, true, 1, 0},   // the free strike
      {0, 0, 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    Shop().gameShop.coin = c.wallet;
    Shop().ShopSave();
    EXPECT_EQ(StrikeCharge::CheckOutCoin(c.bonus, c.price), c.payable)
        << c.bonus << " bonus, " << c.wallet << " wallet, price " << c.price;
    if (!c.payable) continue;
    DataGameScore payer;
    payer.bonuscoins = c.bonus;
    StrikeCharge::OutCoinWithBonus(payer, c.price);
    EXPECT_EQ(payer.bonuscoins, c.bonusafter)
        << c.bonus << " bonus, " << c.wallet << " wallet, price " << c.price;
    EXPECT_EQ(StrikeCharge::WalletCoins(), c.walletafter)
        << c.bonus << " bonus, " << c.wallet << " wallet, price " << c.price;
  }
}

// Counters from storage sit at their caps at most, and no sum of them wraps around: a wallet
// past its cap is no wallet, a full one takes no more, and funds of any counters stay exact.
TEST_F(StrikeTest, CoinSumsNeverOverflow) {
  Store().SetString("shop", R"({"coin":2147483647})");
  Shop().gameShop.coin = 12;
  EXPECT_EQ(StrikeCharge::WalletCoins(), 12) << "a purse past the cap is not read";

  Shop().gameShop.coin = GameShop::maxcoin;
  Shop().ShopSave();
  StrikeCharge::InOutCoin(5);
  EXPECT_EQ(StrikeCharge::WalletCoins(), GameShop::maxcoin);
  EXPECT_TRUE(StrikeCharge::CheckOutCoin(kMatchCounterLimit, 1));

  const int most = std::numeric_limits<int>::max();
  EXPECT_EQ(StrikeCharge::FundsAfterPrice(most, most, 0), most);
  EXPECT_EQ(StrikeCharge::FundsAfterPrice(0, 0, most), -most);
  EXPECT_EQ(StrikeCharge::FundsAfterPrice(GameShop::maxcoin, kMatchCounterLimit, 3),
            GameShop::maxcoin + kMatchCounterLimit - 3);
}

TEST_F(StrikeTest, WalletIsReloadedBeforeEveryCharge) {
  // Another screen changed the stored wallet; the charge starts from the stored amount.
  Shop().gameShop.coin = 50;
  Store().SetString("shop", R"({"coin":6})");
  DataGameScore payer;
  StrikeCharge::OutCoinWithBonus(payer, 3);
  EXPECT_EQ(StrikeCharge::WalletCoins(), 3);
}

TEST_F(StrikeTest, HumansPayWhenTheyFireRobotsNever) {
  Seat(0).datagamescore->bonuscoins = 2;
  Seat(1).datagamescore->bonuscoins = 2;
  Shop().gameShop.coin = 5;
  Shop().ShopSave();
  // The bonus pays first; the rest is reported for the device wallet, which the rules never
  // touch themselves.
  const auto paid = AimAndFire(k4x4, 1, 6, 9);
  ASSERT_TRUE(paid.fired);
  EXPECT_EQ(Seat(0).datagamescore->bonuscoins, 0);
  EXPECT_EQ(paid.bonusspent, 2);
  EXPECT_EQ(paid.walletcoins, 1);
  EXPECT_EQ(StrikeCharge::WalletCoins(), 5);

  // The robot fires a paid kind on its turn and pays nothing.
  State().gameTurn->playerturnindex = 1;
  const auto free = AimAndFire(k4x4, 0, 6, 9);
  ASSERT_TRUE(free.fired);
  EXPECT_EQ(Seat(1).datagamescore->bonuscoins, 2);
  EXPECT_EQ(free.bonusspent + free.walletcoins, 0);
}

// The robot skips the fit test and fires AddShoots at its chosen cell.
TEST_F(StrikeTest, RobotShotAtItsCell) {
  State().gameTurn->playerturnindex = 1;
  shot->strikesize = select.RegionStrike().regionstrike;
  shot->AddShoots(5, Grid(0));
  const auto report = FireAndResolve(0, select.RegionStrike());
  ASSERT_TRUE(report.fired);
  EXPECT_EQ(Indices(Last().cellslist), (std::vector<int>{5}));
  EXPECT_EQ(Last().cellslist[0].result, ShootType::hit);
  EXPECT_EQ(Seat(1).datagamescore->discovered, 1);
  // An unchecked region never wraps into the next row.
  shot->strikesize = RegionSize{4, 1, 0};
  shot->AddShoots(58, Grid(0));
  EXPECT_EQ(Indices(shot->preshootslist), (std::vector<int>{58, 59}));
}

TEST_F(StrikeTest, RobotFiresItsChoiceThroughTheSameShot) {
  Start(3);
  Seat(1).dataplayer->playertype = PlayerType::CPU;
  State().gameTurn->playerturnindex = 1;
  // Seat 0's ship at 20-22 is hit but afloat: the robot finishes it.
  Fire(0, 0, 21);
  Logic::LogicToken choice;
  Robot().RunLogicTurn([&](const Logic::LogicToken& t) { choice = t; });
  ASSERT_TRUE(Robot().IsPoolLogic(choice.token));
  ASSERT_EQ(choice.logichistory.fieldindex, 0);
  ASSERT_TRUE(shot->RobotShoot(choice.logichistory, select.RegionStrike()).fired);
  const auto report = ResolveShot(State(), shot->strikeHistory, "2026/03/01 10:00:00");
  ASSERT_TRUE(report.fired);
  ASSERT_EQ(shot->strikeHistory.cellslist.size(), 1u);
  EXPECT_EQ(shot->strikeHistory.playerindex, 1);
  EXPECT_EQ(shot->strikeHistory.fieldindex, 0);
  const int cell = shot->strikeHistory.cellslist[0].index;
  EXPECT_TRUE(cell == 20 || cell == 22) << "cell " << cell;
  EXPECT_TRUE(report.kepturn);
  EXPECT_EQ(Sea(1).maxStrike[k1x1].strike, 1);

  GameHistory nothing;
  nothing.fieldindex = 2;
  EXPECT_FALSE(shot->RobotShoot(nothing, select.RegionStrike()).fired);
}

TEST_F(StrikeTest, AimFollowsTheSnappedCell) {
  shot->strikesize = select.baseStrikes[k2x2].regionstrike;
  EXPECT_EQ(shot->SnapTarget(95, Grid(1)), StrikeShot::Snap::accepted);
  EXPECT_EQ(Indices(shot->preshootslist), (std::vector<int>{95, 96, 85, 86}));
  EXPECT_EQ(shot->SnapTarget(95, Grid(1)), StrikeShot::Snap::unchanged);
  EXPECT_EQ(shot->SnapTarget(99, Grid(1)), StrikeShot::Snap::refused);
  EXPECT_TRUE(shot->preshootslist.empty());
  EXPECT_EQ(shot->SnapTarget(88, Grid(1)), StrikeShot::Snap::accepted);
  EXPECT_EQ(shot->SnapTarget(-1, Grid(1)), StrikeShot::Snap::cleared);
  EXPECT_TRUE(shot->preshootslist.empty());
  EXPECT_EQ(shot->onStrikeAction.id_snapcell_last, -1);
  // A release with nothing in the preview fires nothing and keeps the turn where it is.
  EXPECT_FALSE(shot->Shoot(1, select.baseStrikes[k2x2]).fired);
  EXPECT_TRUE(State().historylist.empty());
}

TEST_F(StrikeTest, ADeckHitBeforeCountsNothingAgain) {
  GameHistory history;
  history.playerindex = 0;
  history.fieldindex = 1;
  history.cellslist = {Cell{43, ShootType::miss}};
  GameHistory again = history;
  DataGameScore score;
  EXPECT_EQ(StrikeShot::CheckShoot(history, Sea(1), score), 1);
  EXPECT_EQ(StrikeShot::CheckShoot(again, Sea(1), score), 0);
  EXPECT_EQ(again.cellslist[0].result, ShootType::hit);
  EXPECT_EQ(score.hit, 1);
  EXPECT_EQ(score.destroyed, 1);
  EXPECT_EQ(score.score, 3);
  EXPECT_EQ(Sea(1).shipslist[6].life, 0);
}

}  // namespace
}  // namespace nf::testing
