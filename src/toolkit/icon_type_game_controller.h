// SPDX-License-Identifier: GPL-3.0-or-later
// IconTypeGameController: the settings icons of a game card: seats, turn time, field size and
// weapon set.
#pragma once

#include <string>

#include "core/game_settings.h"
#include "engine/component.h"
#include "engine/text.h"

namespace nf {

class IconTypeGameController : public engine::Component {
 public:
  engine::Handle<engine::Text> playercount;
  engine::Handle<engine::Text> gametime;
  engine::Handle<engine::Text> fieldsize;
  engine::Handle<engine::Text> weapons;

  void UpdateIcons(const GameSettings& gameSettings);

  // A turn time as the turn timer shows it: minutes and seconds, two digits each ("00:30").
  static std::string TurnTimeText(int second);
};

}  // namespace nf
