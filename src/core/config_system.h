// SPDX-License-Identifier: GPL-3.0-or-later
// The device configuration, stored under "configsystem".
#pragma once

#include <string>
#include <vector>

#include "core/game_settings.h"
#include "core/ref.h"

namespace nf {

// Three floats written as an object with keys x, y, z.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  NF_FIELDS(Vector3, x, y, z);
};

struct ConfigSystem {
  bool tutorialpassed = false;
  bool startselectlang = true;  // take the language from the device at the next start
  bool drawlinecurve = false;   // carried
  bool bgfield = true;          // carried
  bool sfx = false;
  bool music = false;
  bool vibro = false;
  bool savebattery = false;
  bool sleepmode = false;                // carried
  std::vector<std::string> playernames;  // kept at nine entries by CheckListNames
  int systemlanguage = 0;                // 0 Russian, 1 English
  int indexfieldselectonline = 0;
  // The account's registration token and password. In memory only: the stored record always
  // carries them empty and their values live in the protected credential storage.
  std::string regtoken;
  std::string login;
  std::string password;
  bool focusfield = false;
  bool robotspeak = true;
  float speedrobot = -1.0f;  // |speedrobot| is the robot's delay in seconds before a shot
  bool robotistopscore = true;
  bool showpensil = true;
  int shipstheme = 1;
  bool showprevshoot = false;
  bool animatebg = true;
  bool showshootarrow = true;
  bool sfxnext = true;
  bool decoration = true;
  Vector3 offsetfinger;
  // One record per game type, created on first use. The match's gameSettings is the record kept
  // here, so a change made during setup persists with the next save of the configuration.
  std::vector<Ref<GameSettings>> settingslist;

  NF_FIELDS(ConfigSystem, tutorialpassed, startselectlang, drawlinecurve, bgfield, sfx, music,
            vibro, savebattery, sleepmode, playernames, systemlanguage, indexfieldselectonline,
            regtoken, login, password, focusfield, robotspeak, speedrobot, robotistopscore,
            showpensil, shipstheme, showprevshoot, animatebg, showshootarrow, sfxnext, decoration,
            offsetfinger, settingslist);
};

}  // namespace nf
