// SPDX-License-Identifier: GPL-3.0-or-later
// The shop: coins waiting under "add_try" collected once, the counted display, the reward button
// that follows the advert's availability (disabled without an advertising provider), earned
// rewards, the price check with its question, and paying with the bonus coins first.
#include <memory>

#include "menus/side_screens_fixture.h"

#include "engine/button.h"
#include "menus/rewarded_advert.h"
#include "rules/players_controller.h"
#include "rules/strike_charge.h"
#include "text/localization_text.h"

namespace nf::testing {
namespace {

// An advertising provider driven by the test.
class ScriptedAdverts : public RewardedAdvert {
 public:
  bool ready = false;
  int shown = 0;
  bool Ready() const override { return ready; }
  // Only counts the call. Rewards do not follow from showing; the test raises RewardEarned itself.
  void Show() override { ++shown; }
};

class Shop : public SideScreensFixture {
 protected:
  // The provider is set for the whole process, so it is removed here before the next test could
  // meet it.
  void TearDown() override {
    RewardedAdvert::SetProvider(nullptr);
    SideScreensFixture::TearDown();
  }
  void OpenShop() {
    MenuController::Show(controller->menuShop);
    app->Step(0.1);
  }
  engine::Button& Reward() { return *ShopScreen().button_reward; }
  // A match of two seats whose first seat has the turn.
  Player& TurnPlayer(int bonus) {
    // Any seats left from before are removed, so that turn index 0 is the player who gets the
    // bonus coins.
    auto& players = *Core().gameState->players;
    players.RemoveAll();
    Ref<Player> first = players.AddNew();
    players.AddNew();
    first->datagamescore->bonuscoins = bonus;
    Core().gameState->gameTurn->playerturnindex = 0;
    // The player is fetched through the controller, the way to whoever has the turn, so the tests
    // work on the one that index 0 selects.
    return *Core().playersController->GetCurrentlyTurnPlayer();
  }
};

TEST_F(Shop, CoinsWaitingUnderAddTryAreCollectedOnceAtStart) {
  UseDataDir();
  platform::Services::Store().SetInt(MenuShop::keyaddtry, 5);
  platform::Services::Store().Save();
  Boot();
  EXPECT_EQ(StrikeCharge::WalletCoins(), 5);
  // The default of -1 tells a key that was set to 0 from one that is missing.
  EXPECT_EQ(platform::Services::Store().GetInt(MenuShop::keyaddtry, -1), 0);
  OpenShop();
  // The display counts up to the wallet, so it gets time to finish before its text is read.
  app->Step(2.0);
  EXPECT_EQ(ShopScreen().CoinTextShop->text(), "5");

  Shutdown();
  ReopenDataDir();
  Boot();
  // Still 5 and not 10: the wallet was kept, and the emptied key gave nothing a second time.
  EXPECT_EQ(StrikeCharge::WalletCoins(), 5);
  Shutdown();
  RemoveDataDir();
}

TEST_F(Shop, TheDisplayCountsUpToTheWallet) {
  Store().SetInt(MenuShop::keyaddtry, 40);
  Boot();
  OpenShop();
  app->Step(0.5);
  // Read while the count is under way: the number must have left 0 without jumping straight to 40.
  const int midway = std::stoi(ShopScreen().CoinTextShop->text());
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 40);
  app->Step(2.0);
  EXPECT_EQ(ShopScreen().CoinTextShop->text(), "40");
}

TEST_F(Shop, WithoutAnAdvertisingProviderTheRewardButtonIsAGiftOfOneCoinADay) {
  std::string day = "2026/12/25";
  // The lambda refers to the local string, so assigning a new date to it moves the shop to another
  // day. It has to be cleared before the test ends, because the string goes away with it.
  MenuShop::today = [&day] { return day; };
  UseDataDir();
  Boot();
  OpenShop();
  EXPECT_TRUE(Reward().interactable());
  EXPECT_EQ(Visible("MenuShop/noadverts"), nullptr) << "no advert is promised";
  EXPECT_EQ(LabelOf(Reward().node()),
            Localization::localization({"Подарок дня: монета", "Gift of the day: a coin"}));
  Tap("button_reward");
  EXPECT_FALSE(AskPanel::Instance()->Shown());
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);
  EXPECT_FALSE(Reward().interactable());
  Tap("button_reward");
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);

  // The day is kept in the store: a restart the same day gives nothing, the next day one more.
  Shutdown();
  ReopenDataDir();
  Boot();
  OpenShop();
  EXPECT_FALSE(Reward().interactable());
  // Called directly, past the disabled button: the method checks the day itself.
  ShopScreen().TakeDailyGift();
  EXPECT_EQ(StrikeCharge::WalletCoins(), 1);
  day = "2026/12/26";
  // Opening the shop again makes the button follow the new date.
  OpenShop();
  EXPECT_TRUE(Reward().interactable());
  Tap("button_reward");
  EXPECT_EQ(StrikeCharge::WalletCoins(), 2);
  MenuShop::today = nullptr;
  Shutdown();
  RemoveDataDir();
}

