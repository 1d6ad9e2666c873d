// SPDX-License-Identifier: GPL-3.0-or-later
// The strike kinds and their stock: the table of the seven kinds, the selected kind, and how many
// uses of a kind a player has left in the match. This is the rule side of the strike selection
// panel; the panel itself shows the table and asks these questions.
#pragma once

#include <string>
#include <vector>

#include "core/data_field.h"
#include "core/game_state.h"
#include "core/ref.h"

namespace nf {

// Three integers: x columns wide, y rows high, z always 0.
struct RegionSize {
  int x = 1;
  int y = 1;
  int z = 0;
  NF_FIELDS(RegionSize, x, y, z);
};

// One kind of strike.
struct BaseStrike {
  std::string nameregion = "...";
  RegionSize regionstrike;
  int price = 0;       // coins
  int type = 0;        // 0 fires at the open cells of its rectangle, 1 at countshoot random cells
  int countshoot = 1;  // shots of a random strike; 1 for region strikes
  int maxstrike = 1;   // uses per opposing sea; -1 unlimited
  int index = 0;       // position in the table; also the icon and the use counter of the kind
  NF_FIELDS(BaseStrike, nameregion, regionstrike, price, type, countshoot, maxstrike, index);
};

struct StrikeType {
  enum Value : int { region = 0, random = 1 };
};

class StrikeSelect {
 public:
  using BaseStrike = nf::BaseStrike;

  // The seven rows, in this order: 1x1 (free, unlimited), 2x2, 3x3, 4x4, the row, the column and
  // seven random cells. Names are those of the current language.
  static std::vector<BaseStrike> MakeBaseStrikes();
  static constexpr int strikecount = kStrikeKinds;

  // Why a kind cannot be picked.
  enum class Refusal { none, noShotsLeft, notEnoughCoins, unknownKind };

  StrikeSelect();

  std::vector<BaseStrike> baseStrikes;

  // The selected kind: row 0 until the player picks another.
  const BaseStrike& RegionStrike() const { return baseStrikes[selected_]; }
  // Back to the 1x1; every turn opens with it.
  void DefaultStrike() { selected_ = 0; }
  // Picks row `index` for `player` of `state` when it has uses left and `player` can pay for it
  // (bonus coins and the device wallet, reloaded); otherwise the selection stays.
  Refusal ActionSelected(int index, const GameState& state, int player);
  // Takes the names of the current language again, after a change of language.
  void UpdateNames();

  // Gives every sea a fresh use counter per table row, all at 0.
  static void PrepareForPlayers(std::vector<Ref<DataField>>& fields);

  // Uses left of `kind` for `player`: maxstrike x (seas - 1) - uses so far, shared across all
  // opponents; -1 for the unlimited kind.
  static int CountShootLeft(const BaseStrike& kind, const GameState& state, int player);

 private:
  int selected_ = 0;
};

}  // namespace nf
