// SPDX-License-Identifier: GPL-3.0-or-later
// What a strike costs: coins are tested when a kind is picked and taken when it is fired. A
// player's bonus coins of the match pay first, the device wallet the rest. The wallet record in
// the store is the authority: it is reloaded before every test and change and saved after every
// change.
#pragma once

#include "core/player.h"

namespace nf {

class StrikeCharge {
 public:
  // Coins left after paying `price`: wallet + bonus - price. Negative means it cannot be paid.
  static int FundsAfterPrice(int walletcoin, int bonuscoins, int price);
  // True when `price` can be paid from `bonuscoins` and the wallet.
  static bool CheckOutCoin(int bonuscoins, int price);
  // Pays `price` for `payer`: the bonus coins first, the rest from the wallet.
  static void OutCoinWithBonus(DataGameScore& payer, int price);
  // Adds `coin` to the wallet (negative to spend) and saves it.
  static void InOutCoin(int coin);
  // The wallet's coins, reloaded from the store.
  static int WalletCoins();
};

}  // namespace nf
