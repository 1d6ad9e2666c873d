// SPDX-License-Identifier: GPL-3.0-or-later
// The strike panel: prices, uses left and their colours, the budget label, and the refusals of a
// used-up or too dear kind.
#include <gtest/gtest.h>

#include "battle/seas_fixture.h"
#include "core/core_store_controller.h"
#include "rules/strike_charge.h"

namespace nf::testing {
namespace {

// Opens the strike panel over a built match and checks what its seven buttons show and which picks
// it lets through. ActionShowPanel reads stock, wallet and bonus coins anew, so a test changes the
// state first and then shows the panel. ActionSelected turns a kind down through onNoShots or
// onNotEnoughCoins and otherwise closes the panel; coins and uses are spent when the shot is
// fired. Build has to run before Listen or Button, since it creates the panel.
class StrikePanel : public SeasFixture {
 protected:
  void SetWallet(int coin) {
    Shop().gameShop.coin = coin;
    ASSERT_TRUE(Shop().ShopSave());
  }
  GUIButtonStrike& Button(int i) { return *panel->gUIButtonStrikeslist[i]; }
  std::vector<std::string> noshots;
  int dialogs = 0, selections = 0;
  void Listen() {
    panel->onNoShots = [this](const std::string& text) { noshots.push_back(text); };
    panel->onNotEnoughCoins = [this](std::function<void()>) { ++dialogs; };
    panel->onSelectionChanged = [this] { ++selections; };
  }
};

TEST_F(StrikePanel, PricesIconsAndTheUnlimitedSingleCell) {
  Build(2);
  panel->ActionShowPanel();
  ASSERT_EQ(panel->gUIButtonStrikeslist.size(), 7u);
  const int prices[] = {0, 1, 2, 3, 3, 3, 3};
  const char* names[] = {"1x1", "2x2", "3x3", "4x4", "Horizon", "Vertical", "x7"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Button(i).textprice->text(), std::to_string(prices[i])) << i;
    EXPECT_EQ(Button(i).nameregion->text(), names[i]) << i;
    EXPECT_TRUE(Button(i).icon->sprite()) << i;
    EXPECT_EQ(Button(i).imageinfinity->Visible(), i == 0) << i;
  }
  // Kind 0 has no limit: countshoot holds -1 for it, the text stays empty and the infinity image
  // is shown instead.
  EXPECT_EQ(Button(0).textcountshoot->text(), "");
  EXPECT_EQ(Button(0).countshoot, -1);
  EXPECT_NE(Button(0).icon->sprite(), Button(1).icon->sprite());
}

TEST_F(StrikePanel, UsesLeftGrowWithTheNumberOfOpponents) {
  // Each opponent adds two uses of the 2x2 square and one use of each of kinds 2 to 6. Five seats
  // mean 4 opponents, giving 4 * 2 = 8 and 4 * 1 = 4.
  const struct {
    int seats;
    const char *square, *others;
  } cases[] = {{2, "2", "1"}, {5, "8", "4"}};
  for (const auto& c : cases) {
    Build(c.seats);
    panel->ActionShowPanel();
    EXPECT_EQ(Button(1).textcountshoot->text(), c.square) << c.seats << " seats";
    for (int i = 2; i < 7; ++i)
      EXPECT_EQ(Button(i).textcountshoot->text(), c.others) << c.seats << " seats, kind " << i;
    // The next Build makes a new controller and panel, so the old pair is removed first.
    controller->node().Destroy();
    panel->node().Destroy();
    app.Step(0.02);
  }
}

TEST_F(StrikePanel, AUsedUpKindIsRedAndCannotBePicked) {
  Build(3);
  Listen();
  // The counter holds the uses spent, not those left. With 3 seats kind 6 has a limit of 2, so a
  // counter of 1 shows "1" and a counter of 2 shows "0".
  auto& counters = Core().gameState->dataField[0]->maxStrike;
  counters[6].strike = 1;
  panel->ActionShowPanel();
  EXPECT_EQ(Button(6).textcountshoot->text(), "1");
  EXPECT_EQ(Button(6).textcountshoot->color(), GUIPanelSelectStrike::colornormal);
  EXPECT_FALSE(Button(6).countplate->Visible());
  counters[6].strike = 2;
  panel->ActionShowPanel();
  EXPECT_EQ(Button(6).textcountshoot->text(), "0");
  EXPECT_EQ(Button(6).textcountshoot->color(), GUIPanelSelectStrike::colorwarning);
  EXPECT_TRUE(Button(6).countplate->Visible()) << "the red sits on a light plate";
  EXPECT_FALSE(panel->ActionSelected(6));
  ASSERT_EQ(noshots.size(), 1u);
  EXPECT_EQ(noshots[0], "No shots fired");
  EXPECT_EQ(panel->RegionStrike().index, 0) << "the selection stays";
  EXPECT_TRUE(panel->Shown());
}

TEST_F(StrikePanel, TheBudgetShowsWalletAndBonusAndDecidesWhatIsAffordable) {
  Build(2);
  Listen();
  SetWallet(2);
  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 1;
  panel->ActionShowPanel();
  EXPECT_EQ(panel->budgetlabel->text(), "2(1)");
  EXPECT_EQ(Button(3).textprice->color(), GUIPanelSelectStrike::colornormal);
  EXPECT_FALSE(Button(3).priceplate->Visible());
  // Kind 3 costs 3, which the wallet's 2 and the bonus of 1 cover exactly: both are counted
  // together.
  EXPECT_TRUE(panel->ActionSelected(3));
  EXPECT_EQ(panel->RegionStrike().index, 3);
  EXPECT_FALSE(panel->Shown()) << "a picked kind closes the panel";
  EXPECT_EQ(selections, 1);
  // Nothing is paid at the pick.
  EXPECT_EQ(StrikeCharge::WalletCoins(), 2);
  EXPECT_EQ(Core().gameState->players->playerslist[0]->datagamescore->bonuscoins, 1);

  SetWallet(0);
  panel->ActionShowPanel();
  EXPECT_EQ(panel->budgetlabel->text(), "0(1)");
  EXPECT_EQ(Button(2).textprice->color(), GUIPanelSelectStrike::colorwarning);
  EXPECT_TRUE(Button(2).priceplate->Visible()) << "the red sits on a light plate";
  // Now 0 + 1 = 1 coin stands against a price of 2. Kind 3 stays selected from before, although
  // the coins would no longer cover it either.
  EXPECT_FALSE(panel->ActionSelected(2));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(panel->RegionStrike().index, 3) << "a kind too dear keeps the selection";
  panel->DefaultStrike();
  EXPECT_EQ(panel->RegionStrike().index, 0);
}

// "Buy" in the not-enough-coins dialog closes the panel and opens the shop; so does the budget
// button.
TEST_F(StrikePanel, BuyingLeadsToTheShop) {
  Build(2);
  SetWallet(0);
  int shops = 0;
  std::function<void()> buy;
  panel->onShowShop = [&] { ++shops; };
  // The callback receives what is to happen on "Buy"; it is kept here and run later, as the dialog
  // would run it.
  panel->onNotEnoughCoins = [&](std::function<void()> b) { buy = std::move(b); };
  panel->ActionShowPanel();
  EXPECT_FALSE(panel->ActionSelected(1));
  ASSERT_TRUE(buy);
  EXPECT_TRUE(panel->Shown()) << "the dialog leaves the panel open until the player chooses";
  buy();
  EXPECT_FALSE(panel->Shown());
  EXPECT_EQ(shops, 1);
  panel->ActionShowPanel();
  panel->ButtonBudget->Press();
  EXPECT_FALSE(panel->Shown());
  EXPECT_EQ(shops, 2);
}

TEST_F(StrikePanel, AFiredKindIsChargedAndCounted) {
  Build(2);
  SetWallet(5);
  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 1;
  panel->ActionShowPanel();
  ASSERT_TRUE(panel->ActionSelected(2));  // 3x3, price 2
  // The bonus coin is spent first and the wallet pays the rest of the price: 2 - 1 = 1, so 5
  // becomes 4. With one opponent the 3x3 has a single use, and the panel then shows none left.
  PressAndRelease(1, FingerFor(1, 90, {3, 3, 0}));
  ASSERT_EQ(History(), 1u);
  EXPECT_EQ(Core().gameState->players->playerslist[0]->datagamescore->bonuscoins, 0);
  EXPECT_EQ(StrikeCharge::WalletCoins(), 4);
  panel->ActionShowPanel();
  EXPECT_EQ(Button(2).textcountshoot->text(), "0");
}

TEST_F(StrikePanel, FriendMatchesShowTheTurnPlayersStock) {
  Build(3, GameType::Friend);
  Core().gameState->dataField[1]->maxStrike[1].strike = 3;
  // The stock shown belongs to the seat on turn: 3 seats allow 4 squares, of which seat 1 has
  // spent 3 and seat 0 none.
  Core().gameState->gameTurn->playerturnindex = 1;
  panel->ActionShowPanel();
  EXPECT_EQ(Button(1).textcountshoot->text(), "1");
  Core().gameState->gameTurn->playerturnindex = 0;
  panel->ActionShowPanel();
  EXPECT_EQ(Button(1).textcountshoot->text(), "4");
}

}  // namespace
}  // namespace nf::testing
