// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_scene.h"

#include <string>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "platform/services.h"

namespace nf {

namespace {

// Stretches the label over its whole parent and centres the text there. It takes no touches, so a
// tap on a button's caption goes to the button's own image below it.
engine::Text& AddLabel(engine::Node& parent, const std::string& name, const std::string& text,
                       int size, engine::Color color) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().Stretch();
  auto& label = n.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetRaycastTarget(false);
  return label;
}

// Hangs the button from the top centre of its parent: y counts from the top edge, and more
// negative values lie further down.
engine::Node& AddButton(engine::Node& parent, const std::string& name, const std::string& text,
                        float y, const engine::SpriteRef& sprite) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetSizeDelta({720, 150});
  rt.SetAnchoredPosition({0, y});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(sprite);
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(engine::Color::Bytes(40, 110, 190));
  n.AddComponent<engine::Button>();
  AddLabel(n, "Text", text, 56, engine::Color::White()).SetFontStyle(engine::FontStyle::Bold);
  return n;
}

}  // namespace

engine::Node& BuildMainScene(engine::App& app, int language) {
  // A language other than 0 gives the English texts.
  const bool ru = language == 0;
  engine::Node& menu = app.canvas().AddChild("MenuMain");
  menu.rectTransform().Stretch();
  auto& background = menu.AddComponent<engine::Image>();
  background.SetSprite(engine::Resources::LoadSprite("menu/bg_day"));
  // MakeSceneMenus turns this back on, so that its menu blocks touches to whatever lies behind.
  background.SetRaycastTarget(false);

  engine::Node& title = menu.AddChild("title");
  title.rectTransform().SetAnchors({0, 1}, {1, 1});
  // The anchors span the parent's width, so the x size is a difference: under a parent 1080 wide
  // the title is 1000 wide.
  title.rectTransform().SetSizeDelta({-80, 260});
  title.rectTransform().SetAnchoredPosition({0, -260});
  auto& title_text =
      AddLabel(title, "Text", ru ? "Девять флотов" : "Nine Fleets", 110, engine::Color::White());
  title_text.SetFontStyle(engine::FontStyle::Bold);
  // A title too wide at 110 shrinks, down to 40 at the least.
  title_text.SetBestFit(true, 40, 110);

  engine::SpriteRef button_sprite = engine::Resources::LoadSprite("menu/button_soft");
  struct Item {
    const char* name;
    const char* ru;
    const char* en;
  };
  // MakeSceneMenus finds these buttons by name to move them and attach clicks. It skips a name it
  // can't find, so a renamed button would stay in place and do nothing.
  const Item items[] = {
      {"button_single", "Бой с роботом", "Battle a robot"},
      {"button_friends", "Друзья", "Friends"},
      {"button_online", "Онлайн", "Online"},
      {"button_topscorelocal", "Лучшие игроки", "Best players"},
      {"button_config", "Настройки", "Settings"},
      {"button_shop", "Магазин", "Shop"},
  };
  // The rows land at -560, -750, -940, -1130, -1320 and -1510: buttons 150 high with gaps of 40.
  float y = -560;
  for (const Item& item : items) {
    AddButton(menu, item.name, ru ? item.ru : item.en, y, button_sprite);
    y -= 190;
  }

  engine::Node& version = menu.AddChild("versionthis");
  version.rectTransform().SetAnchors({0, 0}, {1, 0});
  version.rectTransform().SetSizeDelta({-40, 80});
  version.rectTransform().SetAnchoredPosition({0, 60});
  AddLabel(version, "Text", "v. " + platform::Services::Device().VersionText(), 36,
           engine::Color::Bytes(30, 60, 90));
  return menu;
}

}  // namespace nf
