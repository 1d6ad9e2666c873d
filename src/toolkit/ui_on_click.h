// SPDX-License-Identifier: GPL-3.0-or-later
// UIOnClick: any object carrying it plays the button sound when pressed.
#pragma once

#include "engine/component.h"
#include "engine/pointer.h"

namespace nf {

class UIOnClick : public engine::Component, public engine::IPointerDownHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override;
};

}  // namespace nf
