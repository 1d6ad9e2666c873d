// SPDX-License-Identifier: GPL-3.0-or-later
// prefsettext: a text box on a background, the body of every stacked and one-off popup. The field
// grid reuses it for its row and column labels.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/text.h"

namespace nf {

class prefsettext : public engine::Component {
 public:
  engine::Handle<engine::Text> text;
  engine::Handle<engine::Image> bgimage;
  bool isdestroy = false;  // told to leave; never hurried or faded a second time

  void SetText(const std::string& value) {
    if (text) text->SetText(value);
  }
  void setBGColor(engine::Color color) {
    if (bgimage) bgimage->SetColor(color);
  }
};

// prefTextMessage: the speech bubble's body: text, background and the pointer towards the icon.
class prefTextMessage : public engine::Component {
 public:
  engine::Handle<engine::Text> text;
  engine::Handle<engine::Image> bgimage;
  engine::Handle<engine::Image> point;

  void SetText(const std::string& value) {
    if (text) text->SetText(value);
  }
  // The background and the pointer take the same colour.
  void setBGColor(engine::Color color) {
    if (bgimage) bgimage->SetColor(color);
    if (point) point->SetColor(color);
  }
};

}  // namespace nf
