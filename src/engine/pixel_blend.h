// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a row of picture pixels over the software surface: the inner loop of the direct
// blitter. Pixels are 0xAARRGGBB with straight alpha.
#pragma once

#include <cstdint>

namespace engine::pixels {

// How a source pixel's colour is drawn: as it is, as one colour (white glyph masks taking the
// label's colour), or multiplied by a tint; its alpha is always multiplied by `alpha`.
struct Paint {
  enum class Mode : std::uint8_t { Plain, Mask, Tint };
  Mode mode = Mode::Plain;
  std::uint32_t rgb = 0xFFFFFF;  // the mask's colour or the tint, 0x00RRGGBB
  std::uint32_t alpha = 255;
};

// Draws src[col[i]] "over" dst[i] for i in [0, n); with `col` null the source runs one to one
// (src[i]). Every channel, alpha included, is worked out as (s * a + d * (255 - a)) / 255 rounded,
// so a clear pixel leaves the destination as it is and a solid one replaces it.
void Over(std::uint32_t* dst, const std::uint32_t* src, const int* col, int n, const Paint& paint);

// The same, one pixel at a time: the reference the vector form must agree with to the bit.
void OverScalar(std::uint32_t* dst, const std::uint32_t* src, const int* col, int n,
                const Paint& paint);

}  // namespace engine::pixels
