// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ui_on_click.h"

#include "toolkit/audio_controller.h"

namespace nf {

// Hands each press to the shared AudioController, whatever the event data.
void UIOnClick::OnPointerDown(engine::PointerEventData&) {
  // Without an instance the press is silent.
  if (auto* audio = AudioController::Instance()) audio->PlayButton();
}

}  // namespace nf
