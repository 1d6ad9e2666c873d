// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_panel_next_player.h"

#include "battle/battle_pictures.h"
#include "core/core_config_controller.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "text/localization.h"
#include "text/localization_text.h"

namespace nf {

void GUIPanelNextPlayer::OnEnable() {
  // The switch always starts from the stored setting.
  if (toggle_showprevshoot)
    toggle_showprevshoot->SetIsOnWithoutNotify(
        CoreConfigController::CoreBuild().configSystem.showprevshoot);
}

void GUIPanelNextPlayer::SetShowPanelNextPlayer(bool /*act*/, const std::string& text) {
  if (PanelNextPlayerLabel) PanelNextPlayerLabel->SetText(LocalizationText::index4() + "\n" + text);
  if (Panel) {
    Panel->SetActive(true);
    // Last among its siblings, the panel is drawn over everything else under the same parent.
    Panel->SetAsLastSibling();
  }
  // Called directly because a panel that is already active is not enabled again by SetActive, and
  // the switch must still match the setting.
  OnEnable();
}

void GUIPanelNextPlayer::HidePanel() {
  if (Panel) Panel->SetActive(false);
}

bool GUIPanelNextPlayer::Shown() const {
  // This asks about the whole hierarchy, so a panel under a hidden parent counts as not shown.
  return Panel && Panel->activeInHierarchy();
}

void GUIPanelNextPlayer::ActionButton() {
  // The hand-over runs before the replay. The setting is read from the configuration afterwards,
  // which ActionShowPrevShoot keeps in step with the switch.
  if (onOpenChipPlayer) onOpenChipPlayer();
  if (CoreConfigController::CoreBuild().configSystem.showprevshoot && onShowLastHistory)
    onShowLastHistory();
}

void GUIPanelNextPlayer::ActionShowPrevShoot(bool on) {
  auto& config = CoreConfigController::CoreBuild();
  config.configSystem.showprevshoot = on;
  // The choice is saved at once, so it holds for later hand-overs.
  config.ConfigSave();
}

namespace {

engine::Text& AddText(engine::Node& parent, const std::string& name, const std::string& text,
                      int size, engine::Color color) {
  engine::Node& n = parent.AddChild(name);
  auto& label = n.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  // Long texts, such as a long player name, shrink to fit, but not below 20; `size` is the upper
  // limit.
  label.SetBestFit(true, 20, size);
  // Labels ignore touches, so a press on the text reaches the button or switch under it.
  label.SetRaycastTarget(false);
  return label;
}

void Place(engine::Node& n, engine::Vec2 pos, engine::Vec2 size) {
  // Both anchors sit in the parent's centre, so `pos` is an offset from there and `size` is the
  // full size, whatever the screen measures.
  n.rectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  n.rectTransform().SetAnchoredPosition(pos);
  n.rectTransform().SetSizeDelta(size);
}

}  // namespace

GUIPanelNextPlayer& MakeGUIPanelNextPlayer(engine::Node& parent) {
  const TextPair take = {"Я готов", "I'm ready"};
  const TextPair replay = {"Показать прошлый выстрел", "Show the previous shot"};

  engine::Node& panel = parent.AddChild("GUIPanelNextPlayer");
  panel.rectTransform().Stretch();
  auto& cover = panel.AddComponent<engine::Image>();
  cover.SetColor(engine::Color::Bytes(14, 27, 43));  // opaque: the fleets stay hidden

  engine::Node& picture = panel.AddChild("picture");
  // With centred pivots the parts stack without overlapping: the picture spans 120 to 600, the
  // label -190 to 70, the button -420 to -260 and the switch -610 to -510. Check these ranges when
  // moving one of them.
  Place(picture, {0, 360}, {480, 480});
  auto& image = picture.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("battle/handover"));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);

  engine::Text& label = AddText(panel, "PanelNextPlayerLabel", LocalizationText::index4(), 72,
                                engine::Color::White());
  Place(label.node(), {0, -60}, {960, 260});
  label.SetFontStyle(engine::FontStyle::Bold);

  engine::Node& button = panel.AddChild("button_closepanel");
  Place(button, {0, -340}, {640, 160});
  auto& plate = button.AddComponent<engine::Image>();
  plate.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  plate.SetType(engine::Image::Type::Sliced);
  plate.SetColor(engine::Color::Bytes(23, 165, 137));
  auto& press = button.AddComponent<engine::Button>();
  press.SetTargetGraphic(&plate);
  AddText(button, "Text", Localization::localization(take), 60, engine::Color::White())
      .node()
      .rectTransform()
      .Stretch();

  engine::Node& toggle = panel.AddChild("toggle_showprevshoot");
  Place(toggle, {0, -560}, {760, 100});
  auto& toggleplate = toggle.AddComponent<engine::Image>();
  // The plate is invisible but still takes touches, so the whole row works the switch, not just
  // the box.
  toggleplate.SetColor(engine::Color::Clear());
  auto& sw = toggle.AddComponent<engine::Toggle>();
  sw.SetTargetGraphic(&toggleplate);
  engine::Node& box = toggle.AddChild("Background");
  // The box hangs on the left edge of the row. Centred at 50 and 80 wide, it ends at 90, and the
  // label's left inset of 110 leaves a gap of 20.
  box.rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  box.rectTransform().SetAnchoredPosition({50, 0});
  box.rectTransform().SetSizeDelta({80, 80});
  box.AddComponent<engine::Image>().SetSprite(engine::Resources::LoadSprite("menu/checkbox_off"));
  engine::Node& check = box.AddChild("Checkmark");
  check.rectTransform().Stretch();
  auto& checkimage = check.AddComponent<engine::Image>();
  checkimage.SetSprite(engine::Resources::LoadSprite("menu/checkbox_on"));
  checkimage.SetRaycastTarget(false);
  // The toggle shows and hides this image with its state, so the checkmark lies over the empty
  // box.
  sw.SetGraphic(&checkimage);
  engine::Text& togglelabel =
      AddText(toggle, "Label", Localization::localization(replay), 40, engine::Color::White());
  togglelabel.node().rectTransform().Stretch({110, 0}, {0, 0});
  togglelabel.SetAlignment(engine::TextAnchor::MiddleLeft);

  auto& self = panel.AddComponent<GUIPanelNextPlayer>();
  self.Panel = panel;
  self.PanelNextPlayerLabel = label;
  self.button_closepanel = press;
  self.toggle_showprevshoot = sw;
  // The listeners hold a handle and not a reference, so a press that arrives after the panel is
  // gone does nothing.
  engine::Handle<GUIPanelNextPlayer> handle(self);
  press.onClick.AddListener([handle] {
    if (handle) handle->ActionButton();
  });
  sw.onValueChanged.AddListener([handle](bool on) {
    if (handle) handle->ActionShowPrevShoot(on);
  });
  // The panel is hidden only after it is fully wired; SetShowPanelNextPlayer is what brings it up.
  panel.SetActive(false);
  return self;
}

}  // namespace nf
