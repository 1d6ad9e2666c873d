// SPDX-License-Identifier: GPL-3.0-or-later
// Per-match flags of this device, never stored or sent. A fresh one is made for every match.
#pragma once

namespace nf {

struct FlagsLocal {
  int turnscount = 0;          // the highest gameturnindex already applied from the server
  bool netscoresended = true;  // no rule reads it
  bool guiready = false;       // the battle screen has been built for this match
  bool stopgame = false;       // the match has ended here; later turn updates are ignored
  int anyeventcards = 0;       // no rule reads it
  // The hub holds a match shown read-only (a replay, a watched table): nothing is fired, sent,
  // saved or charged while it is set, whatever input reaches the flow.
  bool viewonly = false;
};

}  // namespace nf
