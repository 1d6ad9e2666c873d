// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/selected_scroll.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace nf {

// Builds a row of toggle items from the options and slides it so that the chosen one sits
// mid-view. Changing the options rebuilds the whole row, which needs Scroll to have content. A
// toggled item passes through OnSelectItem, which stores its index and tells the listeners, then
// SelecterOnWithoutNotify, which works out the target, and RunAnimeContent, which starts Slide.
// They share outside_to as the target, and OnDisable jumps to it.
engine::Node* SelectedScroll::Content() const {
  return Scroll ? Scroll->content().get() : nullptr;
}

engine::Node* SelectedScroll::Viewport() const {
  if (!Scroll) return nullptr;
  if (auto v = Scroll->viewport()) return v.get();
  return &Scroll->node();
}

void SelectedScroll::ClearOptions() {
  options.clear();
  RefreshShownValue();
}

void SelectedScroll::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

// Rebuilds everything from options. The items' on state and the strip's position are not set here;
// SelecterOnWithoutNotify does that.
void SelectedScroll::RefreshShownValue() {
  engine::Node* content = Content();
  if (!content) return;
  for (auto& item : ScrollItemsList)
    if (item) {
      // Hidden first, so the old item is out of sight even if its node outlives this call.
      item->node().SetActive(false);
      engine::Destroy(&item->node());
    }
  ScrollItemsList.clear();
  const Template make = ScrollItemTemplate ? ScrollItemTemplate : MakeScrollItem;
  float x = paddingLeft, width = 0;
  for (std::size_t i = 0; i < options.size(); ++i) {
    engine::Node& n = make(*content);
    auto* item = n.GetComponent<ScrollItem>();
    if (!item) {
      engine::Destroy(&n);
      continue;
    }
    n.SetName("Item " + std::to_string(i) +
              (options[i].text.empty() ? "" : ": " + options[i].text));
    auto& rt = n.rectTransform();
    rt.SetAnchors({0, 0.5f}, {0, 0.5f});
    rt.SetPivot({0, 0.5f});
    rt.SetAnchoredPosition({x, 0});
    // Read after the anchors are joined at one point, so the parent's width has no part in it.
    width = rt.size().x;
    x += width + spacing;
    if (item->toggle) {
      item->toggle->SetEnabled(true);
      engine::Handle<ScrollItem> handle(item);
      // The bool is ignored: tapping the lit picture turns its toggle off, and selecting it again
      // turns it back on.
      item->toggle->onValueChanged.AddListener([this, handle](bool) {
        if (handle) OnSelectItem(*handle);
      });
    }
    if (item->image) {
      item->image->SetSprite(options[i].image);
      item->image->SetEnabled(true);
    }
    item->index = static_cast<int>(i);
    ScrollItemsList.emplace_back(item);
  }
  // The total takes the last item's width for all, so a template should make items of equal width.
  // Five default items need 20 * 4 + 20 + 20 + 5 * 200 = 1120.
  const float n = static_cast<float>(ScrollItemsList.size());
  if (n > 0)
    content->rectTransform().SetSizeDelta(
        {spacing * (n - 1) + paddingLeft + paddingRight + n * width,
         content->rectTransform().sizeDelta().y});
  else
    content->rectTransform().SetSizeDelta({0, 0});
}

void SelectedScroll::OnSelectItem(ScrollItem& item) {
  selectvalue = item.index;
  onSelected.Invoke(selectvalue);
  // The item is not touched after the listeners have run, since one of them may rebuild the strip.
  SelecterOnWithoutNotify(selectvalue);
}

void SelectedScroll::SelecterOnWithoutNotify(int index) {
  // Setting the toggles without notice keeps this from calling OnSelectItem again.
  for (auto& item : ScrollItemsList)
    if (item && item->toggle) item->toggle->SetIsOnWithoutNotify(item->index == index);
  engine::Node* content = Content();
  engine::Node* viewport = Viewport();
  if (!content || !viewport || ScrollItemsList.empty()) return;
  if (index < 0 || index >= static_cast<int>(ScrollItemsList.size())) index = 0;
  ScrollItem* item = ScrollItemsList[index].get();
  if (!item) return;
  const auto& irt = item->rectTransform();
  const float viewWidth = viewport->rectTransform().rect().width;
  const float contentWidth = content->rectTransform().rect().width;
  // The content x that puts the item's middle at the view's middle. In a 600 wide view, default
  // item 3 starts at 680, giving 300 - 680 - 100 = -480.
  float to_x = viewWidth / 2 - irt.anchoredPosition().x - irt.rect().width * irt.localScale().x / 2;
  // Keeps both ends of the strip from leaving a gap. With 1120 of content in a 600 view the range
  // is -520 to 0, so item 0 (180) stops at 0 and item 4 (-700) at -520.
  to_x = std::max(std::min(to_x, 0.f), -(contentWidth - viewWidth));
  // A strip that fits its view never moves.
  if (contentWidth > viewWidth)
    RunAnimeContent({to_x, content->rectTransform().anchoredPosition().y});
}

