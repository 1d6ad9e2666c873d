// SPDX-License-Identifier: GPL-3.0-or-later
// GUIButton: a button with its labels, icon and an optional highlight indicator that other code
// shows to draw the eye to it.
#pragma once

#include "engine/button.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class GUIButton : public engine::Component {
 public:
  engine::Handle<engine::Node> indicator;
  engine::Handle<engine::Button> button;
  engine::Handle<engine::Text> label;
  engine::Handle<engine::Text> secondlabel;
  engine::Handle<engine::Image> icon;

  void ShowIndicator(bool on) {
    if (indicator) indicator->SetActive(on);
  }

 protected:
  void Start() override;
};

// A themed button `size` units large with a label, a second label, an icon and an indicator.
GUIButton& MakeGUIButton(engine::Node& parent, const std::string& name, engine::Vec2 size,
                         const std::string& text, const std::string& iconPicture = {});

}  // namespace nf
