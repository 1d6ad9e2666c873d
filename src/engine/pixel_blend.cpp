// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::pixels {

namespace {

// x * y / 255, rounded, for x and y in 0..255.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
  // Adding t >> 8 before the final shift turns a division by 256 into an exact rounded division by
  // 255. For 255 * 255, t is 65153, the sum 65407, and the result 255.
  const std::uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// (s * a + d * (255 - a)) / 255, rounded.
inline std::uint32_t Mix(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  // Both products are summed before the single rounding. Their sum can't exceed 255 * 255, so the
  // bound of Mul255 holds here too.
  const std::uint32_t t = s * a + d * (255 - a) + 128;
  return (t + (t >> 8)) >> 8;
}

inline std::uint32_t OverOne(std::uint32_t d, std::uint32_t p, const Paint& paint) {
  std::uint32_t a = p >> 24;
  if (paint.alpha != 255) a = Mul255(a, paint.alpha);
  std::uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  // A mask keeps only the source's alpha; its own colour is thrown away.
  if (paint.mode == Paint::Mode::Mask) {
    r = (paint.rgb >> 16) & 255;
    g = (paint.rgb >> 8) & 255;
    b = paint.rgb & 255;
  } else if (paint.mode == Paint::Mode::Tint) {
    r = Mul255(r, (paint.rgb >> 16) & 255);
    g = Mul255(g, (paint.rgb >> 8) & 255);
    b = Mul255(b, paint.rgb & 255);
  }
  // Alpha is mixed as a channel whose source value is 255, so coverage builds up: alpha 128 over
  // 128 gives 192.
  return (Mix(255, d >> 24, a) << 24) | (Mix(r, (d >> 16) & 255, a) << 16) |
         (Mix(g, (d >> 8) & 255, a) << 8) | Mix(b, d & 255, a);
}

}  // namespace

void OverScalar(std::uint32_t* dst, const std::uint32_t* src, const int* col, int n,
                const Paint& paint) {
  // Entries of col may repeat or skip, which stretches or shrinks the row: 0, 0, 1, 1 doubles each
  // pixel.
  for (int i = 0; i < n; ++i) dst[i] = OverOne(dst[i], src[col ? col[i] : i], paint);
}

#if defined(__SSE2__)

namespace {

// Eight 16-bit lanes (two pixels, b g r a each): x * y / 255 rounded, lane by lane.
inline __m128i Mul255x8(__m128i x, __m128i y) {
  // The largest sum, 65407, still fits an unsigned 16-bit lane. The shifts must be logical, since
  // values above 32767 would count as negative in an arithmetic one.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels widened to 16-bit lanes, drawn over two destination pixels.
inline __m128i OverTwo(__m128i s, __m128i d, const Paint& paint, __m128i alpha, __m128i colour) {
  const __m128i full = _mm_set1_epi16(255);
  // Copies each pixel's alpha into all four of its lanes. This has to come before s is replaced by
  // the paint's colour.
  __m128i a =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  if (paint.alpha != 255) a = Mul255x8(a, alpha);
  if (paint.mode == Paint::Mode::Mask)
    s = colour;
  else if (paint.mode == Paint::Mode::Tint)
    s = Mul255x8(s, colour);
  // The alpha lane is drawn as full over the destination's own alpha.
  const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  // Overwrites whatever the mask or tint left in the alpha lanes, matching the Mix(255, ...) of
  // the scalar form.
  s = _mm_or_si128(_mm_andnot_si128(alpha_lanes, s), _mm_and_si128(alpha_lanes, full));
  const __m128i t = _mm_add_epi16(
      _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
      _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

}  // namespace

void Over(std::uint32_t* dst, const std::uint32_t* src, const int* col, int n, const Paint& paint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(paint.alpha));
  const auto r = static_cast<short>((paint.rgb >> 16) & 255);
  const auto g = static_cast<short>((paint.rgb >> 8) & 255);
  const auto b = static_cast<short>(paint.rgb & 255);
  // The arguments run from the highest lane to the lowest, so in memory order each pixel reads b,
  // g, r, a like the widened source.
  const __m128i colour = _mm_set_epi16(255, r, g, b, 255, r, g, b);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    // SSE2 has no gather instruction, so mapped pixels are fetched one by one, with the first in
    // the lowest lane to line up with dst[i].
    const __m128i s =
        col ? _mm_set_epi32(static_cast<int>(src[col[i + 3]]), static_cast<int>(src[col[i + 2]]),
                            static_cast<int>(src[col[i + 1]]), static_cast<int>(src[col[i]]))
            : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(out);
    // Interleaving with zero bytes widens each channel to 16 bits, two pixels per half, which
    // leaves room for the products.
    const __m128i lo =
        OverTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), paint, alpha, colour);
    const __m128i hi =
        OverTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), paint, alpha, colour);
    // The lanes already hold 0 to 255, so the saturating pack only narrows them.
    _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
  }
  if (i == n) return;
  // The last one to three pixels go through the same four-pixel step on a copy, so that nothing
  // is read or written past the row.
  std::uint32_t s4[4] = {0, 0, 0, 0}, d4[4] = {0, 0, 0, 0};
  const int rest = n - i;
  // Slots beyond rest stay zero; they are blended along with the others but not copied back.
  for (int k = 0; k < rest; ++k) {
    s4[k] = col ? src[col[i + k]] : src[i + k];
    d4[k] = dst[i + k];
  }
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s4));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d4));
  const __m128i lo =
      OverTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), paint, alpha, colour);
  const __m128i hi =
      OverTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), paint, alpha, colour);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d4), _mm_packus_epi16(lo, hi));
  for (int k = 0; k < rest; ++k) dst[i + k] = d4[k];
}

#else

void Over(std::uint32_t* dst, const std::uint32_t* src, const int* col, int n, const Paint& paint) {
  // Builds without SSE2 take the scalar path, which gives the same pixels.
  OverScalar(dst, src, col, n, paint);
}

#endif

}  // namespace engine::pixels
