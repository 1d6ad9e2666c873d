// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/strike_charge.h"

#include <algorithm>
#include <limits>

#include "core/core_store_controller.h"
#include "platform/log.h"

namespace nf {

int StrikeCharge::FundsAfterPrice(int walletcoin, int bonuscoins, int price) {
  // Summed wide, then held within an int: any counter may come from storage.
  const long long funds = static_cast<long long>(walletcoin) + bonuscoins - price;
  return static_cast<int>(std::clamp<long long>(funds, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

int StrikeCharge::WalletCoins() {
  auto& store = CoreStoreController::CoreBuild();
  store.ShopLoad();
  return store.gameShop.coin;
}

bool StrikeCharge::CheckOutCoin(int bonuscoins, int price) {
  return FundsAfterPrice(WalletCoins(), bonuscoins, price) >= 0;
}

void StrikeCharge::InOutCoin(int coin) {
  auto& store = CoreStoreController::CoreBuild();
  store.ShopLoad();
  // The wallet stays between nothing and its cap whatever is added or spent.
  const long long coins = static_cast<long long>(store.gameShop.coin) + coin;
  store.gameShop.coin = static_cast<int>(std::clamp<long long>(coins, 0, GameShop::maxcoin));
  if (!store.ShopSave()) platform::Log("shop: the wallet could not be stored");
}

void StrikeCharge::OutCoinWithBonus(DataGameScore& payer, int price) {
  if (price <= 0) return;  // the free strike touches neither purse
  if (payer.bonuscoins > 0) {
    const int rest = payer.bonuscoins - price;
    if (rest >= 0) {
      payer.bonuscoins = rest;
      return;
    }
    payer.bonuscoins = 0;
    InOutCoin(rest);
    return;
  }
  InOutCoin(-price);
}

}  // namespace nf
