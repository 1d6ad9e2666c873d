#include "rules/strike_charge.h"

#include "core/core_store_controller.h"
#include "platform/log.h"

namespace nf {

int StrikeCharge::FundsAfterPrice(int walletcoin, int bonuscoins, int price) {
  return walletcoin + bonuscoins - price;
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
  store.gameShop.coin += coin;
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
