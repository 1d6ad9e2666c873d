// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/menu_builders.h"

#include <array>

#include "engine/resources.h"
#include "toolkit/localization_controller.h"
#include "toolkit/ui_on_click.h"

namespace nf::menus {

namespace {

// Builds menu controls as small node trees under a parent and returns the node or component the
// caller goes on to configure. TopChild puts anchors and pivot at the top centre, so in the
// builders that use it y is the control's top edge and grows more negative down the screen. Labels
// share StyleText, and MakeFixedLabel adds the components that keep a text in the current
// language. The button builders start from such a label and then override its colour and theme
// role, so that order must stay.
engine::Node& TopChild(engine::Node& parent, const std::string& name, float y, float width,
                       float height) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({width, height});
  rt.SetAnchoredPosition({0, y});
  return n;
}

// The best-fit range runs from half the size, but no less than 16, up to the size itself: 48 gives
// 24 to 48, and 20 gives 16 to 20.
void StyleText(engine::Text& text, int size, engine::TextAnchor align) {
  text.SetFontSize(size);
  // Russian texts run longer than English ones: a label shrinks rather than leaving its box.
  text.SetBestFit(true, std::max(16, size / 2), size);
  text.SetAlignment(align);
  // Labels let taps through, so a press on a caption lands on the control's picture behind it.
  text.SetRaycastTarget(false);
  text.SetColor(TextColor());
}

}  // namespace

engine::Color TextColor() {
  return engine::Color::Bytes(27, 58, 92);
}

engine::Color ButtonColor(int index) {
  static constexpr std::array<engine::Color, 6> colors = {
      engine::Color::Bytes(46, 134, 193), engine::Color::Bytes(23, 165, 137),
      engine::Color::Bytes(243, 156, 18), engine::Color::Bytes(228, 87, 46),
      engine::Color::Bytes(125, 91, 166), engine::Color::Bytes(27, 79, 114)};
  // A negative index takes the first colour and a large one wraps round: 7 % 6 is 1, the second
  // entry.
  return colors[static_cast<std::size_t>(index < 0 ? 0 : index) % colors.size()];
}

// The pair is read afresh on each call, so assigning a new pair shows nothing until the next
// Refresh. A node without a Text is left alone.
void FixedText::Refresh() {
  if (auto* text = GetComponent<engine::Text>()) text->SetText(Localization::localization(pair));
}

void FixedText::RefreshAll(engine::Node& root) {
  for (auto* label : root.GetComponentsInChildren<FixedText>(true)) label->Refresh();
}

// Re-anchors an existing node to the top centre and keeps its horizontal offset, so a control
// placed left or right of the middle stays there.
void PlaceTop(engine::Node& node, float y) {
  auto& rt = node.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetAnchoredPosition({rt.anchoredPosition().x, y});
}

engine::Node& MakeScreen(engine::Node& parent, const std::string& name) {
  engine::Node& screen = parent.AddChild(name);
  screen.rectTransform().Stretch();
  auto& background = screen.AddComponent<engine::Image>();
  background.SetSprite(engine::Resources::LoadSprite("menu/bg_day"));
  // The background takes the taps that miss every control, so nothing behind a screen reacts.
  background.SetRaycastTarget(true);
  return screen;
}

engine::Node& MakeColumn(engine::Node& parent, const std::string& name, float top, float height) {
  // The distance comes in as a positive number and is negated for TopChild: a top of 200 puts the
  // column's upper edge at y -200.
  return TopChild(parent, name, -top, kColumnWidth, height);
}

engine::Text& MakeLabel(engine::Node& parent, const std::string& name, const std::string& text,
                        int size, engine::TextAnchor align) {
  // An empty name puts the Text on the parent itself, which suits callers that have already inset
  // a node for it. A name adds a stretched child instead.
  engine::Node* node = &parent;
  if (!name.empty()) {
    node = &parent.AddChild(name);
    node->rectTransform().Stretch();
  }
  auto& label = node->AddComponent<engine::Text>();
  StyleText(label, size, align);
  label.SetText(text);
  // With an empty name the node belongs to the caller and may already carry a ThemedText, which is
  // then reused with its role.
  label.node().GetOrAddComponent<ThemedText>();
  return label;
}

