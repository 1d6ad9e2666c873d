// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of the settings, shop and score screens beyond the shared menu builders: a vertical
// scroll list, a slider row, square icon buttons, section headings, a dimmed full-screen layer with
// a body in the middle, and the follower that keeps a screen's fixed labels in the current
// language.
#pragma once

#include <functional>
#include <string>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/scroll_rect.h"
#include "engine/slider.h"
#include "engine/text.h"
#include "text/localization.h"

namespace nf::menus {

// A list that scrolls vertically, filling `parent` below `top` and above `bottom` (reference
// units). Its node is `name` (with the ScrollRect), then "viewport", then the answered content,
// "content", which hangs from the top and spans the full width.
engine::Node& MakeScrollList(engine::Node& parent, const std::string& name, float top,
                             float bottom);
// The content's height becomes `height` and the list shows its top.
void FitContent(engine::Node& content, float height);
// The label "emptylabel" at the top of a list's `content`, saying `text` while the list has no
// rows; the screen shows or hides it. Answers its node.
engine::Node& MakeEmptyListLabel(engine::Node& content, const TextPair& text);

// A row of kColumnWidth: a caption on the left, the slider `name`/slider on the right and a value
// label `name`/value under the caption's end.
engine::Slider& MakeSliderRow(engine::Node& parent, const std::string& name,
                              const TextPair& caption, float y);

// A square button with an icon picture ("menu/icon_close") hanging from `anchor` of its parent
// (pivot the same point) at `position`.
engine::Button& MakeIconButton(engine::Node& parent, const std::string& name,
                               const std::string& icon, engine::Vec2 anchor, engine::Vec2 position,
                               float size = 130);

// The title strip across the top of a side screen (a node `name` for its label) and the screen's
// close button `button_closepanel` in the top right corner.
engine::Node& MakeTitleStrip(engine::Node& screen, const std::string& name = "title");
engine::Button& MakeCloseButton(engine::Node& screen);

// A section heading of the column at `y`.
engine::Text& MakeHeading(engine::Node& parent, const std::string& name, const TextPair& text,
                          float y);

// A layer `name` over `parent` that dims what is behind it and swallows its taps, with a body
// ("body", the soft panel picture) of `size` in its middle. Answers the body.
engine::Node& MakeDimmedBody(engine::Node& parent, const std::string& name, engine::Vec2 size);

// Shows `text` on one line of `label`: shrunk to fit down to the label's smallest size, and cut
// with "…" when even that is too wide (a name of any length keeps its row's layout).
void SetOneLine(engine::Text& label, const std::string& text);

// Keeps the fixed labels under its node in the current language and runs `onChange` after the
// language changed.
class LanguageFollower : public engine::Component {
 public:
  std::function<void()> onChange;

 protected:
  void Awake() override;

 private:
  engine::Subscription changed_;
};

}  // namespace nf::menus
