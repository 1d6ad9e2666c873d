// The coin wallet of the device, stored under "shop".
#pragma once

#include "core/ref.h"

namespace nf {

struct GameShop {
  int coin = 0;
  NF_FIELDS(GameShop, coin);
};

}  // namespace nf
