// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/event.h"
#include "engine/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Listeners<> onClick;
  // Presses the button from code, as a tap would (nothing when not interactable).
  void Press();
  void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
