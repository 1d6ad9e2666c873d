#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/log.h"

namespace engine {

namespace {
// Voices 0..2 are the three channels; the rest carry overlapping effects.
constexpr int kVoices = 16;

struct AudioState {
  bool tried = false, open = false;
  std::array<float, AudioDevice::kChannels> volume{1, 1, 1};
  std::array<AudioClipRef, AudioDevice::kChannels> last;
  std::map<const AudioClip*, std::pair<AudioClipRef, Mix_Chunk*>> chunks;
  std::array<int, kVoices> voice_owner{};  // logical channel of each overlapping voice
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

// The clip as an in-memory WAV file, so the mixer converts it to the device's format.
Mix_Chunk* ChunkOf(const AudioClipRef& clip) {
  auto& s = A();
  if (auto it = s.chunks.find(clip.get()); it != s.chunks.end()) return it->second.second;
  clip->Prepare();
  const std::vector<std::uint8_t> wav = WavBytes(*clip);
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) {
    platform::Log("engine: the sound ", clip->name, " cannot be played: ", Mix_GetError());
    return nullptr;
  }
  s.chunks[clip.get()] = {clip, chunk};
  return chunk;
}

int MixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 128));
}
}  // namespace

std::vector<std::uint8_t> WavBytes(const AudioClip& clip) {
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

bool AudioDevice::Open() {
  auto& s = A();
  if (s.tried) return s.open;
  s.tried = true;
  bool opened = false;
  {
    QuietStandardError quiet;
    opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
             Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
  }
  if (!opened) {
    platform::Log("audio: no audio device, the game runs silent (", SDL_GetError(), ")");
    return false;
  }
  Mix_AllocateChannels(kVoices);
  s.voice_owner.fill(-1);
  Mix_ReserveChannels(kChannels);
  s.open = true;
  for (int c = 0; c < kChannels; ++c) Mix_Volume(c, MixVolume(s.volume[c]));
  return true;
}

void AudioDevice::Close() {
  auto& s = A();
  if (s.open) {
    Mix_HaltChannel(-1);
    for (auto& [k, v] : s.chunks) Mix_FreeChunk(v.second);
    s.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.open = false;
  s.tried = false;
}

bool AudioDevice::IsOpen() {
  return A().open;
}

void AudioDevice::Play(int channel, const AudioClipRef& clip, bool loop) {
  if (!Valid(channel) || !clip) return;
  auto& s = A();
  s.last[channel] = clip;
  if (!s.open) return;
  if (Mix_Chunk* chunk = ChunkOf(clip)) {
    Mix_Volume(channel, MixVolume(s.volume[channel]));
    Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
  }
}

void AudioDevice::PlayOverlapping(int channel, const AudioClipRef& clip) {
  if (!Valid(channel) || !clip) return;
  auto& s = A();
  s.last[channel] = clip;
  if (!s.open) return;
  if (!Mix_Playing(channel)) {
    Play(channel, clip, false);
    return;
  }
  Mix_Chunk* chunk = ChunkOf(clip);
  if (!chunk) return;
  int voice = Mix_PlayChannel(-1, chunk, 0);  // a free unreserved voice
  if (voice >= 0) {
    Mix_Volume(voice, MixVolume(s.volume[channel]));
    s.voice_owner[voice] = channel;
  }
}

void AudioDevice::Stop(int channel) {
  if (!Valid(channel) || !A().open) return;
  Mix_HaltChannel(channel);
  for (int v = kChannels; v < kVoices; ++v)
    if (A().voice_owner[v] == channel && Mix_Playing(v)) Mix_HaltChannel(v);
}

bool AudioDevice::IsPlaying(int channel) {
  return Valid(channel) && A().open && Mix_Playing(channel) != 0;
}

void AudioDevice::SetVolume(int channel, float volume) {
  if (!Valid(channel)) return;
  auto& s = A();
  s.volume[channel] = std::clamp(volume, 0.f, 1.f);
  if (!s.open) return;
  Mix_Volume(channel, MixVolume(s.volume[channel]));
  for (int v = kChannels; v < kVoices; ++v)
    if (s.voice_owner[v] == channel) Mix_Volume(v, MixVolume(s.volume[channel]));
}

float AudioDevice::Volume(int channel) {
  return Valid(channel) ? A().volume[channel] : 0;
}

AudioClipRef AudioDevice::LastClip(int channel) {
  return Valid(channel) ? A().last[channel] : nullptr;
}

}  // namespace engine
