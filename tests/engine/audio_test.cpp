// SPDX-License-Identifier: GPL-3.0-or-later
// Clips reach the mixer as WAVE files in memory; the header must describe the samples exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "platform/file_text.h"

namespace {

// Plays through SDL's driver that writes the sound card's stream to a file (asking for the next
// buffer every `delay` ms) and answers the interleaved stereo samples written; none when SDL has
// no such driver here. The driver asked for before is put back.
std::optional<std::vector<std::int16_t>> Recorded(const std::string& name, const char* delay,
                                                  const std::function<void()>& play) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("nf_" + name + "_" + std::to_string(::getpid()) + ".raw");
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string before = driver ? driver : "";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", delay, 1);
  engine::AudioDevice::Close();  // forget an earlier try under another driver
  const bool open = engine::AudioDevice::Open();
  if (open) {
    play();
    engine::AudioDevice::Close();
  }
  if (before.empty())
    ::unsetenv("SDL_AUDIODRIVER");
  else
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  if (!open) return std::nullopt;
  const auto bytes = platform::ReadWholeFile(file);
  std::filesystem::remove(file);
  std::vector<std::int16_t> out;
  if (!bytes) {
    ADD_FAILURE() << "the file driver wrote nothing";
    return out;
  }
  out.resize(bytes->size() / 2);
  std::memcpy(out.data(), bytes->data(), out.size() * 2);
  return out;
}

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

// The mixer, heard through SDL's driver that writes the sound card's stream to a file: a mono clip
// comes out unchanged on both sides, a stereo clip side by side at its channel's volume, and an
// effect over a playing one adds to it.
TEST(Audio, TheMixerPlaysClipsAsTheyWereMade) {
  const auto clip = [](std::string name, int channels, int frames, int base) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = std::move(name);
    c->channels = channels;
    for (int i = 0; i < frames * channels; ++i)
      c->samples.push_back(static_cast<std::int16_t>(base + (i % 97) * (i % 2 ? -1 : 1)));
    return c;
  };
  const auto mono = clip("mono", 1, 2205, 1000), stereo = clip("stereo", 2, 2205, 3000);
  const auto over = clip("over", 1, 441, 200);
  const auto wait = [] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine::AudioDevice::IsPlaying(0) || engine::AudioDevice::IsPlaying(1)) {
      if (std::chrono::steady_clock::now() > until) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a gap of silence
  };
  const auto recorded = Recorded("mix", "1", [&] {
    engine::AudioDevice::SetVolume(0, 1);
    engine::AudioDevice::SetVolume(1, 0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    engine::AudioDevice::Play(0, mono);
    wait();
    engine::AudioDevice::Play(1, stereo);
    wait();
    engine::AudioDevice::SetVolume(1, 1);
    engine::AudioDevice::Play(0, mono);
    engine::AudioDevice::PlayOverlapping(0, over);
    wait();
  });
  if (!recorded) GTEST_SKIP() << "SDL has no file-writing audio driver here";
  const std::vector<std::int16_t>& out = *recorded;
  // The stretches of sound between the silences, in stereo frames.
  std::vector<std::vector<std::int16_t>> heard;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    const bool sound = out[i] != 0 || out[i + 1] != 0;
    const bool after_silence = i < 2 || (out[i - 2] == 0 && out[i - 1] == 0);
    if (sound && (after_silence || heard.empty())) heard.emplace_back();
    if (sound) heard.back().insert(heard.back().end(), {out[i], out[i + 1]});
  }
  ASSERT_EQ(heard.size(), 3u);
  ASSERT_EQ(heard[0].size(), mono->samples.size() * 2);
  for (std::size_t f = 0; f < mono->samples.size(); ++f) {
    ASSERT_EQ(heard[0][2 * f], mono->samples[f]) << f;
    ASSERT_EQ(heard[0][2 * f + 1], mono->samples[f]) << f;
  }
  ASSERT_EQ(heard[1].size(), stereo->samples.size());
  for (std::size_t i = 0; i < stereo->samples.size(); ++i)
    ASSERT_EQ(heard[1][i], stereo->samples[i] * 64 / 128) << i;
  // The effect starts with the clip or a mixing buffer later, and adds to it while it lasts.
  ASSERT_EQ(heard[2].size(), mono->samples.size() * 2);
  std::size_t k = 0;
  while (k < mono->samples.size() && heard[2][2 * k] == mono->samples[k]) ++k;
  ASSERT_LE(k + over->samples.size(), mono->samples.size());
  for (std::size_t f = 0; f < mono->samples.size(); ++f) {
    const bool both = f >= k && f < k + over->samples.size();
    ASSERT_EQ(heard[2][2 * f], mono->samples[f] + (both ? over->samples[f - k] : 0)) << f;
  }
}

