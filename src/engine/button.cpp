// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/button.h"

namespace engine {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // Kept last: a listener may destroy this button, so nothing follows the call.
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
  Press();
}

}  // namespace engine
