// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/audio_controller.h"

#include <functional>
#include <future>
#include <utility>

#include "core/core_config_controller.h"
#include "platform/services.h"
#include "toolkit/sound_synth.h"

namespace nf {

namespace {
void Fill(engine::AudioClip& clip, PcmClip pcm) {
  clip.samples = std::move(pcm.samples);
  clip.sampleRate = pcm.samplerate;
  clip.channels = pcm.channels;
}

// A clip synthesised when first played, so that none is made before it is needed: an effect
// takes a millisecond or two, the music far longer (it is made beside the game, see SetMusic).
engine::AudioClipRef MadeOnUse(const std::string& name,
                               std::function<PcmClip(const std::string&)> make) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->maker = [make = std::move(make)](engine::AudioClip& c) { Fill(c, make(c.name)); };
  return clip;
}

#ifndef __EMSCRIPTEN__  // the browser build makes it on the page's own thread
// The music being made beside the game; waited for at exit.
std::future<void>& MusicMaking() {
  static std::future<void> making;
  return making;
}
#endif
}  // namespace

const std::map<std::string, engine::AudioClipRef>& AudioController::Clips() {
  static const auto clips = [] {
    std::map<std::string, engine::AudioClipRef> m;
    for (const auto& name : SoundSynth::ClipNames())
      m[name] = MadeOnUse(name, [](const std::string& n) { return SoundSynth::Clip(n); });
    return m;
  }();
  return clips;
}

engine::AudioClipRef AudioController::Music() {
  // Made as it plays, from a short ring, rather than held whole; making it ready (the level of a
  // lap) takes long enough to be done beside the game, see SetMusic.
  static const auto music = [] {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "music";
    clip->maker = [](engine::AudioClip& c) {
      auto song = std::make_shared<MusicStream>();
      c.stream = std::make_shared<engine::AudioStream>(
          [song](std::int16_t* out, std::size_t n) { song->Make(out, n); },
          [song] { song->Rewind(); });
    };
    return engine::AudioClipRef(clip);
  }();
  return music;
}

void AudioController::Awake() {
  instance_ = this;
  const auto& c = Clips();
  const auto at = [&](const char* name) {
    auto it = c.find(name);
    return it == c.end() ? nullptr : it->second;
  };
  start = at("start");
  weapon_strike = at("weapon_strike");
  wrong = at("wrong");
  shoot_hit = at("shoot_hit");
  shoot_destroy = at("shoot_destroy");
  endgame = at("endgame");
  collect = at("collect");
  timerdown = at("timerdown");
  button = at("button");
  nextturn = at("nextturn");
  message = at("message");
  clock = at("clock");
  weapon_reload = at("weapon_reload");
  AtmosphereSound = {Music()};
}

void AudioController::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void AudioController::SetSFX(bool on) {
  sfx_ = on;
  engine::AudioDevice::SetVolume(audioeffect, on ? 1.f : 0.f);
  engine::AudioDevice::SetVolume(audioeffectturn, on ? 1.f : 0.f);
}

void AudioController::SetMusic(bool on) {
  ++music_asked_;
  music_on_ = on && !AtmosphereSound.empty() && AtmosphereSound[0];
  if (!music_on_) {
    engine::AudioDevice::Stop(audioatmosphere);
    return;
  }
  const engine::AudioClipRef& music = AtmosphereSound[0];
  // A silent device only notes the clip; a sounding one needs its samples, and making the music
  // takes long enough to hold up a frame: it is made on a thread of its own after the first
  // frame, and starts playing once it is made.
  if (music->prepared() || !engine::AudioDevice::IsOpen()) {
    engine::AudioDevice::Play(audioatmosphere, music, true);
    return;
  }
  StartRoutine(PlayMusicWhenMade(music, music_asked_));
}

engine::Routine AudioController::PlayMusicWhenMade(engine::AudioClipRef music, int asked) {
  co_await engine::NextFrame{};
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the music is made here, one frame after the start.
  music->Prepare();
#else
  if (!MusicMaking().valid())
    MusicMaking() = std::async(std::launch::async, [music] { music->Prepare(); });
#endif
  while (!music->prepared()) co_await engine::WaitSeconds{0.05};
  // Only the latest switching counts: music switched off (or on again) meanwhile decides.
  if (asked == music_asked_ && music_on_) engine::AudioDevice::Play(audioatmosphere, music, true);
}

bool AudioController::SfxNext() {
  auto* config = CoreConfigController::Instant();
  return config ? config->configSystem.sfxnext : true;
}

void AudioController::PlayVibro() {
  if (vibro) platform::Services::Device().Vibrate();
}

void AudioController::Onplay(const engine::AudioClipRef& clip) {
  if (!clip) return;
  clip->Prepare();  // an effect is made the first time it plays
  engine::AudioDevice::PlayOverlapping(audioeffect, clip);
}

void AudioController::PlayStart() {
  Onplay(start);
  PlayVibro();
}
void AudioController::PlayWeaponStrike() {
  Onplay(weapon_strike);
}
void AudioController::PlayShootHit() {
  Onplay(shoot_hit);
  PlayVibro();
}
void AudioController::PlayShootDestroy() {
  Onplay(shoot_destroy);
  PlayVibro();
}
void AudioController::PlayBeginTimer() {
  Onplay(clock);
  PlayVibro();
}
void AudioController::PlayWeaponReload() {
  if (SfxNext()) Onplay(weapon_reload);
  PlayVibro();
}
void AudioController::PlayNextTurn() {
  if (SfxNext()) Onplay(nextturn);
  PlayVibro();
}
void AudioController::PlayEndGame() {
  Onplay(endgame);
  PlayVibro();
}
void AudioController::PlayCollect() {
  Onplay(collect);
  PlayVibro();
}
void AudioController::PlayButton() {
  Onplay(button);
}
void AudioController::PlayMessage() {
  Onplay(message);
}

}  // namespace nf