// The device is looked for beside the game after its first frame. What was asked for meanwhile:
// a loop (the music) starts once the device is there, made on the opening thread; a loop asked
// away again, or stopped while the device opens, stays silent; a one-off effect is simply missed.
TEST(Audio, ADeviceOpenedLateStartsOnlyTheLoopsStillAskedFor) {
  engine::AudioDevice::Close();
  const auto made_on = std::make_shared<std::thread::id>();
  const auto clip = [&](int frames) {
    auto c = std::make_shared<engine::AudioClip>();
    c->maker = [frames, made_on](engine::AudioClip& me) {
      *made_on = std::this_thread::get_id();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      me.samples.assign(static_cast<std::size_t>(frames), 700);
    };
    return c;
  };
  const auto music = clip(44100), away = clip(4410), effect = clip(441);
  engine::AudioDevice::Play(2, music, true);
  engine::AudioDevice::Play(1, away, true);
  engine::AudioDevice::Stop(1);
  engine::AudioDevice::PlayOverlapping(0, effect);
  EXPECT_FALSE(engine::AudioDevice::IsOpen());
  EXPECT_FALSE(music->prepared()) << "nothing is made for a device not there yet";
  engine::AudioDevice::OpenInBackground();
  engine::AudioDevice::FinishOpening();
  if (!engine::AudioDevice::IsOpen()) GTEST_SKIP() << "no audio device, not even the dummy one";
  EXPECT_TRUE(engine::AudioDevice::IsPlaying(2));
  EXPECT_EQ(engine::AudioDevice::LastClip(2), music);
  EXPECT_NE(*made_on, std::this_thread::get_id());
  EXPECT_FALSE(away->prepared());
  EXPECT_FALSE(engine::AudioDevice::IsPlaying(1));
  EXPECT_FALSE(engine::AudioDevice::IsPlaying(0));
  engine::AudioDevice::Close();

  // Stopped while the device opens (before or after it is there, whichever comes first).
  engine::AudioDevice::Play(2, music, true);
  engine::AudioDevice::OpenInBackground();
  engine::AudioDevice::Stop(2);
  engine::AudioDevice::FinishOpening();
  EXPECT_FALSE(engine::AudioDevice::IsPlaying(2));
  engine::AudioDevice::Close();
}

// A stream is made as the mixer plays it, through a ring far shorter than what is heard: every
// sample comes out once and in order (here a count), from its beginning each time it is started.
TEST(Audio, AStreamPlaysEverySampleInOrderFromItsBeginning) {
  auto count = std::make_shared<std::int16_t>(0);
  auto clip = std::make_shared<engine::AudioClip>();
  clip->stream = std::make_shared<engine::AudioStream>(
      [count](std::int16_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
          out[i] = *count = static_cast<std::int16_t>(*count % 20000 + 1);
      },
      [count] { *count = 0; }, 4096);
  const auto recorded = Recorded("stream", "5", [&] {
    engine::AudioDevice::SetVolume(0, 1);
    for (int round = 0; round < 2; ++round) {
      engine::AudioDevice::Play(0, clip, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      engine::AudioDevice::Stop(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  });
  if (!recorded) GTEST_SKIP() << "SDL has no file-writing audio driver here";
  const std::vector<std::int16_t>& out = *recorded;
  // Each start: silence, then 1, 2, 3 ... on both sides, for many times the ring's length. The
  // file driver asks for sound several times faster than it plays, so on a busy machine the
  // stream's thread can fall behind: a shortfall is silence in between, after which the count
  // goes on where it stopped (nothing skipped, nothing twice).
  // A start is a 1 after silence that does not follow the count's top (where it wraps to 1).
  std::vector<std::size_t> starts;
  std::int16_t last = 0;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    if (out[i] == 0) continue;
    if (out[i] == 1 && (i < 2 || out[i - 2] == 0) && last != 20000) starts.push_back(i);
    last = out[i];
  }
  ASSERT_EQ(starts.size(), 2u);
  starts.push_back(out.size());
  for (std::size_t s = 0; s < 2; ++s) {
    std::size_t n = 0;
    for (std::size_t at = starts[s]; at < starts[s + 1] && at + 1 < out.size(); at += 2) {
      if (out[at] == 0) continue;
      ASSERT_EQ(out[at], static_cast<std::int16_t>(n % 20000 + 1)) << n;
      ASSERT_EQ(out[at + 1], out[at]) << n;
      ++n;
    }
    EXPECT_GT(n, 5u * clip->stream->ringSamples());
  }
}

// On a machine without a sound card the sound library under SDL prints every failed probe straight
// to the standard error. Opening the device leaves nothing there but the game's own log line.
TEST(Audio, OpeningTheSystemSoundSaysAtMostOneLine) {
  engine::AudioDevice::Close();
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string before = driver ? driver : "";
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  std::FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  std::cerr.flush();
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(captured), STDERR_FILENO);
  const bool opened = engine::AudioDevice::Open();
  std::cerr.flush();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  engine::AudioDevice::Close();
  if (driver)
    setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");

  std::string said;
  std::rewind(captured);
  for (int c; (c = std::fgetc(captured)) != EOF;) said.push_back(static_cast<char>(c));
  std::fclose(captured);
  std::istringstream lines(said);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  if (opened) {
    EXPECT_TRUE(all.empty()) << said;
  } else {
    ASSERT_EQ(all.size(), 1u) << said;
    EXPECT_EQ(all[0].rfind("audio: no audio device, the game runs silent", 0), 0u) << said;
  }
}

}  // namespace