engine::Text& MakeFixedLabel(engine::Node& parent, const std::string& name, const TextPair& text,
                             int size, engine::TextAnchor align) {
  // The pair is stored twice: FixedText rewrites the label on Refresh, LocalizationController on
  // GlobalChangeLang and on enable. Code that changes the text later must update both, or the old
  // text comes back.
  engine::Text& label = MakeLabel(parent, name, Localization::localization(text), size, align);
  label.node().AddComponent<FixedText>().pair = text;
  // The toolkit's localizer rewrites the label whenever the language changes.
  label.node().AddComponent<LocalizationController>().local = {text[0], text[1]};
  return label;
}

engine::Button& MakeButton(engine::Node& parent, const std::string& name, const TextPair& text,
                           float y, float width, float height, int colorIndex) {
  engine::Node& n = TopChild(parent, name, y, width, height);
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(ButtonColor(colorIndex));
  auto& button = n.AddComponent<engine::Button>();
  button.SetTargetGraphic(&image);
  n.AddComponent<UIOnClick>();
  engine::Node& label = n.AddChild("Text");
  label.rectTransform().Stretch({30, 10}, {-30, -10});
  // The font follows the button's height: the default 150 gives 54, which best fit may shrink to
  // 27.
  auto& t = MakeFixedLabel(label, "", text, static_cast<int>(height * 0.36f));
  t.SetColor(engine::Color::White());
  // MakeLabel put the ThemedText on this same node, so the lookup finds it. Without the role the
  // theme applicator would treat the text as a plain label on the background.
  t.node().GetComponent<ThemedText>()->role = ThemedText::Role::OnButton;
  t.SetFontStyle(engine::FontStyle::Bold);
  return button;
}

// A settings row: a left-aligned caption spanning the row up to anchorRight, less a gap of
// trailingGap pixels on its right, where the row's control sits.
static engine::Node& CaptionRow(engine::Node& parent, const std::string& name,
                                const TextPair& caption, float y, float anchorRight,
                                float trailingGap) {
  engine::Node& row = TopChild(parent, name, y, kColumnWidth, kRowHeight);
  engine::Node& label = row.AddChild("caption");
  label.rectTransform().SetAnchors({0, 0}, {anchorRight, 1});
  // Narrowing by the gap and shifting left by half of it keeps the left edge in place. For a
  // dropdown row, 0.45 of 900 is 405, less 20 is 385, so the caption spans 0 to 385.
  label.rectTransform().SetSizeDelta({-trailingGap, 0});
  label.rectTransform().SetAnchoredPosition({-trailingGap / 2, 0});
  MakeFixedLabel(label, "", caption, 46, engine::TextAnchor::MiddleLeft);
  return row;
}

engine::Dropdown& MakeDropdownRow(engine::Node& parent, const std::string& name,
                                  const TextPair& caption, float y) {
  engine::Node& row = CaptionRow(parent, name, caption, y, 0.45f, 20);

  engine::Node& drop = row.AddChild("dropdown");
  // The dropdown starts at the fraction passed to CaptionRow above; the two must change together
  // or caption and control overlap.
  drop.rectTransform().SetAnchors({0.45f, 0}, {1, 1});
  drop.rectTransform().SetSizeDelta({0, 0});
  auto& image = drop.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/dropdown_soft"));
  image.SetType(engine::Image::Type::Sliced);
  auto& dropdown = drop.AddComponent<engine::Dropdown>();
  dropdown.SetTargetGraphic(&image);
  dropdown.SetItemHeight(110);
  drop.AddComponent<UIOnClick>();
  engine::Node& captionNode = drop.AddChild("Label");
  captionNode.rectTransform().Stretch({30, 8}, {-90, -8});
  // The caption starts empty because the options are not known here; whoever fills the dropdown
  // supplies the text.
  auto& text = MakeLabel(captionNode, "", "", 48);
  dropdown.SetCaptionText(&text);
  return dropdown;
}

