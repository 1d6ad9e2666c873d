#include "toolkit/icon_type_game_controller.h"

#include "text/localization_text.h"

namespace nf {

std::string IconTypeGameController::TurnTimeText(int second) {
  // The turn timer's display format; the timer lives in the match flow above this library.
  if (second < 0) second = 0;
  const auto part = [](int v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
  return part(second / 60) + ":" + part(second % 60);
}

void IconTypeGameController::UpdateIcons(const GameSettings& gameSettings) {
  if (playercount) playercount->SetText(std::to_string(gameSettings.MaxPlayers()));
  if (gametime) gametime->SetText(TurnTimeText(gameSettings.CountTimer()));
  if (fieldsize) fieldsize->SetText(LocalizationText::GetWeaponName(gameSettings.indexuseweapon));
}

}  // namespace nf
