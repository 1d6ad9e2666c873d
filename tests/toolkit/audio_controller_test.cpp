// SPDX-License-Identifier: GPL-3.0-or-later
// The sound controller over a silent audio device: which clip each event plays on which channel,
// the switches, and the vibrations that go with the events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/core_config_controller.h"
#include "engine/audio.h"
#include "toolkit/audio_controller.h"
#include "toolkit/sound_synth.h"
#include "toolkit/toolkit_fixture.h"

namespace nf {
namespace {

// Calls the AudioController's play methods and switches, then asks the audio device what it was
// told to do. The last clip and the volume are kept per channel, so a clip can be checked by name
// even when nothing is heard. Vibrations are a running total on the fixture's device, which is why
// tests compare against a count taken beforehand. Effects are switched on before each test so that
// it starts from a known state.
class Sound : public testing::ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    audio = &canvas().AddChild("AudioController").AddComponent<AudioController>();
    audio->SetSFX(true);
  }
  // Tells which clip the channel was given last, not whether it is audible or still playing.
  static engine::AudioClipRef Last(int channel) { return engine::AudioDevice::LastClip(channel); }
  AudioController* audio = nullptr;
};

TEST_F(Sound, EveryEventHasItsOwnSynthesisedClip) {
  EXPECT_EQ(AudioController::Instance(), audio);
  // Pairs each play method with its clip name and whether it vibrates; the strike, the button and
  // the message do not.
  const struct {
    void (AudioController::*play)();
    const char* clip;
    bool vibrates;
  } cases[] = {
      {&AudioController::PlayStart, "start", true},
      {&AudioController::PlayWeaponStrike, "weapon_strike", false},
      {&AudioController::PlayShootHit, "shoot_hit", true},
      {&AudioController::PlayShootDestroy, "shoot_destroy", true},
      {&AudioController::PlayBeginTimer, "clock", true},
      {&AudioController::PlayWeaponReload, "weapon_reload", true},
      {&AudioController::PlayNextTurn, "nextturn", true},
      {&AudioController::PlayEndGame, "endgame", true},
      {&AudioController::PlayCollect, "collect", true},
      {&AudioController::PlayButton, "button", false},
      {&AudioController::PlayMessage, "message", false},
  };
  // With vibration off every difference below would be 0 and the vibrating rows would fail.
  audio->vibro = true;
  for (const auto& c : cases) {
    const int before = Device().vibrations;
    (audio->*c.play)();
    ASSERT_TRUE(Last(AudioController::audioeffect)) << c.clip;
    EXPECT_EQ(Last(AudioController::audioeffect)->name, c.clip);
    EXPECT_FALSE(Last(AudioController::audioeffect)->samples.empty()) << c.clip;
    EXPECT_EQ(Device().vibrations - before, c.vibrates ? 1 : 0) << c.clip;
  }
  audio->Onplay(audio->timerdown);
  EXPECT_EQ(Last(AudioController::audioeffect)->name, "timerdown");
  audio->Onplay(nullptr);  // nothing, no failure
  EXPECT_EQ(Last(AudioController::audioeffect)->name, "timerdown");
}

TEST_F(Sound, EffectsSwitchSilencesEffectsButNotTheMusic) {
  audio->SetMusic(true);
  audio->SetSFX(false);
  // Both effect channels go to volume 0 while the atmosphere channel keeps 1, so muting works by
  // channel and does not stop playback.
  EXPECT_FLOAT_EQ(engine::AudioDevice::Volume(AudioController::audioeffect), 0);
  EXPECT_FLOAT_EQ(engine::AudioDevice::Volume(AudioController::audioeffectturn), 0);
  EXPECT_FLOAT_EQ(engine::AudioDevice::Volume(AudioController::audioatmosphere), 1);
  audio->PlayShootHit();  // still played, silently
  EXPECT_EQ(Last(AudioController::audioeffect)->name, "shoot_hit");
  audio->SetSFX(true);
  EXPECT_FLOAT_EQ(engine::AudioDevice::Volume(AudioController::audioeffect), 1);
  // Music is the first atmosphere clip, a loop of the synthesiser.
  ASSERT_TRUE(Last(AudioController::audioatmosphere));
  EXPECT_EQ(Last(AudioController::audioatmosphere), audio->AtmosphereSound.at(0));
  EXPECT_EQ(Last(AudioController::audioatmosphere)->name, "music");
}

TEST_F(Sound, WithoutTurnSoundsATurnOnlyVibrates) {
  CoreConfigController::CoreBuild().configSystem.sfxnext = false;
  audio->vibro = true;
  // Leaves "button" as the last clip; any turn sound played after it would replace that name.
  audio->PlayButton();
  const int before = Device().vibrations;
  audio->PlayNextTurn();
  audio->PlayWeaponReload();
  EXPECT_EQ(Last(AudioController::audioeffect)->name, "button") << "no turn sound played";
  // One vibration for the turn and one for the reload, although neither played its clip.
  EXPECT_EQ(Device().vibrations - before, 2);
  audio->vibro = false;
  audio->PlayShootDestroy();
  EXPECT_EQ(Device().vibrations - before, 2) << "vibration switched off";
}

// Clips are synthesised when first needed: an effect when it first plays, the music beside the
// game once it is wanted on a sounding device, playing as soon as it is made.
TEST_F(Sound, ClipsAreMadeWhenFirstNeeded) {
  const auto& clips = AudioController::Clips();
  // An effect is made within the call itself: its samples are there as soon as Onplay returns,
  // with no step between.
  audio->Onplay(clips.at("weapon_reload"));
  EXPECT_TRUE(clips.at("weapon_reload")->prepared());
  EXPECT_FALSE(clips.at("weapon_reload")->samples.empty());
  EXPECT_EQ(engine::AudioClipRef(audio->clock), clips.at("clock"));

  if (!engine::AudioDevice::Open()) GTEST_SKIP() << "no audio device, not even the dummy one";
  const engine::AudioClipRef music = audio->AtmosphereSound.at(0);
  // The clip table is shared, so an earlier test in the same process may have had the music made
  // already. The "not playing yet" check holds only if it was not.
  const bool made_before = music->prepared();
  audio->SetMusic(true);
  if (!made_before) {
    EXPECT_FALSE(engine::AudioDevice::IsPlaying(AudioController::audioatmosphere)) << "not made";
  }
  // The limit is in real time, so music that is never finished fails the checks below instead of
  // hanging the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!engine::AudioDevice::IsPlaying(AudioController::audioatmosphere) &&
         std::chrono::steady_clock::now() < until) {
    // The step lets the controller notice a finished clip and start it; the short sleep gives the
    // work beside the game real time to get done.
    Step(0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(music->prepared());
  EXPECT_EQ(Last(AudioController::audioatmosphere), music);
  EXPECT_TRUE(engine::AudioDevice::IsPlaying(AudioController::audioatmosphere));
  audio->SetMusic(false);
  // Checked without a step, so switching the music off has to stop it at once.
  EXPECT_FALSE(engine::AudioDevice::IsPlaying(AudioController::audioatmosphere));
  engine::AudioDevice::Close();
}

}  // namespace
}  // namespace nf
