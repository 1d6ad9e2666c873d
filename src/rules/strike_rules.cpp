// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/strike_rules.h"

#include <algorithm>

#include "rules/strike_charge.h"
#include "text/localization_text.h"

namespace nf {

// Builds the table of strike kinds and decides whether a player may pick one. ActionSelected
// checks the row, then the stock through CountShootLeft, then the money through StrikeCharge, and
// moves selected_ only when all three pass. The stock is read from counters in the player's own
// DataField, which PrepareForPlayers must size first.
std::vector<BaseStrike> StrikeSelect::MakeBaseStrikes() {
  struct Row {
    int x, y, price, type, countshoot, maxstrike;
  };
  static constexpr Row rows[strikecount] = {
      {1, 1, 0, StrikeType::region, 1, -1},  {2, 2, 1, StrikeType::region, 1, 2},
      {3, 3, 2, StrikeType::region, 1, 1},   {4, 4, 3, StrikeType::region, 1, 1},
      {10, 1, 3, StrikeType::region, 1, 1},  {1, 10, 3, StrikeType::region, 1, 1},
      {10, 10, 3, StrikeType::random, 7, 1},
  };
  std::vector<BaseStrike> table;
  for (int i = 0; i < strikecount; ++i) {
    BaseStrike kind;
    kind.nameregion = LocalizationText::index90(i);
    kind.regionstrike = {rows[i].x, rows[i].y, 0};
    kind.price = rows[i].price;
    kind.type = rows[i].type;
    kind.countshoot = rows[i].countshoot;
    kind.maxstrike = rows[i].maxstrike;
    kind.index = i;
    table.push_back(kind);
  }
  return table;
}

StrikeSelect::StrikeSelect() : baseStrikes(MakeBaseStrikes()) {}

void StrikeSelect::UpdateNames() {
  // Looked up by the stored index, so the selection and prices stay untouched.
  for (auto& kind : baseStrikes) kind.nameregion = LocalizationText::index90(kind.index);
}

void StrikeSelect::PrepareForPlayers(std::vector<Ref<DataField>>& fields) {
  for (auto& field : fields) {
    if (!field) continue;
    field->maxStrike.assign(strikecount, MaxStrike{});
  }
}

int StrikeSelect::CountShootLeft(const BaseStrike& kind, const GameState& state, int player) {
  // Leaves before the stock arithmetic, so -1 stays distinct from 0, which means used up.
  if (kind.maxstrike < 0) return -1;
  const int seas = static_cast<int>(state.dataField.size());
  int used = 0;
  if (player >= 0 && player < seas && state.dataField[player]) {
    const auto& counters = state.dataField[player]->maxStrike;
    // A missing counter leaves used at 0.
    if (kind.index >= 0 && kind.index < static_cast<int>(counters.size()))
      used = counters[kind.index].strike;
  }
  // With maxstrike 2, three seas and one use, 2 x 2 - 1 leaves 3. A lone sea gives 0 for limited
  // kinds.
  return std::max(0, kind.maxstrike * std::max(0, seas - 1) - used);
}

StrikeSelect::Refusal StrikeSelect::ActionSelected(int index, const GameState& state, int player) {
  if (index < 0 || index >= static_cast<int>(baseStrikes.size())) return Refusal::unknownKind;
  const BaseStrike& kind = baseStrikes[index];
  // Only exactly 0 refuses; the unlimited kind's -1 passes.
  if (CountShootLeft(kind, state, player) == 0) return Refusal::noShotsLeft;
  const auto& players = state.players->playerslist;
  // A player outside the list has no bonus, so the wallet alone must cover the price.
  const int bonus = player >= 0 && player < static_cast<int>(players.size())
                        ? players[player]->datagamescore->bonuscoins
                        : 0;
  if (!StrikeCharge::CheckOutCoin(bonus, kind.price)) return Refusal::notEnoughCoins;
  selected_ = index;
  return Refusal::none;
}

}  // namespace nf
