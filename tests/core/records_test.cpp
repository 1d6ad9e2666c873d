#include <gtest/gtest.h>

#include "core/core_controller.h"
#include "core/game_state.h"

namespace nf {
namespace {

TEST(Records, CreationValues) {
  Cell cell;
  EXPECT_EQ(cell.index, -1);
  EXPECT_EQ(cell.result, -1);
  GameTurn turn;
  EXPECT_EQ(turn.playerturnindex, -1);
  EXPECT_EQ(turn.gameturnindex, 0);
}

}  // namespace
}  // namespace nf
