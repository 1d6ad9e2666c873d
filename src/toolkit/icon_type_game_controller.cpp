// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/icon_type_game_controller.h"

#include "text/localization_text.h"
#include "text/time_text.h"

namespace nf {

// Turns game settings into the short texts of a card. UpdateIcons skips a label whose handle is
// unset, so a card may carry just some of them.
std::string IconTypeGameController::TurnTimeText(int second) {
  return MinutesSecondsText(second);
}

void IconTypeGameController::UpdateIcons(const GameSettings& gameSettings) {
  if (playercount) playercount->SetText(std::to_string(gameSettings.MaxPlayers()));
  if (gametime) gametime->SetText(TurnTimeText(gameSettings.CountTimer()));
  if (fieldsize) {
    // The field is square, so one number gives both sides: 10 reads "10x10".
    const std::string side = std::to_string(gameSettings.FieldSize());
    fieldsize->SetText(side + "x" + side);
  }
  if (weapons) weapons->SetText(LocalizationText::GetWeaponName(gameSettings.indexuseweapon));
}

}  // namespace nf
