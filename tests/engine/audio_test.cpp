// Clips reach the mixer as WAVE files in memory; the header must describe the samples exactly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// A clip made on first use is made once, however many threads ask at the same time, and a clip
// played through the device is made before the mixer gets it.
TEST(Audio, AClipIsMadeOnceWhenFirstAskedFor) {
  std::atomic<int> made{0};
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "beep";
  clip->maker = [&](engine::AudioClip& c) {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.samples.assign(441, 1000);
  };
  EXPECT_FALSE(clip->prepared());
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&] {
      clip->Prepare();
      EXPECT_EQ(clip->samples.size(), 441u);  // a caller never sees it half made
    });
  for (auto& t : askers) t.join();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(clip->prepared());

  engine::AudioClip given;
  EXPECT_TRUE(given.prepared());

  auto played = std::make_shared<engine::AudioClip>();
  played->maker = [](engine::AudioClip& c) { c.samples.assign(4410, 500); };
  if (!engine::AudioDevice::Open()) GTEST_SKIP() << "no audio device, not even the dummy one";
  engine::AudioDevice::Play(0, played);
  EXPECT_TRUE(played->prepared());
  EXPECT_TRUE(engine::AudioDevice::IsPlaying(0));
  engine::AudioDevice::Close();
}

}  // namespace
