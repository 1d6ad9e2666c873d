// Clips reach the mixer as WAVE files in memory; the header must describe the samples exactly.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"

namespace {

TEST(Audio, WavBytesDescribeTheSamples) {
  engine::AudioClip clip;
  clip.samples = {0, 1000, -1000, 32767};
  const auto wav = engine::WavBytes(clip);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  auto u32 = [&](size_t at) {
    return wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) | (wav[at + 3] << 24);
  };
  EXPECT_EQ(u32(4), 36 + 8);
  EXPECT_EQ(u32(24), 44100);  // sample rate
  EXPECT_EQ(u32(28), 88200);  // bytes a second
  EXPECT_EQ(u32(40), 8);      // data size
  EXPECT_EQ(wav[46], 1000 & 0xff);
  EXPECT_EQ(wav[47], 1000 >> 8);
  EXPECT_EQ(wav[50], 0xff);
  EXPECT_EQ(wav[51], 0x7f);
}

}  // namespace
