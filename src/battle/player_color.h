// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of a seat: its badge pennant and its shot arrows. The hues are spread evenly round
// the colour wheel by the number of seats of the match, starting 10 degrees past red, at full
// saturation and value.
#pragma once

#include "engine/math.h"

namespace nf {

// hue = (360 / maxplayers * playerindex + 10) / 360, with float division; a match of fewer than
// one seat is taken as one seat.
inline engine::Color PlayerColor(int maxplayers, int playerindex) {
  const float seats = static_cast<float>(maxplayers < 1 ? 1 : maxplayers);
  const float hue = (360.0f / seats * static_cast<float>(playerindex) + 10.0f) / 360.0f;
  return engine::HsvToRgb(hue, 1.0f, 1.0f);
}

}  // namespace nf
