// SPDX-License-Identifier: GPL-3.0-or-later
// SelectedScroll: a horizontal strip of pictures in a scroll view, one toggle per picture; the
// chosen picture is centred in the view (as far as the strip allows). ScrollItem is one picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/scroll_rect.h"
#include "engine/sprite.h"
#include "engine/toggle.h"

namespace nf {

class ScrollItem : public engine::Component {
 public:
  int index = 0;
  engine::Handle<engine::Image> image;
  engine::Handle<engine::Toggle> toggle;
};

class SelectedScroll : public engine::Component {
 public:
  struct OptionData {
    std::string text;
    engine::SpriteRef image;
  };
  using Template = std::function<engine::Node&(engine::Node& parent)>;

  Template ScrollItemTemplate;  // an item: a node with a ScrollItem (MakeScrollItem by default)
  engine::Handle<engine::ScrollRect> Scroll;
  // The horizontal layout of the strip.
  float paddingLeft = 20, paddingRight = 20, spacing = 20;
  engine::Vec2 outside_to;  // where the strip is heading
  std::vector<engine::Handle<ScrollItem>> ScrollItemsList;
  std::vector<OptionData> options;
  int selectvalue = 0;
  engine::Listeners<int> onSelected;

  void ClearOptions();
  void AddOptions(const std::vector<OptionData>& more);
  void SelecterOnWithoutNotify(int index);
  void RunAnimeContent(engine::Vec2 to);
  void OnSelectItem(ScrollItem& item);

 protected:
  void OnDisable() override;

 private:
  void RefreshShownValue();
  engine::Node* Content() const;
  engine::Node* Viewport() const;
  engine::Routine Slide();
  engine::RoutineId slide_;
};

// One item: a framed picture that is a toggle; the frame lights up when it is on.
engine::Node& MakeScrollItem(engine::Node& parent);
// A selector `size` units large with its scroll view, viewport and content.
SelectedScroll& MakeSelectedScroll(engine::Node& parent, const std::string& name,
                                   engine::Vec2 size);

}  // namespace nf
