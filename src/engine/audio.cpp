// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/log.h"

namespace engine {

namespace {
// Voices 0..2 are the three channels; the rest carry overlapping effects.
constexpr int kVoices = 16;
constexpr int kRate = 44100;
constexpr int kFullVolume = 128;

// One sound being played: the clip, where it is (in 16.16 fixed-point frames of the clip, so a
// clip of another rate is stepped through at its own pace) and how loud.
struct Voice {
  AudioClipRef clip;
  std::uint64_t position = 0;
  std::uint64_t step = 0;
  bool loop = false;
  int volume = kFullVolume;
  int owner = -1;  // logical channel of an overlapping voice
};

// What a channel was last asked to loop, so that a device opening late can start it; `asked`
// counts the channel's starts and stops, so that a loop started late is not one asked away since.
struct Wanted {
  AudioClipRef loop;
  std::uint64_t asked = 0;
};

struct AudioState {
  // The game's calls and the opening thread meet under this lock; the mixing thread takes only
  // the device lock, always after this one.
  std::mutex lock;
  bool tried = false, open = false;
  SDL_AudioDeviceID device = 0;
  std::thread opener;
  std::array<float, AudioDevice::kChannels> volume{1, 1, 1};
  std::array<AudioClipRef, AudioDevice::kChannels> last;
  std::array<Wanted, AudioDevice::kChannels> wanted;
  std::array<Voice, kVoices> voices;  // touched by the mixing thread: only under the device lock
  std::vector<int> mix;               // the mixing thread's sums
  std::vector<std::int16_t> stream;   // and what it reads from a stream
};
AudioState& A() {
  static AudioState s;
  return s;
}

// The sound library under SDL prints every failed probe for a sound card straight to the
// standard error, a screen of lines on a machine without one. While the device opens, the
// standard error goes nowhere; the outcome is one line of the game's log instead.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

bool Valid(int channel) {
  return channel >= 0 && channel < AudioDevice::kChannels;
}

int MixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * kFullVolume));
}

// The device lock for the scope: the mixing thread runs between callbacks only.
struct Locked {
  explicit Locked(SDL_AudioDeviceID d) : device(d) { SDL_LockAudioDevice(device); }
  ~Locked() { SDL_UnlockAudioDevice(device); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  SDL_AudioDeviceID device;
};

// The mixing thread: every voice summed into 16-bit stereo at the device's rate, each at its
// volume, a mono clip on both sides, the sum held to the 16-bit range.
void Mix(void*, Uint8* stream, int len) {
  auto& s = A();
  const int frames = len / 4;
  s.mix.assign(static_cast<std::size_t>(frames) * 2, 0);
  for (Voice& v : s.voices) {
    if (!v.clip) continue;
    const AudioClip& clip = *v.clip;
    if (clip.stream) {
      // Made as it plays: read at the device's rate, mono on both sides.
      s.stream.resize(static_cast<std::size_t>(frames));
      const std::size_t got = clip.stream->Read(s.stream.data(), s.stream.size());
      for (std::size_t f = 0; f < got; ++f) {
        const int value = s.stream[f] * v.volume / kFullVolume;
        s.mix[f * 2] += value;
        s.mix[f * 2 + 1] += value;
      }
      continue;
    }
    const int channels = std::max(1, clip.channels);
    const std::uint64_t length = clip.samples.size() / static_cast<std::size_t>(channels);
    if (length == 0) {
      v.clip = nullptr;
      continue;
    }
    const std::int16_t* data = clip.samples.data();
    for (int f = 0; f < frames; ++f) {
      std::uint64_t at = v.position >> 16;
      if (at >= length) {
        if (!v.loop) {
          v.clip = nullptr;
          break;
        }
        v.position %= length << 16;
        at = v.position >> 16;
      }
      const std::int16_t* frame = data + at * static_cast<std::uint64_t>(channels);
      const int left = frame[0], right = channels > 1 ? frame[1] : frame[0];
      s.mix[static_cast<std::size_t>(f) * 2] += left * v.volume / kFullVolume;
      s.mix[static_cast<std::size_t>(f) * 2 + 1] += right * v.volume / kFullVolume;
      v.position += v.step;
    }
  }
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  for (std::size_t i = 0; i < s.mix.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(s.mix[i], -32768, 32767));
}

// Starts a clip on a voice (the lock held).
void Start(Voice& v, const AudioClipRef& clip, bool loop, int volume, int owner) {
  if (clip->stream) clip->stream->Restart();
  v.clip = clip;
  v.position = 0;
  v.step = (static_cast<std::uint64_t>(std::max(1, clip->sampleRate)) << 16) / kRate;
  v.loop = loop;
  v.volume = volume;
  v.owner = owner;
}
}  // namespace

AudioStream::AudioStream(Make make, std::function<void()> rewind, std::size_t ringSamples)
    : make_(std::move(make)),
      rewind_(std::move(rewind)),
      ring_(std::max<std::size_t>(ringSamples, 4096)) {
#ifndef __EMSCRIPTEN__
  thread_ = std::thread([this] { Run(); });
#endif
}