void SelectedScroll::RunAnimeContent(engine::Vec2 to) {
  outside_to = to;
  StopRoutine(slide_);
  // Left-over scroll speed would pull against the slide.
  if (Scroll) Scroll->StopMovement();
  if (isActiveAndEnabled()) {
    slide_ = StartRoutine(Slide());
  } else if (engine::Node* content = Content()) {
    content->rectTransform().SetAnchoredPosition(outside_to);
  }
}

engine::Routine SelectedScroll::Slide() {
  constexpr float kSeconds = 0.2f;
  float elapsed = 0;
  while (elapsed < kSeconds) {
    if (engine::Node* content = Content()) {
      auto& rt = content->rectTransform();
      const engine::Vec2 c = rt.anchoredPosition();
      // Covers a growing share of what remains: nothing at first, half of the remaining distance
      // at 0.1 s.
      rt.SetAnchoredPosition(c + (outside_to - c) * (elapsed / kSeconds));
    }
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  // The loop ends before the share reaches 1, so the last step is made exact here.
  if (engine::Node* content = Content()) content->rectTransform().SetAnchoredPosition(outside_to);
}

void SelectedScroll::OnDisable() {
  if (engine::Node* content = Content()) content->rectTransform().SetAnchoredPosition(outside_to);
}

engine::Node& MakeScrollItem(engine::Node& parent) {
  engine::Node& n = parent.AddChild("Item");
  n.rectTransform().SetSizeDelta({200, 200});
  auto& frame = n.AddComponent<engine::Image>();
  frame.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  frame.SetType(engine::Image::Type::Sliced);
  frame.SetColor(engine::Color::Bytes(255, 255, 255, 90));
  engine::Node& mark = n.AddChild("Checkmark");
  mark.rectTransform().Stretch();
  auto& lit = mark.AddComponent<engine::Image>();
  lit.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  lit.SetType(engine::Image::Type::Sliced);
  lit.SetColor(engine::Color::Bytes(255, 209, 102));
  lit.SetRaycastTarget(false);
  engine::Node& pic = n.AddChild("Image");
  // The inset of 18 leaves a rim where the lit frame shows round the picture.
  pic.rectTransform().Stretch({18, 18}, {-18, -18});
  auto& image = pic.AddComponent<engine::Image>();
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  auto& toggle = n.AddComponent<engine::Toggle>();
  toggle.SetTargetGraphic(&frame);
  toggle.SetGraphic(&lit);
  auto& item = n.AddComponent<ScrollItem>();
  item.image = &image;
  item.toggle = &toggle;
  return n;
}

SelectedScroll& MakeSelectedScroll(engine::Node& parent, const std::string& name,
                                   engine::Vec2 size) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetSizeDelta(size);
  engine::Node& scroll = n.AddChild("Scroll");
  scroll.rectTransform().Stretch();
  auto& back = scroll.AddComponent<engine::Image>();
  back.SetColor({0, 0, 0, 0.08f});  // also takes the drags between the items
  auto& rect = scroll.AddComponent<engine::ScrollRect>();
  engine::Node& viewport = scroll.AddChild("Viewport");
  viewport.rectTransform().Stretch();
  engine::Node& content = viewport.AddChild("Content");
  auto& crt = content.rectTransform();
  crt.SetAnchors({0, 0}, {0, 1});
  // With the pivot on the left edge, x = 0 shows the start and negative x moves along the strip,
  // as the centring sum expects.
  crt.SetPivot({0, 0.5f});
  crt.SetSizeDelta({0, 0});
  rect.SetViewport(&viewport);
  rect.SetContent(&content);
  rect.SetAxes(true, false);
  rect.SetMovementType(engine::ScrollRect::MovementType::Clamped);
  auto& selector = n.AddComponent<SelectedScroll>();
  selector.Scroll = &rect;
  return selector;
}

}  // namespace nf
