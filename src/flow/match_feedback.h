// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds, popups, vibration and dialog questions of the match flow, each behind one small
// call so the flow reads as its rules and the toolkit stays in one place. Every call does
// nothing when its toolkit part is not on the scene (tests without sound, a headless run).
#pragma once

#include <functional>
#include <string>

namespace nf {
struct GameState;
}

namespace nf::feedback {

void PlayStart();
void PlayBeginTimer();
void PlayWeaponReload();
void PlayTimerDown();
void PlayWrong();
void PlayEndGame();
void PlayNextTurn();
// One short vibration when the device setting vibro is on.
void Vibrate();

// A quick popup in the middle of the screen.
void Popup(const std::string& text);

// Hides the ask dialog, whatever it shows.
void HideAsk();
// Hides the ask dialog only when it shows a help question.
void HideAskHelp();
// A question with a cancel button and one answer; `onYes` runs on the answer only.
void AskYesCancel(const std::string& question, const std::string& yes, const std::string& cancel,
                  std::function<void()> onYes);
// A message with the single button "OK"; closing it does nothing else.
void AskOk(const std::string& text);
// The waiting view of an online match: "Waiting for players..." with the seats that joined, a
// cancel button running `onCancel`, no answers, and a background that does not cancel.
void ShowWaitingForPlayers(std::function<void()> onCancel);
// Refreshes the seats of the waiting view, when it shows.
void RefreshWaitingPlayers(const GameState& state);

}  // namespace nf::feedback
