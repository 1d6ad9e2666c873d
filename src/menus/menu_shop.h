// SPDX-License-Identifier: GPL-3.0-or-later
// MenuShop: the coin screen. It shows the wallet's coins counting up to their amount, offers one
// coin for a rewarded advert (the button is pressable only while an advert is ready, so never in a
// build without an advertising provider), and owns the coin operations of the game: adding and
// spending coins, checking a price with the not-enough-coins question that leads here, and the
// bonus coins of a new match. Coins waiting under "add_try" are collected once when it starts.
// Without an advertising provider the reward button is the daily gift instead: one coin a day,
// the day it was last taken kept in the store under "dailygift".
//
// The shop also opens over a running match (the strike panel's budget button, "Buy" in the
// not-enough-coins question); closing it then goes back to the same turn.
//
// Node tree made by MakeMenuShop:
//   MenuShop                  this screen; its Panel
//     title, button_closepanel
//     coin, CoinTextShop      the coin picture and the counting amount
//     about                   what coins are for
//     button_reward           one coin for an advert (AdElementRewardWaiter), or the daily gift
//     noadverts/label         shown while no advert is ready
//     giftnote/label          the daily gift's state (no advertising provider only)
#pragma once

#include <functional>
#include <string>

#include "engine/button.h"
#include "engine/event.h"
#include "engine/text.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreController;
class CoreStoreController;
class MenuController;
class SmoothDigit;

class MenuShop : public MonoPanel {
 public:
  // Coins waiting to be added, read and cleared when the shop starts (absent = 0).
  static constexpr const char* keyaddtry = "add_try";
  // The local day ("yyyy/MM/dd") of the last daily gift taken.
  static constexpr const char* keydailygift = "dailygift";
  // Today's local day as "yyyy/MM/dd"; tests set another clock.
  static inline std::function<std::string()> today;

  MenuShop();

  CoreController& coreController;
  CoreStoreController& coreStoreController;
  MenuController* menuController = nullptr;
  engine::Handle<engine::Button> button_reward, button_closepanel;
  engine::Handle<engine::Text> CoinTextShop;
  engine::Handle<engine::Node> noadverts;
  engine::Handle<engine::Text> giftnote;

  void PanelStart() override;
  void ActionShowPanel() override;
  void ActionHidePanel() override;
  // Shows the shop over a running match; `back` runs once when it is closed again.
  void ShowOverMatch(std::function<void()> back);

  // Whether today's gift is still there to take (no advertising provider only).
  bool DailyGiftReady() const;
  // Takes today's gift: one coin into the wallet, and the day is stored.
  void TakeDailyGift();

  // The display counts from the number shown to the wallet's amount.
  void UpdateCoin();
  // Adds `coin` to the wallet (negative to spend); a gain plays the collect sound and shines.
  void InOutCoin(int coin);
  // Spends `coin` for the player whose turn it is: his bonus coins first, then the wallet.
  void OutCoinWithBonus(int coin);
  // Whether the player whose turn it is can pay `coin`. When not and `withask` is set, asks the
  // not-enough-coins question: "Buy" reports false and opens the shop, cancel reports true.
  bool CheckOutCoin(std::function<void(bool)> responcecoin, int coin, bool withask = false);
  // Every player of the current match gets 2 bonus coins.
  void SetBonusCurrentField();
  // The rewarded-advert question.
  void AskAdsShow();

  SmoothDigit* Counter() const;

  // The reward button, its label and the notes under it, for the advert or the daily gift.
  void ShowAdvertState();

 private:
  static std::string Today();
  bool started_ = false;
  std::function<void()> back_;
  engine::Subscription reward_, availability_;
};

MenuShop& MakeMenuShop(engine::Node& parent);

}  // namespace nf
