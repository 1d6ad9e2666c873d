// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/screen_parts.h"

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "toolkit/localization_controller.h"
#include "toolkit/menu_builders.h"
#include "toolkit/theme_data.h"
#include "toolkit/ui_on_click.h"

namespace nf::menus {

namespace {
// Assembles screen pieces from nodes and engine components and returns the part the caller goes on
// to fill or wire. The builders keep no state of their own. MakeScrollList and FitContent belong
// together: the list starts with content of no height, and the caller sets the height once its
// rows are known. SetOneLine measures a label, so it needs one that already has a width.
// LanguageFollower is the piece that stays active, reacting to each language change after its
// Awake.
constexpr float kListEdge = 16;  // the panel picture's rounded edge, in reference units
}  // namespace

engine::Node& MakeScrollList(engine::Node& parent, const std::string& name, float top,
                             float bottom) {
  engine::Node& list = parent.AddChild(name);
  // As tall as the space allows, as wide as the column and its margins: in a landscape window the
  // list stays a column in the middle.
  auto& lrt = list.rectTransform();
  lrt.SetAnchors({0.5f, 0}, {0.5f, 1});
  lrt.SetPivot({0.5f, 0.5f});
  // The vertical anchors span the parent, so the negative height is taken off the parent's. With
  // top = 200 and bottom = 100 the list is 300 shorter and its centre moves to y = -50, which
  // leaves exactly 200 above and 100 below.
  lrt.SetSizeDelta({kColumnWidth + 80, -(top + bottom)});
  lrt.SetAnchoredPosition({0, (bottom - top) / 2});
  // A light panel behind the rows keeps every label readable over any background, and takes the
  // drags that start between the rows.
  auto& back = list.AddComponent<engine::Image>();
  back.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  back.SetType(engine::Image::Type::Sliced);
  back.SetColor({1, 1, 1, 0.85f});
  auto& scroll = list.AddComponent<engine::ScrollRect>();
  engine::Node& viewport = list.AddChild("viewport");
  // The view ends inside the panel's rounded edge, so a row scrolled past it is cut where the
  // panel still shows, never above or below it.
  viewport.rectTransform().Stretch({0, kListEdge}, {0, -kListEdge});
  engine::Node& content = viewport.AddChild("content");
  auto& rt = content.rectTransform();
  rt.SetAnchors({0, 1}, {1, 1});
  // With the pivot on the upper edge, a change of height extends the content downwards and the
  // first row stays in place.
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({0, 0});
  rt.SetAnchoredPosition({0, 0});
  scroll.SetViewport(&viewport);
  scroll.SetContent(&content);
  scroll.SetAxes(false, true);
  scroll.SetMovementType(engine::ScrollRect::MovementType::Clamped);
  return content;
}

void FitContent(engine::Node& content, float height) {
  auto& rt = content.rectTransform();
  // Only the height changes; the width offset is carried over.
  rt.SetSizeDelta({rt.sizeDelta().x, height});
  rt.SetAnchoredPosition({rt.anchoredPosition().x, 0});
  // Content outside a ScrollRect is just resized.
  if (auto* scroll = content.GetComponentInParent<engine::ScrollRect>()) {
    // Ends a scroll still under way, which could otherwise carry the list off the top again.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
}

engine::Node& MakeEmptyListLabel(engine::Node& content, const TextPair& text) {
  engine::Node& empty = content.AddChild("emptylabel");
  PlaceTop(empty, -60);
  empty.rectTransform().SetSizeDelta({kColumnWidth, 200});
  MakeFixedLabel(empty, "", text, 46);
  return empty;
}

engine::Slider& MakeSliderRow(engine::Node& parent, const std::string& name,
                              const TextPair& caption, float y) {
  engine::Node& row = parent.AddChild(name);
  auto& rrt = row.rectTransform();
  rrt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rrt.SetPivot({0.5f, 1});
  rrt.SetSizeDelta({kColumnWidth, kRowHeight});
  rrt.SetAnchoredPosition({0, y});

  engine::Node& label = row.AddChild("caption");
  // Caption and value share the left 45% of the row, the caption in the upper 65% and the value in
  // the lower 40%. The size of zero makes each rectangle equal to its anchor box.
  label.rectTransform().SetAnchors({0, 0.35f}, {0.45f, 1});
  label.rectTransform().SetSizeDelta({0, 0});
  MakeFixedLabel(label, "", caption, 46, engine::TextAnchor::MiddleLeft);
  engine::Node& value = row.AddChild("value");
  value.rectTransform().SetAnchors({0, 0}, {0.45f, 0.4f});
  value.rectTransform().SetSizeDelta({0, 0});
  MakeLabel(value, "", "", 36, engine::TextAnchor::MiddleLeft);

  engine::Node& n = row.AddChild("slider");
  // Starts at 48%, which leaves 3% of the row free between the texts and the slider.
  n.rectTransform().SetAnchors({0.48f, 0}, {1, 1});
  n.rectTransform().SetSizeDelta({0, 0});
  // The whole row height takes the finger; the track is drawn thin inside it.
  auto& hit = n.AddComponent<engine::Image>();
  // Fully transparent but still a raycast target, unlike the track, fill and knob images, so
  // touches land on the slider's own node.
  hit.SetColor({1, 1, 1, 0});
  engine::Node& track = n.AddChild("track");
  track.rectTransform().SetAnchors({0, 0.5f}, {1, 0.5f});
  track.rectTransform().SetSizeDelta({0, 28});
  auto& trackImage = track.AddComponent<engine::Image>();
  trackImage.SetSprite(engine::Resources::LoadSprite("menu/slider_track"));
  trackImage.SetType(engine::Image::Type::Sliced);
  trackImage.SetRaycastTarget(false);
  engine::Node& fillArea = n.AddChild("fillarea");
  fillArea.rectTransform().SetAnchors({0, 0.5f}, {1, 0.5f});
  fillArea.rectTransform().SetSizeDelta({0, 28});
  engine::Node& fill = fillArea.AddChild("fill");
  // Starts without width; the slider sets its extent from the value once it gets the fill below.
  fill.rectTransform().SetAnchors({0, 0}, {0, 1});
  fill.rectTransform().SetSizeDelta({0, 0});
  auto& fillImage = fill.AddComponent<engine::Image>();
  fillImage.SetSprite(engine::Resources::LoadSprite("menu/slider_fill"));
  fillImage.SetType(engine::Image::Type::Sliced);
  fillImage.SetRaycastTarget(false);
  engine::Node& handleArea = n.AddChild("handlearea");
  // The knob's centre stops 40 short of either end. The knob is 96 wide, so at the extremes it
  // reaches 8 past the track.
  handleArea.rectTransform().Stretch({40, 0}, {-40, 0});
  engine::Node& knob = handleArea.AddChild("handle");
  knob.rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  knob.rectTransform().SetSizeDelta({96, 96});
  auto& knobImage = knob.AddComponent<engine::Image>();
  knobImage.SetSprite(engine::Resources::LoadSprite("menu/slider_knob"));
  knobImage.SetPreserveAspect(true);
  knobImage.SetRaycastTarget(false);
  // No range, value or handler is set here; the caller provides them.
  auto& slider = n.AddComponent<engine::Slider>();
  slider.SetTargetGraphic(&knobImage);
  slider.SetFillRect(&fill);
  slider.SetHandleRect(&knob);
  return slider;
}

engine::Node& MakeTitleStrip(engine::Node& screen, const std::string& name) {
  engine::Node& title = screen.AddChild(name);
  title.rectTransform().SetAnchors({0, 1}, {1, 1});
  title.rectTransform().SetPivot({0.5f, 1});
  // The strip is 360 narrower than the screen, 180 on each side. The close button takes 40 + 130 =
  // 170 from the right edge, so a gap of 10 remains.
  title.rectTransform().SetSizeDelta({-360, 170});
  title.rectTransform().SetAnchoredPosition({0, -30});
  return title;
}

engine::Button& MakeCloseButton(engine::Node& screen) {
  return MakeIconButton(screen, "button_closepanel", "menu/icon_close", {1, 1}, {-40, -50});
}

engine::Button& MakeIconButton(engine::Node& parent, const std::string& name,
                               const std::string& icon, engine::Vec2 anchor, engine::Vec2 position,
                               float size) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors(anchor, anchor);
  // Anchor and pivot are the same point, so position is the distance between matching corners: {1,
  // 1} with {-40, -50} puts the button 40 in from the right and 50 down from the top.
  rt.SetPivot(anchor);
  rt.SetSizeDelta({size, size});
  rt.SetAnchoredPosition(position);
  auto& back = n.AddComponent<engine::Image>();
  back.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  back.SetType(engine::Image::Type::Sliced);
  back.SetColor(ButtonColor(0));
  // Icon buttons keep their colour under every theme; only their picture follows it.
  n.SetTag(kThemeConstColorTag);
  engine::Node& pic = n.AddChild("icon");
  // An inset of 22 on each side leaves 86 for the picture in a button of 130.
  pic.rectTransform().Stretch({22, 22}, {-22, -22});
  auto& image = pic.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite(icon));
  image.SetPreserveAspect(true);
  // The tap has to reach the background image, which is the button's target graphic.
  image.SetRaycastTarget(false);
  auto& button = n.AddComponent<engine::Button>();
  button.SetTargetGraphic(&back);
  n.AddComponent<UIOnClick>();
  return button;
}

