// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dropdown.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"

namespace engine {

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  // Keeps the choice when it still fits: value 5 with 3 options becomes 2. The inner max makes an
  // empty list clamp to 0. Listeners are not told.
  value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& t : texts) options_.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::SetValue(int v) {
  v = std::clamp(v, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  // Compared after clamping, so asking for 9 when the last of 3 options is already chosen notifies
  // nobody.
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = std::clamp(v, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  RefreshShownValue();
}

void Dropdown::SetCaptionText(Handle<Text> t) {
  caption_ = t;
  RefreshShownValue();
}
void Dropdown::SetCaptionImage(Handle<Image> i) {
  caption_image_ = i;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // Null when there are no options, which blanks the caption and switches the image off.
  const OptionData* o =
      value_ >= 0 && value_ < static_cast<int>(options_.size()) ? &options_[value_] : nullptr;
  if (Text* t = caption_.get()) t->SetText(o ? o->text : "");
  if (Image* i = caption_image_.get()) {
    i->SetSprite(o ? o->image : nullptr);
    i->SetEnabled(o && o->image);
  }
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  if (IsExpanded() || options_.empty()) return;
  Node& top = *node().root();
  const RectTransform& top_rt = top.rectTransform();
  Rect top_rect = top_rt.rect();

  // A transparent blocker over the whole canvas closes the list on a tap outside it.
  Node& blocker = top.AddChild("Blocker");
  blocker.rectTransform().Stretch();
  auto& block_image = blocker.AddComponent<Image>();
  block_image.SetColor(Color::Clear());
  auto& block_button = blocker.AddComponent<Button>();
  // The click listeners hold a handle rather than this, since the dropdown may be gone when they
  // run.
  Handle<Dropdown> self(this);
  block_button.onClick.AddListener([self] {
    if (self) self->Hide();
  });
  blocker_ = &blocker;

  // The list hangs under the dropdown, or above it when there is no room below.
  Vec2 corners[4];
  rectTransform().GetWorldCorners(corners);
  Vec2 low_left = top_rt.InverseTransformPoint(corners[0]);
  Vec2 up_right = top_rt.InverseTransformPoint(corners[2]);
  float width = up_right.x - low_left.x;
  int shown = std::min<int>(static_cast<int>(options_.size()), 7);
  float height = item_height_ * static_cast<float>(shown);
  float below = low_left.y - top_rect.y;
  // With 300 units below and a list 700 high, the list's bottom edge sits on the dropdown's top
  // edge; near the canvas top it is lowered to fit, covering the dropdown.
  float y_top =
      below >= height ? low_left.y : std::min(top_rect.y + top_rect.height, up_right.y + height);

  // Created after the blocker, so it lies on top and its items get taps before the blocker does.
  Node& list = top.AddChild("Dropdown List");
  auto& lrt = list.rectTransform();
  // With the pivot at the top left, the local position set below is the list's upper left corner.
  lrt.SetPivot({0, 1});
  lrt.SetSizeDelta({width, height});
  lrt.SetLocalPosition({low_left.x, y_top, 0});
  list.AddComponent<Image>().SetColor(Color::Bytes(250, 250, 250));
  list_ = &list;

  Node& viewport = list.AddChild("Viewport");
  viewport.rectTransform().Stretch();
  viewport.AddComponent<RectMask>();
  Node& content = viewport.AddChild("Content");
  auto& crt = content.rectTransform();
  crt.SetAnchors({0, 1}, {1, 1});
  crt.SetPivot({0.5f, 1});
  // Tall enough for all options while the viewport shows at most seven: 10 options of 100 give
  // 1000 behind a 700 window.
  crt.SetSizeDelta({0, item_height_ * static_cast<float>(options_.size())});
  crt.SetAnchoredPosition({0, 0});
  auto& scroll = list.AddComponent<ScrollRect>();
  scroll.SetViewport(&viewport);
  scroll.SetContent(&content);
  scroll.SetMovementType(ScrollRect::MovementType::Clamped);

  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    Node& item = content.AddChild("Item " + std::to_string(i));
    auto& irt = item.rectTransform();
    irt.SetAnchors({0, 1}, {1, 1});
    irt.SetPivot({0.5f, 1});
    irt.SetSizeDelta({0, item_height_});
    irt.SetAnchoredPosition({0, -item_height_ * static_cast<float>(i)});
    auto& bg = item.AddComponent<Image>();
    bg.SetColor(i == value_ ? Color::Bytes(215, 230, 250) : Color::White());
    auto& button = item.AddComponent<Button>();
    button.onClick.AddListener([self, i] {
      if (self) self->Choose(i);
    });
    Node& label = item.AddChild("Label");
    label.rectTransform().Stretch({20, 0}, {-20, 0});
    auto& text = label.AddComponent<Text>();
    text.SetText(options_[i].text);
    text.SetFontSize(static_cast<int>(item_height_ * 0.45f));
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetRaycastTarget(false);
    // Runs after the default look is set, so it can override it.
    if (styleItem) styleItem(item, options_[i], i == value_);
  }
  // Start the list at the chosen item when it is long.
  if (options_.size() > static_cast<std::size_t>(shown)) {
    float span = static_cast<float>(options_.size() - shown);
    // Position 1 is the top. With 10 options and 7 shown the span is 3, so value 1 gives 0.67 and
    // values from 3 up give 0, the bottom.
    scroll.SetVerticalNormalizedPosition(1 - std::clamp(value_ / span, 0.f, 1.f));
  }
}

void Dropdown::Hide() {
  if (Node* l = list_.get()) l->Destroy();
  if (Node* b = blocker_.get()) b->Destroy();
  // Dropping the handles makes IsExpanded false at once, without waiting for the nodes to be
  // removed.
  list_.reset();
  blocker_.reset();
}

void Dropdown::Choose(int index) {
  // Closed first, so onValueChanged listeners find the list collapsed; choosing the current option
  // just closes it.
  Hide();
  SetValue(index);
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list and blocker hang under the root node, so switching off the dropdown's own node would
  // not take them away.
  Hide();
}

}  // namespace engine
