// SPDX-License-Identifier: GPL-3.0-or-later
// ContentStartPosition: a scroll content that starts at its beginning each time it is shown.
// AutoResizeContentForText: a box that grows to the height of its text a second after it is
// shown, once the text has been laid out.
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class ContentStartPosition : public engine::Component {
 protected:
  void OnEnable() override { rectTransform().SetAnchoredPosition({0, 0}); }
};

class AutoResizeContentForText : public engine::Component {
 public:
  engine::Handle<engine::Text> TextComponent;

 protected:
  void OnEnable() override;

 private:
  engine::Routine Resize();
};

}  // namespace nf
