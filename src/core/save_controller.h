// SPDX-License-Identifier: GPL-3.0-or-later
// The saved matches of this device: one slot per game type keeping the last two states of its
// match, so that a match played on one device can be resumed after the application was closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/ref.h"

namespace nf {

class CoreController;

// One save slot, stored under "savestates_" + game type + "_0".
struct GameStateSaves {
  std::string ver;                              // the application's version text at the last write
  std::vector<std::string> gameStatesSaveList;  // JSON texts of GameState, oldest first
  // The newest state, decoded into the slot GameStateCheck answers. The slot in memory keeps what
  // was stored here; no rule reads it back.
  Ref<GameState> laststate = New<GameState>();
  NF_FIELDS(GameStateSaves, ver, gameStatesSaveList, laststate);
};

class SaveController {
 public:
  using GameStateSaves = nf::GameStateSaves;

  explicit SaveController(CoreController& core) : coreController(core) {}

  // "savestates_Single_0" and so on, for the game type of the current match's settings.
  std::string SlotKey() const;
  static std::string SlotKey(int gametype);

  // Appends the current state to the slot (dropping the oldest beyond `maxload`) and stores the
  // slot at once. False when the store could not be written.
  bool GameStateAddSave(int maxload = 2);
  // The stored slot of the current type when it may be resumed, with its newest state decoded
  // into laststate; otherwise an empty slot. Changes neither gameStateSaves nor the match.
  GameStateSaves GameStateCheck() const;
  // Whether the slot of `gametype` holds a match that would be offered for resuming.
  bool Resumable(int gametype) const;
  // Makes the stored slot current and the hub's gameState its newest state. True when it did;
  // with nothing resumable stored nothing changes.
  bool GameStateLoad();
  // Deletes the stored slot of the current type, stores that at once and empties the list.
  void GameStateErase();

  CoreController& coreController;
  GameStateSaves gameStateSaves;

 private:
  // The slot as JSON text, the same as the JSON form writes it.
  std::string SlotText();

  // A saved state and its text quoted as a JSON string, kept between saves.
  struct QuotedState {
    std::string text;
    std::string quoted;
  };
  std::vector<QuotedState> quotedStates;

  // The game type of the current match's settings.
  int CurrentGameType() const;
  // The stored slot of `gametype`, its newest state decoded into `newest`; nothing when the slot
  // is absent, unreadable, empty, of another version, or its newest state is not a playable
  // match of that type.
  std::optional<GameStateSaves> ReadSlot(int gametype, Ref<GameState>& newest) const;
};

}  // namespace nf
