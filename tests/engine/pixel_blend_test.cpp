// SPDX-License-Identifier: GPL-3.0-or-later
// The blitter's inner loop: the vector form agrees with the one-pixel-at-a-time form to the bit,
// and the blend means what it says (clear leaves, solid replaces, masks take their colour).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/pixel_blend.h"

namespace {

using engine::pixels::Over;
using engine::pixels::OverScalar;
using engine::pixels::Paint;
using Mode = Paint::Mode;

TEST(PixelBlend, VectorFormMatchesTheReferenceForEveryPaint) {
  std::mt19937 random(7);
  // Alphas pile up at the ends as in real pictures: clear, solid and edges between.
  const auto pixel = [&] {
    const std::uint32_t pick = random() % 4;
    const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
    return (a << 24) | (random() & 0xFFFFFFu);
  };
  const Paint paints[] = {
      {Mode::Plain, 0xFFFFFF, 255}, {Mode::Plain, 0xFFFFFF, 128}, {Mode::Mask, 0x204060, 255},
      {Mode::Mask, 0xFF8000, 77},   {Mode::Tint, 0x80FF10, 255},  {Mode::Tint, 0x0000FF, 1},
  };
  for (const Paint& paint : paints)
    for (int n : {0, 1, 3, 4, 5, 8, 13, 64}) {
      std::vector<std::uint32_t> src(80), dst(static_cast<std::size_t>(n));
      std::vector<int> col(static_cast<std::size_t>(n));
      for (auto& p : src) p = pixel();
      for (auto& p : dst) p = pixel();
      for (auto& c : col) c = static_cast<int>(random() % src.size());
      for (const int* columns :
           {static_cast<const int*>(nullptr), static_cast<const int*>(col.data())}) {
        auto fast = dst, slow = dst;
        Over(fast.data(), src.data(), columns, n, paint);
        OverScalar(slow.data(), src.data(), columns, n, paint);
        EXPECT_EQ(fast, slow) << "mode " << static_cast<int>(paint.mode) << " alpha " << paint.alpha
                              << " n " << n << (columns ? " gathered" : "");
      }
    }
}

TEST(PixelBlend, ClearLeavesSolidReplacesMaskTakesItsColour) {
  struct Case {
    std::uint32_t src, dst;
    Paint paint;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0x00FFFFFF, 0xFF123456, {Mode::Plain, 0xFFFFFF, 255}, 0xFF123456},
      {0xFFABCDEF, 0xFF123456, {Mode::Plain, 0xFFFFFF, 255}, 0xFFABCDEF},
      {0xFFFFFFFF, 0xFF000000, {Mode::Mask, 0x336699, 255}, 0xFF336699},
      {0xFFFFFFFF, 0xFF000000, {Mode::Tint, 0x336699, 255}, 0xFF336699},
      // Half of white over black at full destination alpha: the middle grey, alpha kept full.
      {0xFFFFFFFF, 0xFF000000, {Mode::Plain, 0xFFFFFF, 128}, 0xFF808080},
      // Over a clear destination the alpha grows to the source's.
      {0x80FF0000, 0x00000000, {Mode::Plain, 0xFFFFFF, 255}, 0x80800000},
  };
  for (const Case& c : cases) {
    std::uint32_t row[5] = {c.dst, c.dst, c.dst, c.dst, c.dst};
    const std::uint32_t src[5] = {c.src, c.src, c.src, c.src, c.src};
    Over(row, src, nullptr, 5, c.paint);
    for (std::uint32_t got : row) EXPECT_EQ(got, c.want) << std::hex << c.src << " over " << c.dst;
  }
}

}  // namespace
