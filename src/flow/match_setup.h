// SPDX-License-Identifier: GPL-3.0-or-later
// The match operations of the main menu: building a new match from the current settings, starting
// it, resetting the per-match state, playing again with the same settings, and resuming a saved
// match. The main menu screen forwards its controls here.
#pragma once

namespace nf {

class CoreConfigController;
class CoreController;
class GameController;
class MenuRoutes;

class MatchSetup {
 public:
  MatchSetup();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  // The match screen (its turn timer); set by the scene assembly.
  GameController* gameController = nullptr;
  // The menus (the touch calibration screen of the first setup ever).
  MenuRoutes* menuController = nullptr;

  // Builds a new match from the current GameSettings: history, seats, seas, random fleets and
  // strike stock, names and types by game type, long-term figures from the best-players table.
  void PrepareGame();
  // Starts the prepared match: a new robot, a random first player, two bonus coins per seat,
  // then ServerSendBegin (the first save and the turn loop on one device).
  void ActionStartSettingGame();
  // A new FlagsLocal and GameTurn, and the turn timer usable again.
  void DropCountsGame();
  // DropCountsGame, PrepareGame, ActionStartSettingGame: the same settings again, at once.
  void ActionPlayAgain();
  // Loads the saved match of `gametype` and restarts it at the turn in progress (or its starting
  // countdown). False, with nothing changed, when no resumable match of that type is stored.
  bool ResumeSavedGame(int gametype);
  // A running online match is taken up again at seat `seat`: the per-match state starts afresh,
  // so the next table the server sends is taken whole and opens the battle screen.
  void RejoinOnlineMatch(int seat);

 private:
  void TakeTopScores();
};

}  // namespace nf
