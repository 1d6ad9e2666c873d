// SPDX-License-Identifier: GPL-3.0-or-later
// The audio device: three channels (effects, music, turn effects) and a few voices more for
// overlapping effects, mixed by our own mixer on SDL's audio thread straight from the clips'
// 16-bit samples. Clips are PCM buffers made in code. When no audio device opens, every call is
// silently ignored and the game says so once in the log.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// A sound made while it plays (the music): a thread of the stream's own makes it a little ahead
// of the mixer into a short ring, and only while the ring has room. Mono, 16-bit, 44100 a second.
class AudioStream {
 public:
  // `make` writes the next samples, `rewind` goes back to the sound's beginning; both are called
  // on the stream's thread only.
  using Make = std::function<void(std::int16_t* out, std::size_t samples)>;
  AudioStream(Make make, std::function<void()> rewind, std::size_t ringSamples = 32768);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // On the mixing thread: the next samples as far as they are made (the count); what is missing
  // is counted as a shortfall and plays as silence.
  std::size_t Read(std::int16_t* out, std::size_t samples);
  // From the beginning again (until it is there, the stream reads as silence).
  void Restart();
  // Samples the mixer asked for that were not made in time.
  std::uint64_t shortfalls() const { return shortfalls_.load(); }
  std::size_t ringSamples() const { return ring_.size(); }

 private:
  void Run();
#ifdef __EMSCRIPTEN__
  void MakeAhead();
#endif
  Make make_;
  std::function<void()> rewind_;
  std::vector<std::int16_t> ring_;
  // Counts of samples since the stream began: made by the thread, read by the mixer, and where
  // reading starts after the latest restart.
  std::atomic<std::uint64_t> made_{0}, read_{0}, begin_{0}, shortfalls_{0};
  std::atomic<std::uint64_t> restarts_asked_{0}, restarts_done_{0};
  std::atomic<bool> stop_{false};
  std::mutex wake_lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

struct AudioClip {
  std::string name;
  std::vector<std::int16_t> samples;  // interleaved when channels is 2
  int sampleRate = 44100;
  int channels = 1;
  // Made as it plays instead of held in `samples` (set by the maker); it is played from its
  // beginning every time it is started and never ends by itself.
  std::shared_ptr<AudioStream> stream;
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
