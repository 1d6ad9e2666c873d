#include "toolkit/audio_controller.h"

#include <utility>

#include "core/core_config_controller.h"
#include "platform/services.h"
#include "toolkit/sound_synth.h"

namespace nf {

namespace {
engine::AudioClipRef ToClip(PcmClip pcm) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = std::move(pcm.name);
  clip->samples = std::move(pcm.samples);
  clip->sampleRate = pcm.samplerate;
  clip->channels = pcm.channels;
  return clip;
}
}  // namespace

const std::map<std::string, engine::AudioClipRef>& AudioController::Clips() {
  static const auto clips = [] {
    std::map<std::string, engine::AudioClipRef> m;
    for (const auto& name : SoundSynth::ClipNames()) m[name] = ToClip(SoundSynth::Clip(name));
    return m;
  }();
  return clips;
}

engine::AudioClipRef AudioController::Music() {
  static const auto music = ToClip(SoundSynth::Music());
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
  if (on && !AtmosphereSound.empty() && AtmosphereSound[0])
    engine::AudioDevice::Play(audioatmosphere, AtmosphereSound[0], true);
  else
    engine::AudioDevice::Stop(audioatmosphere);
}

bool AudioController::SfxNext() {
  auto* config = CoreConfigController::Instant();
  return config ? config->configSystem.sfxnext : true;
}

void AudioController::PlayVibro() {
  if (vibro) platform::Services::Device().Vibrate();
}

void AudioController::Onplay(const engine::AudioClipRef& clip) {
  if (clip) engine::AudioDevice::PlayOverlapping(audioeffect, clip);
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
