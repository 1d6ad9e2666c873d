// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui_button.h"

#include "engine/resources.h"
#include "toolkit/ui_on_click.h"

namespace nf {

// Assembles a ready-made button and fits its highlight. MakeGUIButton builds the node tree, then
// fills the GUIButton handles that other code uses to change texts or show the mark. Start
// stretches the indicator over the button, enlarges it by half and hides it, so
// ShowIndicator(true) has to come after Start or it is undone.
void GUIButton::Start() {
  if (!indicator) return;
  auto& rt = indicator->rectTransform();
  rt.Stretch();
  rt.SetLocalScale({1.5f, 1.5f, 0});
  indicator->SetActive(false);
}

GUIButton& MakeGUIButton(engine::Node& parent, const std::string& name, engine::Vec2 size,
                         const std::string& text, const std::string& iconPicture) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetSizeDelta(size);
  engine::Node& glow = n.AddChild("indicator");
  auto& mark = glow.AddComponent<engine::Image>();
  mark.SetSprite(engine::Resources::LoadSprite("battle/shine"));
  mark.SetColor(engine::Color::Bytes(255, 209, 102, 200));
  // The mark reaches beyond the button once scaled, so it must not take taps meant for what lies
  // around it.
  mark.SetRaycastTarget(false);
  auto& bg = n.AddComponent<engine::Image>();
  bg.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  bg.SetType(engine::Image::Type::Sliced);
  bg.SetColor(engine::Color::Bytes(46, 134, 193));
  auto& button = n.AddComponent<engine::Button>();
  button.SetTargetGraphic(&bg);
  n.AddComponent<UIOnClick>();

  engine::Node& pic = n.AddChild("icon");
  pic.rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  // The icon's centre sits 0.55 of the height from the left edge. At height 100 a 60-unit icon
  // spans 25 to 85, clear of the label that starts at 100.
  pic.rectTransform().SetAnchoredPosition({size.y * 0.55f, 0});
  pic.rectTransform().SetSizeDelta({size.y * 0.6f, size.y * 0.6f});
  auto& icon = pic.AddComponent<engine::Image>();
  icon.SetPreserveAspect(true);
  icon.SetRaycastTarget(false);
  if (!iconPicture.empty())
    icon.SetSprite(engine::Resources::LoadSprite(iconPicture));
  else
    icon.SetVisible(false);

  // Without an icon the text gets the same 24-unit inset on the left as on the right, which keeps
  // it centred.
  const float left = iconPicture.empty() ? 24 : size.y;
  engine::Node& main = n.AddChild("label");
  main.rectTransform().Stretch({left, 8}, {-24, -8});
  auto& label = main.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(static_cast<int>(size.y * 0.38f));
  label.SetBestFit(true, 18, static_cast<int>(size.y * 0.38f));
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor(engine::Color::White());
  label.SetRaycastTarget(false);

  engine::Node& second = n.AddChild("secondlabel");
  // This leaves a strip along the bottom edge: at height 100 it runs from 4 to 25 units above the
  // bottom.
  second.rectTransform().Stretch({left, 4}, {-24, -size.y * 0.75f});
  auto& secondlabel = second.AddComponent<engine::Text>();
  secondlabel.SetFontSize(static_cast<int>(size.y * 0.2f));
  secondlabel.SetAlignment(engine::TextAnchor::MiddleCenter);
  secondlabel.SetColor(engine::Color::Bytes(255, 255, 255, 210));
  secondlabel.SetRaycastTarget(false);

  auto& gui = n.AddComponent<GUIButton>();
  gui.indicator = &glow;
  gui.button = &button;
  gui.label = &label;
  gui.secondlabel = &secondlabel;
  gui.icon = &icon;
  return gui;
}

}  // namespace nf
