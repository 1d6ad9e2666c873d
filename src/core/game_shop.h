// SPDX-License-Identifier: GPL-3.0-or-later
// The coin wallet of the device, stored under "shop".
#pragma once

#include "core/ref.h"

namespace nf {

struct GameShop {
  // The most coins a wallet holds: gifts and rewards stop there, and a stored purse past it is no
  // wallet this game wrote, so no sum of wallet, bonus and price can overflow.
  static constexpr int maxcoin = 1000000000;
  int coin = 0;
  NF_FIELDS(GameShop, coin);
};

}  // namespace nf
