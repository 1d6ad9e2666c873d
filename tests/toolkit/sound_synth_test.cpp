// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {
namespace {

int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// The whole set is made once for the file: it is deterministic, so every test sees the same one.
const std::vector<PcmClip>& Set() {
  static const std::vector<PcmClip> all = SoundSynth::All();
  return all;
}

TEST(SoundSynth, MakesEveryEventClipAndTheMusic) {
  const auto& all = Set();
  ASSERT_EQ(all.size(), 14u);
  const char* names[] = {"start",   "weapon_strike", "wrong",        "shoot_hit", "shoot_destroy",
                         "endgame", "collect",       "timerdown",    "button",    "nextturn",
                         "message", "clock",         "weapon_reload"};
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(all[i].name, names[i]);
  EXPECT_EQ(all[13].name, "music");
  for (const auto& clip : all) {
    EXPECT_EQ(clip.samplerate, 44100) << clip.name;
    EXPECT_EQ(clip.channels, 1) << clip.name;
    EXPECT_GT(clip.Seconds(), 0.03) << clip.name;
    EXPECT_LT(clip.Seconds(), clip.loop ? 120.0 : 3.0) << clip.name;
  }
  EXPECT_TRUE(all[13].loop);
  EXPECT_GE(all[13].Seconds(), 30.0);
  EXPECT_TRUE(SoundSynth::Clip("no_such_sound").samples.empty());
}

TEST(SoundSynth, PeaksStayBelowMinusOneDecibelAndNothingClips) {
  const int limit = static_cast<int>(SoundSynth::kPeakLimit * 32767) + 1;
  for (const auto& clip : Set()) {
    const int peak = Peak(clip.samples);
    EXPECT_LE(peak, limit) << clip.name;
    // a clip that hides below the noise floor is as wrong as one that clips
    EXPECT_GT(peak, 3000) << clip.name;
    EXPECT_EQ(std::count_if(clip.samples.begin(), clip.samples.end(),
                            [](int16_t v) { return v == 32767 || v == -32768; }),
              0)
        << clip.name;
  }
}

TEST(SoundSynth, EffectsShareOneLoudnessAndTheMusicSitsBelowThem) {
  for (const auto& clip : Set()) {
    const double loud = SoundSynth::LoudnessDb(clip.samples);
    if (clip.loop) {
      EXPECT_NEAR(loud, SoundSynth::kMusicLoudnessDb, 1.0) << clip.name;
    } else {
      // short clicks are limited by their peak before they reach the common level; none may
      // fall far behind or stand out above the others
      EXPECT_LE(loud, SoundSynth::kEffectLoudnessDb + 0.5) << clip.name;
      EXPECT_GE(loud, SoundSynth::kEffectLoudnessDb - 6.0) << clip.name;
    }
  }
}

TEST(SoundSynth, EveryClipStartsAndEndsQuietly) {
  for (const auto& clip : Set()) {
    if (clip.loop) continue;
    EXPECT_LT(std::abs(clip.samples.front()), 200) << clip.name;
    EXPECT_LT(std::abs(clip.samples.back()), 200) << clip.name;
  }
}

// The music repeats: the step from its last sample to its first must look like any other step
// of the music near the seam, not like a click.
TEST(SoundSynth, MusicLoopHasNoSeam) {
  const auto& s = Set().back().samples;
  const size_t n = s.size();
  const size_t span = 2000;
  double mean = 0;
  for (size_t i = 1; i < span; ++i) {
    mean += std::abs(s[i] - s[i - 1]) + std::abs(s[n - i] - s[n - i - 1]);
  }
  mean /= 2.0 * (span - 1);
  const double seam = std::abs(static_cast<int>(s.front()) - static_cast<int>(s.back()));
  EXPECT_LE(seam, 4 * mean + 8) << "seam " << seam << " mean step " << mean;
  // and the music is still sounding when it comes round: it does not fade out and restart
  double tail = 0;
  for (size_t i = n - 4410; i < n; ++i) tail += std::abs(s[i]);
  EXPECT_GT(tail / 4410, 100.0);
}

// The music made as it plays is the loop itself: lap after lap it gives the whole loop's samples
// (to within one step of rounding), running from one lap into the next as the loop does, and a
// rewind starts it again from the top.
TEST(SoundSynth, TheMusicMadeAsItPlaysRepeatsTheLoopLapAfterLap) {
  const auto& loop = Set().back().samples;
  ASSERT_EQ(loop.size(), SoundSynth::kMusicLoopSamples);
  MusicStream stream;
  std::vector<int16_t> laps(2 * loop.size() + 1000);
  for (size_t at = 0; at < laps.size(); at += 777)  // in pieces of any size
    stream.Make(laps.data() + at, std::min<size_t>(777, laps.size() - at));
  int worst = 0;
  for (size_t i = 0; i < laps.size(); ++i)
    worst = std::max(worst, std::abs(laps[i] - loop[i % loop.size()]));
  EXPECT_LE(worst, 1);
  stream.Rewind();
  std::vector<int16_t> again(5000);
  stream.Make(again.data(), again.size());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), laps.begin()));
}

TEST(SoundSynth, SameSamplesEveryTime) {
  for (const char* name : {"shoot_hit", "button", "collect"}) {
    EXPECT_EQ(SoundSynth::Clip(name).samples, SoundSynth::Clip(name).samples) << name;
  }
  EXPECT_EQ(SoundSynth::Music().samples, Set().back().samples);
}

// The explosions are noise: their energy spreads over many frequencies, where a button click is
// short. A crude but telling check is how often the waveform changes sign.
TEST(SoundSynth, ExplosionsAreNoisyAndButtonsAreShort) {
  auto crossings = [](const std::vector<int16_t>& s) {
    size_t c = 0;
    for (size_t i = 1; i < s.size(); ++i) c += (s[i - 1] < 0) != (s[i] < 0);
    return static_cast<double>(c) / static_cast<double>(s.size());
  };
  const auto hit = SoundSynth::Clip("shoot_hit");
  EXPECT_GT(crossings(hit.samples), 0.005);
  EXPECT_LT(SoundSynth::Clip("button").Seconds(), 0.1);
  EXPECT_LT(SoundSynth::Clip("clock").Seconds(), 0.2);
}

}  // namespace
}  // namespace nf
