// SPDX-License-Identifier: GPL-3.0-or-later
// The audio device: three channels (effects, music, turn effects) and a few voices more for
// overlapping effects, mixed by our own mixer on SDL's audio thread straight from the clips'
// 16-bit samples. Clips are PCM buffers made in code. When no audio device opens, every call is
// silently ignored and the game says so once in the log.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  std::vector<std::int16_t> samples;  // interleaved when channels is 2
  int sampleRate = 44100;
  int channels = 1;
  // A clip made when first needed: the maker fills the samples (and may set the rate and the
  // channels) the first time Prepare is called, on whichever thread calls first; a call meanwhile
  // waits for it. Without a maker the samples are given.
  std::function<void(AudioClip&)> maker;
  void Prepare() const {
    std::call_once(made_, [this] {
      if (maker) maker(const_cast<AudioClip&>(*this));
      prepared_ = true;
    });
  }
  bool prepared() const { return !maker || prepared_; }
  double Seconds() const {
    return samples.empty() ? 0 : double(samples.size()) / channels / sampleRate;
  }

 private:
  mutable std::once_flag made_;
  mutable std::atomic<bool> prepared_{false};
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// The clip as a RIFF/WAVE file in memory, as any other player or tool reads it.
std::vector<std::uint8_t> WavBytes(const AudioClip& clip);

class AudioDevice {
 public:
  static constexpr int kChannels = 3;
  // Opens the device (once); false, with one log line, when there is none. While an opening
  // started by OpenInBackground runs, this waits for it.
  static bool Open();
  // Opens the device on a thread of its own: finding a sound card (or finding there is none) can
  // take a tenth of a second, which the first frame should not wait for. Until it is open, calls
  // are ignored as without a device, except that a clip asked to loop on a channel (the music)
  // starts once the device is open, made on that thread if it still has to be.
  static void OpenInBackground();
  // Waits for an opening in the background to end (before the program leaves).
  static void FinishOpening();
  static void Close();
  static bool IsOpen();

  // Plays the clip on a channel: once, or looping for music. A new clip on a busy channel
  // replaces the one playing; use PlayOverlapping to layer effects on one logical channel.
  static void Play(int channel, const AudioClipRef& clip, bool loop = false);
  // Plays the clip on a free mixing voice with the channel's volume, not cutting what plays.
  static void PlayOverlapping(int channel, const AudioClipRef& clip);
  static void Stop(int channel);
  static bool IsPlaying(int channel);
  // 0..1; applies to what plays now and what plays later on that channel.
  static void SetVolume(int channel, float volume);
  static float Volume(int channel);
  // The clip last started on the channel (also when silent), for tests and diagnostics.
  static AudioClipRef LastClip(int channel);
};

}  // namespace engine
