// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

#include <random>

namespace platform {
namespace {
// Draws pseudo-random numbers from two separate generators. Engine() builds a 64-bit Mersenne
// Twister on first use, seeded from the system's random device; Range, RangeFloat and Seed share
// it, so a draw by one changes what the next one gets. DecorRange keeps a generator of its own,
// which Seed does not touch.
std::mt19937_64& Engine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}
}  // namespace

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // The distribution includes both ends, hence the minus one: Range(0, 6) draws 0 to 5.
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(Engine());
}

float Random::RangeFloat(float min, float max) {
  if (max <= min) return min;
  std::uniform_real_distribution<float> d(min, max);
  return d(Engine());
}

float Random::Value() {
  return RangeFloat(0.0f, 1.0f);
}

void Random::Seed(std::uint64_t seed) {
  Engine().seed(seed);
}

int Random::DecorRange(int min, int maxExclusive) {
  static std::minstd_rand decor{std::random_device{}()};
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(decor);
}

}  // namespace platform