engine::Toggle& MakeToggleRow(engine::Node& parent, const std::string& name,
                              const TextPair& caption, float y) {
  // The caption gives up 200 units for a switch 180 wide, which leaves a gap of 20 between them.
  engine::Node& row = CaptionRow(parent, name, caption, y, 1, 200);

  engine::Node& sw = row.AddChild("toggle");
  auto& rt = sw.rectTransform();
  rt.SetAnchors({1, 0.5f}, {1, 0.5f});
  rt.SetPivot({1, 0.5f});
  rt.SetSizeDelta({180, 110});
  auto& back = sw.AddComponent<engine::Image>();
  back.SetSprite(engine::Resources::LoadSprite("menu/toggle_off"));
  back.SetPreserveAspect(true);
  engine::Node& on = sw.AddChild("on");
  on.rectTransform().Stretch();
  auto& onImage = on.AddComponent<engine::Image>();
  onImage.SetSprite(engine::Resources::LoadSprite("menu/toggle_on"));
  onImage.SetPreserveAspect(true);
  onImage.SetRaycastTarget(false);
  auto& toggle = sw.AddComponent<engine::Toggle>();
  toggle.SetTargetGraphic(&back);
  // The "off" picture stays in place and the toggle shows the "on" picture over it, so both must
  // fill the same rectangle.
  toggle.SetGraphic(&onImage);
  sw.AddComponent<UIOnClick>();
  return toggle;
}

engine::Toggle& MakeToggleButton(engine::Node& parent, const std::string& name,
                                 const TextPair& text, float y, float width) {
  engine::Node& n = TopChild(parent, name, y, width, kButtonHeight);
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(ButtonColor(1));
  engine::Node& box = n.AddChild("box");
  auto& brt = box.rectTransform();
  brt.SetAnchors({0, 0.5f}, {0, 0.5f});
  brt.SetPivot({0, 0.5f});
  brt.SetSizeDelta({90, 90});
  // The box spans 24 to 114 from the left edge, and the label's inset of 130 leaves 16 units
  // between them.
  brt.SetAnchoredPosition({24, 0});
  auto& off = box.AddComponent<engine::Image>();
  off.SetSprite(engine::Resources::LoadSprite("menu/checkbox_off"));
  off.SetRaycastTarget(false);
  engine::Node& mark = box.AddChild("mark");
  mark.rectTransform().Stretch();
  auto& markImage = mark.AddComponent<engine::Image>();
  markImage.SetSprite(engine::Resources::LoadSprite("menu/checkbox_on"));
  markImage.SetRaycastTarget(false);
  auto& toggle = n.AddComponent<engine::Toggle>();
  toggle.SetTargetGraphic(&image);
  // Only the mark follows the switch's state; the empty box beneath it stays visible.
  toggle.SetGraphic(&markImage);
  n.AddComponent<UIOnClick>();
  engine::Node& label = n.AddChild("Text");
  label.rectTransform().Stretch({130, 10}, {-20, -10});
  auto& t = MakeFixedLabel(label, "", text, 48, engine::TextAnchor::MiddleLeft);
  t.SetColor(engine::Color::White());
  t.node().GetComponent<ThemedText>()->role = ThemedText::Role::OnButton;
  t.SetFontStyle(engine::FontStyle::Bold);
  // A switch is named by a word or two beside its check mark: the label keeps to one line and
  // shrinks to the width left, so no word is ever broken across lines.
  t.SetWrap(false);
  return toggle;
}

engine::Node& MakeAttentionMark(engine::Node& button, const std::string& name, float size) {
  engine::Node& mark = button.AddChild(name);
  auto& rt = mark.rectTransform();
  rt.SetAnchors({1, 1}, {1, 1});
  rt.SetSizeDelta({size, size});
  // The centre lies 0.3 of the size inside the corner, so a fifth of the mark sticks out on both
  // sides: a mark of 50 sits 15 in and overhangs by 10.
  rt.SetAnchoredPosition({-size * 0.3f, -size * 0.3f});
  auto& image = mark.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/mark_attention"));
  // The mark covers part of the button, so it lets taps through to it.
  image.SetRaycastTarget(false);
  return mark;
}

}  // namespace nf::menus
