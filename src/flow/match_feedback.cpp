#include "flow/match_feedback.h"

#include "core/core_config_controller.h"
#include "platform/services.h"
#include "toolkit/audio_controller.h"
#include "toolkit/popup_message.h"

namespace nf::feedback {
namespace {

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
  if (CoreConfigController::CoreBuild().configSystem.vibro) platform::Services::Device().Vibrate();
}

void Popup(const std::string& text) {
  if (auto* popup = PopupMessage::Instance()) popup->SetTextFast(text);
}

void HideAsk() {}
void HideAskHelp() {}
void AskYesCancel(const std::string&, const std::string&, const std::string&,
                  std::function<void()>) {}
void AskOk(const std::string&) {}

}  // namespace nf::feedback