AudioStream::~AudioStream() {
  {
    std::lock_guard guard(wake_lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AudioStream::Restart() {
  {
    std::lock_guard guard(wake_lock_);
    ++restarts_asked_;
  }
  wake_.notify_all();
}

#ifdef __EMSCRIPTEN__
// The browser build has no threads, and the page calls the mixer on its own thread: the stream
// is made there, as far ahead as the ring holds, before each read.
void AudioStream::MakeAhead() {
  constexpr std::size_t kPiece = 2048;
  if (restarts_asked_.load() != restarts_done_.load()) {
    rewind_();
    begin_.store(made_.load());
    restarts_done_.store(restarts_asked_.load());
  }
  std::vector<std::int16_t> piece(kPiece);
  for (;;) {
    const std::uint64_t from = std::max(read_.load(), begin_.load());
    const std::uint64_t made = made_.load();
    if (made - from + kPiece > ring_.size()) return;
    make_(piece.data(), kPiece);
    for (std::size_t i = 0; i < kPiece; ++i) ring_[(made + i) % ring_.size()] = piece[i];
    made_.store(made + kPiece);
  }
}
#endif

std::size_t AudioStream::Read(std::int16_t* out, std::size_t samples) {
#ifdef __EMSCRIPTEN__
  MakeAhead();
#endif
  if (restarts_done_.load(std::memory_order_acquire) != restarts_asked_.load()) {
    shortfalls_ += samples;
    return 0;
  }
  std::uint64_t at = std::max(read_.load(), begin_.load());
  const std::uint64_t made = made_.load(std::memory_order_acquire);
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(samples, made - at));
  for (std::size_t i = 0; i < n; ++i) out[i] = ring_[(at + i) % ring_.size()];
  read_.store(at + n, std::memory_order_release);
  shortfalls_ += samples - n;
  wake_.notify_one();  // room again: the stream's thread makes the next piece now
  return n;
}

void AudioStream::Run() {
  // Made in pieces of this many samples, whenever the ring has room for one.
  constexpr std::size_t kPiece = 2048;
  std::vector<std::int16_t> piece(kPiece);
  std::unique_lock lock(wake_lock_);
  while (!stop_) {
    const std::uint64_t asked = restarts_asked_;
    if (asked != restarts_done_.load()) {
      lock.unlock();
      rewind_();
      // Reading goes on from here: what was made before the restart is passed over.
      begin_.store(made_.load());
      restarts_done_.store(asked, std::memory_order_release);
      lock.lock();
      continue;
    }
    const std::uint64_t from = std::max(read_.load(std::memory_order_acquire), begin_.load());
    const std::uint64_t made = made_.load();
    if (made - from + kPiece <= ring_.size()) {
      lock.unlock();
      make_(piece.data(), kPiece);
      for (std::size_t i = 0; i < kPiece; ++i) ring_[(made + i) % ring_.size()] = piece[i];
      made_.store(made + kPiece, std::memory_order_release);
      lock.lock();
      continue;
    }
    // Full: the mixer wakes this thread as it reads, a restart or the end does too; while nothing
    // plays, it sleeps (the timeout only covers a wake-up missed between the look and the wait).
    wake_.wait_for(lock, std::chrono::seconds(1));
  }
}

std::vector<std::uint8_t> WavBytes(const AudioClip& clip) {
  clip.Prepare();
  std::uint32_t data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::vector<std::uint8_t> wav(44 + data_bytes);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    wav[at] = static_cast<std::uint8_t>(v);
    wav[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::copy_n("RIFF", 4, wav.begin() + 0);
  put32(4, 36 + data_bytes);
  std::copy_n("WAVEfmt ", 8, wav.begin() + 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, static_cast<std::uint16_t>(clip.channels));
  put32(24, static_cast<std::uint32_t>(clip.sampleRate));
  put32(28, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
  put16(32, static_cast<std::uint16_t>(clip.channels * 2));
  put16(34, 16);
  std::copy_n("data", 4, wav.begin() + 36);
  put32(40, data_bytes);
  for (std::size_t i = 0; i < clip.samples.size(); ++i)
    put16(44 + i * 2, static_cast<std::uint16_t>(clip.samples[i]));
  return wav;
}

namespace {
// Opens the device; the state's lock is not held (it takes long), `tried` is already set.
bool OpenDevice(AudioState& s) {
  // 16-bit stereo at 44100 a second, what every clip is made for; SDL converts to the device's
  // own format where it differs.
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Mix;
  bool started = false;
  SDL_AudioDeviceID device = 0;
  {
    QuietStandardError quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started) device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  }
  if (device == 0) {
    platform::Log("audio: no audio device, the game runs silent (", SDL_GetError(), ")");
    // Without a device the audio subsystem would only keep a thread watching for sound cards.
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  std::array<Wanted, AudioDevice::kChannels> loops;
  {
    std::lock_guard guard(s.lock);
    for (Voice& v : s.voices) v = Voice{};
    s.device = device;
    s.open = true;
    loops = s.wanted;
  }
  SDL_PauseAudioDevice(device, 0);
  // Loops asked for before the device was there: made here, off the game's thread, then started
  // unless the channel was asked otherwise meanwhile.
  for (int channel = 0; channel < AudioDevice::kChannels; ++channel) {
    const Wanted& w = loops[channel];
    if (!w.loop) continue;
    w.loop->Prepare();
    std::lock_guard guard(s.lock);
    if (s.wanted[channel].asked != w.asked) continue;
    Locked locked(s.device);
    Start(s.voices[channel], w.loop, true, MixVolume(s.volume[channel]), channel);
  }
  return true;
}

// Waits for an opening started in the background (not under the state's lock).
void JoinOpener(AudioState& s) {
  if (s.opener.joinable()) s.opener.join();
}

// Notes what the channel is asked to play, for a device that opens late (the lock held).
void Ask(AudioState& s, int channel, const AudioClipRef& loop) {
  s.wanted[channel].loop = loop;
  ++s.wanted[channel].asked;
}
}  // namespace

bool AudioDevice::Open() {
  auto& s = A();
  JoinOpener(s);
  {
    std::lock_guard guard(s.lock);
    if (s.tried) return s.open;
    s.tried = true;
  }
  return OpenDevice(s);
}

void AudioDevice::OpenInBackground() {
  auto& s = A();
  {
    std::lock_guard guard(s.lock);
    if (s.tried) return;
    s.tried = true;
  }
#ifdef __EMSCRIPTEN__
  OpenDevice(s);  // no threads in the browser build; the page opens its sound at once anyway
#else
  s.opener = std::thread([&s] { OpenDevice(s); });
#endif
}

void AudioDevice::FinishOpening() {
  JoinOpener(A());
}

void AudioDevice::Close() {
  auto& s = A();
  JoinOpener(s);
  std::lock_guard guard(s.lock);
  if (s.open) {
    SDL_CloseAudioDevice(s.device);  // the mixing thread has ended when this returns
    for (Voice& v : s.voices) v = Voice{};
    s.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.wanted = {};
  s.open = false;
  s.tried = false;
}

bool AudioDevice::IsOpen() {
  auto& s = A();
  std::lock_guard guard(s.lock);
  return s.open;
}

void AudioDevice::Play(int channel, const AudioClipRef& clip, bool loop) {
  if (!Valid(channel) || !clip) return;
  auto& s = A();
  std::unique_lock guard(s.lock);
  s.last[channel] = clip;
  Ask(s, channel, loop ? clip : nullptr);
  if (!s.open) return;
  const std::uint64_t asked = s.wanted[channel].asked;
  if (!clip->prepared()) {
    // Made without holding the lock: the opening thread may wait for it meanwhile.
    guard.unlock();
    clip->Prepare();
    guard.lock();
    if (s.wanted[channel].asked != asked) return;
  }
  Locked lock(s.device);
  Start(s.voices[channel], clip, loop, MixVolume(s.volume[channel]), channel);
}

void AudioDevice::PlayOverlapping(int channel, const AudioClipRef& clip) {
  if (!Valid(channel) || !clip) return;
  auto& s = A();
  clip->Prepare();
  std::lock_guard guard(s.lock);
  s.last[channel] = clip;
  if (!s.open) return;
  Locked lock(s.device);
  if (!s.voices[channel].clip) {
    Start(s.voices[channel], clip, false, MixVolume(s.volume[channel]), channel);
    return;
  }
  for (int v = kChannels; v < kVoices; ++v)
    if (!s.voices[v].clip) {  // a free voice beyond the three channels
      Start(s.voices[v], clip, false, MixVolume(s.volume[channel]), channel);
      return;
    }
}

void AudioDevice::Stop(int channel) {
  if (!Valid(channel)) return;
  auto& s = A();
  std::lock_guard guard(s.lock);
  Ask(s, channel, nullptr);
  if (!s.open) return;
  Locked lock(s.device);
  for (Voice& v : s.voices)
    if (v.owner == channel) v.clip = nullptr;
}

bool AudioDevice::IsPlaying(int channel) {
  if (!Valid(channel)) return false;
  auto& s = A();
  std::lock_guard guard(s.lock);
  if (!s.open) return false;
  Locked lock(s.device);
  return s.voices[channel].clip != nullptr;
}

void AudioDevice::SetVolume(int channel, float volume) {
  if (!Valid(channel)) return;
  auto& s = A();
  std::lock_guard guard(s.lock);
  s.volume[channel] = std::clamp(volume, 0.f, 1.f);
  if (!s.open) return;
  Locked lock(s.device);
  for (Voice& v : s.voices)
    if (v.owner == channel) v.volume = MixVolume(s.volume[channel]);
}

float AudioDevice::Volume(int channel) {
  if (!Valid(channel)) return 0;
  std::lock_guard guard(A().lock);
  return A().volume[channel];
}

AudioClipRef AudioDevice::LastClip(int channel) {
  if (!Valid(channel)) return nullptr;
  std::lock_guard guard(A().lock);
  return A().last[channel];
}

}  // namespace engine