TEST_F(Shop, AReadyAdvertEnablesTheButtonAndEachEarnedRewardIsOneCoin) {
  auto adverts = std::make_unique<ScriptedAdverts>();
  // The reference is taken before ownership moves to RewardedAdvert. The object stays where it is,
  // so the test can still steer it.
  ScriptedAdverts& ads = *adverts;
  RewardedAdvert::SetProvider(std::move(adverts));
  Boot();
  OpenShop();
  EXPECT_FALSE(Reward().interactable());
  ads.ready = true;
  // Setting the flag alone does not reach the open shop; the event makes the button update.
  RewardedAdvert::Availability.Raise(true);
  EXPECT_TRUE(Reward().interactable());
  EXPECT_EQ(Visible("MenuShop/noadverts"), nullptr);
  Tap("button_reward");
  ASSERT_TRUE(AskPanel::Instance()->Shown());
  EXPECT_EQ(LabelOf(*AskPanel::Instance()->GetButton(0)), LocalizationText::index66());
  Tap("button_answer_0");
  EXPECT_EQ(ads.shown, 1);
  EXPECT_FALSE(Reward().interactable());  // until the provider reports the next advert
  RewardedAdvert::RewardEarned.Raise();
  RewardedAdvert::RewardEarned.Raise();
  // One coin for each event, even though only one advert was shown.
  EXPECT_EQ(StrikeCharge::WalletCoins(), 2);
}

TEST_F(Shop, PayingTakesTheBonusCoinsFirst) {
  Boot();
  const struct {
    int bonus, wallet, price;
    bool payable;
    int bonusAfter, walletAfter;
  } cases[] = {
      {2, 5, 3, true, 0, 4}, {2, 5, 2, true, 0, 5}, {0, 1, 3, false, 0, 1}, {3, 0, 1, true, 2, 0}};
  for (const auto& c : cases) {
    Player& player = TurnPlayer(c.bonus);
    // InOutCoin takes a change and not a total, so the difference brings the wallet to the amount
    // of the case.
    StrikeCharge::InOutCoin(c.wallet - StrikeCharge::WalletCoins());
    EXPECT_EQ(ShopScreen().CheckOutCoin(nullptr, c.price), c.payable) << c.price;
    if (c.payable) ShopScreen().OutCoinWithBonus(c.price);
    EXPECT_EQ(player.datagamescore->bonuscoins, c.bonusAfter) << c.price;
    EXPECT_EQ(StrikeCharge::WalletCoins(), c.walletAfter) << c.price;
  }
}

TEST_F(Shop, ThePriceQuestionLeadsToTheShopOrReportsACancel) {
  Boot();
  TurnPlayer(0);
  StrikeCharge::InOutCoin(1);
  for (const bool buy : {true, false}) {
    int answers = 0;
    bool reported = !buy;
    // One coin against a price of 3, with the question asked for by the last argument. The result
    // is false at once, and the player's choice comes later through the callback.
    EXPECT_FALSE(ShopScreen().CheckOutCoin(
        [&](bool value) {
          ++answers;
          reported = value;
        },
        3, true));
    ASSERT_TRUE(AskPanel::Instance()->Shown());
    Tap(buy ? "button_answer_0" : "button_cancel");
    EXPECT_EQ(answers, 1);
    // The callback receives true for a cancel and false when the player goes on to the shop.
    EXPECT_EQ(reported, !buy);
    EXPECT_EQ(ShopScreen().PanelShown(), buy);
    // Closes the shop opened in the first round, so that the second can show that a cancel leaves
    // it shut.
    ShopScreen().ActionHidePanel();
  }
}

TEST_F(Shop, EveryPlayerOfANewMatchGetsTwoBonusCoins) {
  Boot();
  TurnPlayer(0);
  ShopScreen().SetBonusCurrentField();
  // Both seats are checked, not only the one whose turn it is.
  for (const auto& player : Core().gameState->players->playerslist)
    EXPECT_EQ(player->datagamescore->bonuscoins, 2);
}

}  // namespace
}  // namespace nf::testing