engine::Text& MakeHeading(engine::Node& parent, const std::string& name, const TextPair& text,
                          float y) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({kColumnWidth, 100});
  rt.SetAnchoredPosition({0, y});
  // Aligned to the bottom of its 100 high box, so the heading sits close to what follows below it.
  auto& label = MakeFixedLabel(n, "", text, 54, engine::TextAnchor::LowerLeft);
  label.SetFontStyle(engine::FontStyle::Bold);
  return label;
}

engine::Node& MakeDimmedBody(engine::Node& parent, const std::string& name, engine::Vec2 size) {
  engine::Node& layer = parent.AddChild(name);
  layer.rectTransform().Stretch();
  auto& dim = layer.AddComponent<engine::Image>();
  dim.SetColor({0.02f, 0.08f, 0.16f, 0.6f});
  dim.SetRaycastTarget(true);
  engine::Node& body = layer.AddChild("body");
  auto& rt = body.rectTransform();
  rt.SetSizeDelta(size);
  auto& image = body.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  image.SetType(engine::Image::Type::Sliced);
  // The dimming layer is the body's parent; hiding only the body would leave the screen dimmed and
  // blocked.
  return body;
}

void SetOneLine(engine::Text& label, const std::string& text) {
  // Wrapping goes off and the full text goes in before measuring, since preferredWidth below is
  // compared as the width of one line.
  label.SetWrap(false);
  label.SetText(text);
  const float width = label.rectTransform().rect().width;
  // A label without a width yet keeps the whole text, and a font size of zero never reaches the
  // division.
  if (width <= 0 || label.fontSize() <= 0) return;
  // The width at the smallest size shrink-to-fit may take; beyond that the text is cut.
  const float scale =
      static_cast<float>(label.bestFit() ? label.bestFitMinSize() : label.fontSize()) /
      static_cast<float>(label.fontSize());
  // With font size 40 and smallest size 20 the scale is 0.5: in a width of 300, a text measuring
  // 500 counts as 250 and stays whole, while one of 700 counts as 350 and is cut.
  if (label.preferredWidth() * scale <= width) return;
  // The longest prefix that fits with the mark, found by halving.
  std::size_t lo = 1, hi = engine::Utf8Length(text);
  while (lo < hi) {
    // Rounded up so that lo = mid always advances: for lo = 4 and hi = 5, rounding down would give
    // 4 again and the loop would not end.
    const std::size_t mid = (lo + hi + 1) / 2;
    label.SetText(engine::Utf8Prefix(text, mid) + "…");
    if (label.preferredWidth() * scale <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // The last probe may have been a prefix that was too long, so the result is set once more.
  label.SetText(engine::Utf8Prefix(text, lo) + "…");
}

void LanguageFollower::Awake() {
  changed_ = GlobalChangeLang.Add([this] {
    // The labels are refreshed first, so onChange already finds them in the new language. onChange
    // is looked up at each event and may be assigned after Awake or left empty.
    FixedText::RefreshAll(node());
    if (onChange) onChange();
  });
}

}  // namespace nf::menus
