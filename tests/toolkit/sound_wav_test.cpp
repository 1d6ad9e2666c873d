// SPDX-License-Identifier: GPL-3.0-or-later
// The clips reach the audio device as WAVE files in memory: SDL's own reader must take every one
// back with the rate, format and samples they were made with.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio.h"
#include "toolkit/sound_synth.h"

namespace nf {
namespace {

TEST(SoundWav, EveryClipReadsBackThroughSdl) {
  for (const PcmClip& clip : SoundSynth::All()) {
    const std::string& name = clip.name;
    engine::AudioClip audio;
    audio.samples = clip.samples;
    audio.sampleRate = clip.samplerate;
    audio.channels = clip.channels;
    const auto wav = engine::WavBytes(audio);
    SDL_AudioSpec loaded;
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &loaded, &data, &length), nullptr) << name << SDL_GetError();
    EXPECT_EQ(loaded.freq, 44100) << name;
    EXPECT_EQ(loaded.format, AUDIO_S16LSB) << name;
    EXPECT_EQ(loaded.channels, 1) << name;
    ASSERT_EQ(length, clip.samples.size() * 2) << name;
    EXPECT_EQ(std::memcmp(data, clip.samples.data(), length), 0) << name;
    SDL_FreeWAV(data);
  }
}

}  // namespace
}  // namespace nf
