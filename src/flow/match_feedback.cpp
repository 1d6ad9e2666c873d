// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/match_feedback.h"

#include <utility>

#include "core/core_config_controller.h"
#include "engine/node.h"
#include "platform/services.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/audio_controller.h"
#include "toolkit/popup_message.h"

namespace nf::feedback {
namespace {

// Runs `f` on the audio controller only if there is one, so the Play calls below need no null
// check of their own.
template <class F>
void WithAudio(F&& f) {
  if (auto* audio = AudioController::Instance()) f(*audio);
}

}  // namespace

void PlayStart() {
  WithAudio([](AudioController& a) { a.PlayStart(); });
}
void PlayBeginTimer() {
  WithAudio([](AudioController& a) { a.PlayBeginTimer(); });
}
void PlayWeaponReload() {
  WithAudio([](AudioController& a) { a.PlayWeaponReload(); });
}
void PlayTimerDown() {
  WithAudio([](AudioController& a) { a.Onplay(a.timerdown); });
}
void PlayWrong() {
  WithAudio([](AudioController& a) { a.Onplay(a.wrong); });
}
void PlayEndGame() {
  WithAudio([](AudioController& a) { a.PlayEndGame(); });
}
void PlayNextTurn() {
  WithAudio([](AudioController& a) { a.PlayNextTurn(); });
}
void Vibrate() {
  // The setting is read at every call, and with vibro off the device service is not asked at all.
  if (CoreConfigController::CoreBuild().configSystem.vibro) platform::Services::Device().Vibrate();
}

void Popup(const std::string& text) {
  if (auto* popup = PopupMessage::Instance()) popup->SetTextFast(text);
}

void HideAsk() {
  if (auto* ask = AskPanel::Instance()) ask->Hide();
}

void HideAskHelp() {
  // The turn timer calls this at 3 seconds left and HideAsk at 0, so other questions can stay open
  // until the turn freezes.
  if (auto* ask = AskPanel::Instance()) ask->Hide(AskPanel::AskPhase::Help);
}

void AskYesCancel(const std::string& question, const std::string& yes, const std::string& cancel,
                  std::function<void()> onYes) {
  auto* ask = AskPanel::Instance();
  if (!ask) return;
  ask->SetAskPanel(
      [onYes = std::move(onYes)](int answer) {
        // `{yes}` is the only answer offered, so its index is 0; any other index, or an empty
        // `onYes`, does nothing.
        if (answer == 0 && onYes) onYes();
      },
      {}, question, cancel, {yes});
}

void AskOk(const std::string& text) {
  // "OK" takes the cancel button's place: the answer list and both callbacks are empty.
  if (auto* ask = AskPanel::Instance()) ask->SetAskPanel({}, {}, text, "OK", {});
}

void ShowWaitingForPlayers(std::function<void()> onCancel) {
  auto* ask = AskPanel::Instance();
  if (!ask) return;
  ask->SetAskPanel({}, std::move(onCancel), LocalizationText::index21(), LocalizationText::index1(),
                   {}, AskPanel::AskPhase::None, false);
  ask->ShowWithPlayers();
}

void RefreshWaitingPlayers(const GameState& state) {
  auto* ask = AskPanel::Instance();
  // The match flow calls this for online tables during play too, so a missing or hidden dialog is
  // normal here.
  if (!ask || !ask->Shown() || !ask->gameGUITable) return;
  // The dialog may be open with another question, its seat table inactive; the seats are then left
  // alone.
  if (!ask->gameGUITable->node().activeSelf()) return;
  ask->gameGUITable->SetPlayers(state);
}

}  // namespace nf::feedback
