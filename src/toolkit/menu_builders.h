// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the menu screens are built from: a screen over its parent with the theme's
// background, a centred column of the portrait reference width, labels, buttons, dropdown rows
// and toggles in the game's art. Every control is at least 96 reference units tall so a finger
// can hit it; long texts shrink to fit instead of running out of their box.
#pragma once

#include <string>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/dropdown.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "text/localization.h"

namespace nf::menus {

// The width of the portrait reference and of every screen's column of controls.
inline constexpr float kColumnWidth = 900.0f;
inline constexpr float kButtonHeight = 150.0f;
inline constexpr float kRowHeight = 130.0f;

// The colours of the daylight look the screens are drawn in.
engine::Color TextColor();
engine::Color ButtonColor(int index);

// Marks a label of the menus for the theme applicator: which of the theme's text colours it takes.
// Plain labels stand on the screen's background or panels, button labels on a themed button, foot
// labels over the bottom edge of the background picture (the version line).
class ThemedText : public engine::Component {
 public:
  enum class Role { Plain, OnButton, Foot };
  Role role = Role::Plain;
};

// A fixed label: a text pair shown in the current language, shown again by Refresh after the
// language changed.
class FixedText : public engine::Component {
 public:
  TextPair pair;
  void Refresh();
  // Every fixed label below `root`, hidden ones too.
  static void RefreshAll(engine::Node& root);

 protected:
  void Awake() override { Refresh(); }
};

// A screen named `name` stretched over `parent`, with the background picture.
engine::Node& MakeScreen(engine::Node& parent, const std::string& name);

// A column of kColumnWidth hanging from the top centre of `parent`, `top` units below its top,
// `height` tall.
engine::Node& MakeColumn(engine::Node& parent, const std::string& name, float top, float height);

// A label stretched over `parent` (or over a new child `name` of the given size when name is not
// empty), centred, shrinking from `size` to fit.
engine::Text& MakeLabel(engine::Node& parent, const std::string& name, const std::string& text,
                        int size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// The same with a fixed text pair.
engine::Text& MakeFixedLabel(engine::Node& parent, const std::string& name, const TextPair& text,
                             int size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);

// A button with the theme's button picture and a label child "Text", anchored to the top centre
// of its parent with its top edge at `y` (negative, downwards).
engine::Button& MakeButton(engine::Node& parent, const std::string& name, const TextPair& text,
                           float y, float width = kColumnWidth, float height = kButtonHeight,
                           int colorIndex = 0);

// A row of kColumnWidth: a caption on the left, a dropdown on the right, whose own node is
// `name`/dropdown. Answers the dropdown; the row node is its parent.
engine::Dropdown& MakeDropdownRow(engine::Node& parent, const std::string& name,
                                  const TextPair& caption, float y);

// A row with a caption and a switch `name`/toggle.
engine::Toggle& MakeToggleRow(engine::Node& parent, const std::string& name,
                              const TextPair& caption, float y);

// A switch button: the button picture with a check mark on its left and a label, on while
// pressed in. The node is `name` itself.
engine::Toggle& MakeToggleButton(engine::Node& parent, const std::string& name,
                                 const TextPair& text, float y, float width);

// A mark over a button's top right corner asking for attention there (no valid fleet stored, the
// fleet not remembered): an amber disc in its own colours, so it shows on every button colour.
engine::Node& MakeAttentionMark(engine::Node& button, const std::string& name, float size);

// The node's top edge at `y` below its parent's top (the anchored position of a top-anchored,
// top-pivoted node).
void PlaceTop(engine::Node& node, float y);

}  // namespace nf::menus
