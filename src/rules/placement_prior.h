// SPDX-License-Identifier: GPL-3.0-or-later
// How the game's fleet generator really lays ships on the 10x10 sea. It lays the ships one by
// one, largest first, each at a random place among those the ships before it leave, so the last
// and smallest ships are pushed out to the edges and corners far more often than an even spread
// over placements would put them there. The table is measured offline (bench/placement_prior)
// and kept as generated source.
#pragma once

#include <array>

namespace nf {

// [length][direct][start cell]: the share of fleets with a ship of that length at that
// placement, as a multiple of an even spread over the length's placements on the empty sea (1 =
// as often as an even spread). Length 0, the column direction of length 1 and places that leave
// the sea are 0.
using PlacementPriorTable = std::array<std::array<std::array<float, 100>, 2>, 5>;
extern const PlacementPriorTable kPlacementPrior;

// The sea the table was measured on.
inline constexpr int kPlacementPriorSize = 10;

}  // namespace nf
