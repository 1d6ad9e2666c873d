// SPDX-License-Identifier: GPL-3.0-or-later
// AudioController: every sound of the game and the short vibrations that go with some of them.
// Callers name an event (a ship was hit, coins were collected), not a clip. Three channels of the
// audio device: effects, music and turn effects. The clips are made in code when first needed.
#pragma once

#include <map>
#include <string>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace nf {

class AudioController : public engine::Component {
 public:
  // The channels of the audio device, in the order the controller takes them.
  static constexpr int audioeffect = 0;
  static constexpr int audioatmosphere = 1;
  static constexpr int audioeffectturn = 2;

  std::vector<engine::AudioClipRef> AtmosphereSound;  // clip 0 is the music that plays
  engine::AudioClipRef start, weapon_strike, wrong, shoot_hit, shoot_destroy, endgame, collect,
      timerdown, button, nextturn, message, clock, weapon_reload;
  bool vibro = false;

  static AudioController* Instance() { return instance_.get(); }

  // Effects and turn effects at volume 1 or 0: sounds keep playing, silently when off.
  void SetSFX(bool on);
  bool sfx() const { return sfx_; }
  // On: music clip 0 from its beginning, looping. Off: the music stops.
  void SetMusic(bool on);
  void PlayVibro();
  // ConfigSystem.sfxnext: whether the two turn-change sounds play at all.
  static bool SfxNext();

  void PlayStart();
  void PlayWeaponStrike();
  void PlayShootHit();
  void PlayShootDestroy();
  void PlayBeginTimer();
  void PlayWeaponReload();
  void PlayNextTurn();
  void PlayEndGame();
  void PlayCollect();
  void PlayButton();
  void PlayMessage();
  // Any clip once on the effects channel; nothing for an empty clip.
  void Onplay(const engine::AudioClipRef& clip);

  // The shipped clips, shared for the whole run; each is synthesised the first time it plays.
  static const std::map<std::string, engine::AudioClipRef>& Clips();
  static engine::AudioClipRef Music();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine PlayMusicWhenMade(engine::AudioClipRef music, int asked);
  bool music_on_ = false;
  int music_asked_ = 0;  // SetMusic calls so far
  static inline engine::Handle<AudioController> instance_;
  bool sfx_ = true;
};

}  // namespace nf
