// SPDX-License-Identifier: GPL-3.0-or-later
// LongName: a name label that widens on a tap to show a long name in full. At most one name is
// expanded at a time; an expanded name keeps its frame on screen and collapses when its label
// leaves the screen.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/pointer.h"
#include "engine/text.h"

namespace nf {

class LongName : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerClickHandler {
 public:
  engine::Handle<engine::Text> label;
  engine::Handle<engine::Node> framelong;  // the frame that widens
  engine::Handle<engine::Image> LabelBG;   // behind the label
  engine::Handle<engine::Image> ImageBG;   // the frame's background
  bool isShowShortLabelBG = true;
  // Whether the frame's own background shows while the name is short (a name on a badge stands
  // on the badge alone, and gets the frame only when it widens).
  bool showFrameBGShort = true;
  bool islong = false;
  float padding = 10;
  std::string tagobject = "LONGNAME";

  void SetLabel(const std::string& text);
  void SetBGColor(engine::Color color);
  // Toggles: collapses an expanded name; otherwise collapses every other name and expands this
  // one if its text does not fit.
  void ToLongName();
  void ToShortName();
  // Collapses every name label of the scene.
  void ToShortNameAnyBody();

  // The press is the name's own, so whatever lies under the name (a sea) does not take it.
  void OnPointerDown(engine::PointerEventData& e) override { e.Use(); }
  void OnPointerClick(engine::PointerEventData& e) override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override { ToShortName(); }
};

// A name label `size` units large: background, frame and a one-line label.
LongName& MakeLongName(engine::Node& parent, const std::string& name, engine::Vec2 size);

}  // namespace nf
