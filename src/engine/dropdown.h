// SPDX-License-Identifier: GPL-3.0-or-later
// A dropdown: a caption showing the chosen option; a tap opens a list of the options on top of
// the canvas ("Dropdown List", items "Item 0", "Item 1", ... each with a "Label"), a tap on an
// item chooses it, a tap anywhere else closes the list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/selectable.h"
#include "engine/sprite.h"

namespace engine {

class Text;
class Image;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    SpriteRef image;
  };
  Listeners<int> onValueChanged;

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  int value() const { return value_; }
  void SetValue(int v);  // clamped to the options; notifies when it changes
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();
  Handle<Text> captionText() const { return caption_; }
  void SetCaptionText(Handle<Text> t);
  void SetCaptionImage(Handle<Image> i);
  // Height of one item of the open list, in canvas units.
  void SetItemHeight(float h) { item_height_ = h; }
  // How an item is dressed; by default a white bar with a dark centred label.
  std::function<void(Node& item, const OptionData& option, bool selected)> styleItem;

  bool IsExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();

  void OnPointerClick(PointerEventData& e) override;

 protected:
  void OnDisable() override;
  void OnDestroy() override { Hide(); }

 private:
  void Choose(int index);
  std::vector<OptionData> options_;
  int value_ = 0;
  float item_height_ = 100;
  Handle<Text> caption_;
  Handle<Image> caption_image_;
  Handle<Node> list_, blocker_;
};

}  // namespace engine
