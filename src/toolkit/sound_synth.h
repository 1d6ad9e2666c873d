// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds, made in code: no recorded files ship with the game. Every clip is
// 16-bit PCM, mono, 44100 samples a second, brought to one common loudness with its peak no higher
// than -1 dBFS, so that no clip clips or drowns the others. The same call always gives the same
// samples. Nothing here touches the audio device: the audio service plays what this makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nf {

struct PcmClip {
  std::string name;
  int samplerate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when channels > 1
  bool loop = false;             // true for the music: its last sample runs on into its first

  double Seconds() const {
    return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / channels / samplerate;
  }
};

class SoundSynth {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr float kPeakLimit = 0.8913f;      // -1 dBFS
  static constexpr double kEffectLoudnessDb = -16;  // every effect, measured by LoudnessDb
  static constexpr double kMusicLoudnessDb = -24;   // the music sits under the effects

  // The thirteen effect clips by their event names: "start", "weapon_strike", "wrong",
  // "shoot_hit", "shoot_destroy", "endgame", "collect", "timerdown", "button", "nextturn",
  // "message", "clock", "weapon_reload".
  static const std::vector<std::string>& ClipNames();

  // One effect clip by name; an unknown name gives a clip with no samples.
  static PcmClip Clip(std::string_view name);

  // The music: a gentle 32-second loop in three-four time, made to repeat without a seam.
  static PcmClip Music();

  // Every effect clip in ClipNames() order, then the music (named "music").
  static std::vector<PcmClip> All();

  // The music as it plays rather than whole: see MusicStream.
  static constexpr size_t kMusicLoopSamples = 29400 * 3 * 16;

  // The loudness measure the levels are balanced by: the loudest RMS over 50 ms windows, in dB
  // relative to full scale. A clip of silence gives -120.
  static double LoudnessDb(const std::vector<int16_t>& samples, int samplerate = kSampleRate);
};

// The music made a piece at a time as it plays, instead of held whole (the loop is 2.8 MB of
// samples). It is made of the same notes, sea and echo as Music(): a short run-in settles the
// echo and the notes ringing over the loop point, and a first lap learns the level, so that from
// its start every lap repeats Music()'s loop to within rounding, running on into the next lap with
// no seam. Making a second of it takes a few milliseconds.
class MusicStream {
 public:
  MusicStream();
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // The next n samples (mono, 16-bit, kSampleRate a second).
  void Make(int16_t* out, size_t n);
  // Back to the loop's start.
  void Rewind();

 private:
  struct State;
  std::unique_ptr<State> start_, now_;
  double gain_ = 0;
};

}  // namespace nf
