// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/theme_controller.h"

#include <algorithm>

#include "battle/battle_theme.h"
#include "core/core_config_controller.h"
#include "engine/app.h"
#include "engine/input_field.h"
#include "engine/resources.h"
#include "platform/log.h"
#include "platform/services.h"
#include "toolkit/menu_builders.h"

namespace nf {

namespace {

// Applies the themes to the scene in two stages, collecting and painting. At start the pictures
// and labels below the scene's roots are sorted into groups of handles, pictures before labels
// because a label's group depends on them; then the six stored indices are applied. Each
// ChangeTheme method bounds its index, drops dead handles, repaints its groups and writes the
// index back, so a bad stored value is replaced by the one used. Objects made later are not
// repainted until they are added to a group and the theme is applied again.
engine::Color ToColor(const ThemeColor& c) {
  return {c.r, c.g, c.b, c.a};
}

engine::Color ColorOf(const std::string& text) {
  return ToColor(ThemeColorOf(text));
}

// Drops handles whose object is gone. The painting loops use handles without a check, so each
// group goes through here first.
template <class T>
void Prune(std::vector<engine::Handle<T>>& group) {
  std::erase_if(group, [](const engine::Handle<T>& h) { return !h; });
}

// Keeps a group free of duplicates, so collecting the same root twice does not grow it; a doubled
// image would also use up two button colours in turn.
template <class T>
void AddOnce(std::vector<engine::Handle<T>>& group, T* item) {
  for (auto& h : group)
    if (h.get() == item) return;
  group.emplace_back(item);
}

std::string PictureName(const engine::Image& image) {
  const auto& sprite = image.sprite();
  if (!sprite || !sprite->picture) return {};
  return sprite->picture->name();
}

}  // namespace

void ThemeController::Awake() {
  obj_ = this;
  if (themeDatas.empty()) LoadThemes();
}

void ThemeController::OnDestroy() {
  // Only the registered controller clears obj_, so destroying an older one leaves its successor
  // reachable.
  if (obj_.get() == this) obj_.reset();
}

bool ThemeController::LoadThemes() {
  std::string error;
  const std::optional<ThemeTable> table = LoadShippedThemeTable(&error);
  if (!table) {
    platform::Log("themes: ", error, "; the plain theme is used");
    themeDatas = {ThemeData{}};
    themeDatas.front().name = "plain";
    themeDatas.front().buttoncolor = {"#FFFFFFFF"};
    return false;
  }
  themeDatas = table->themes;
  return true;
}

void ThemeController::Start() {
  // The groups must be filled before the indices are applied: painting an empty group has no
  // effect.
  for (const auto& root : scene().roots()) CollectGroups(*root);
  // The stored indices in this order: background, buttons, action buttons, fill cells, waiting
  // cells, size words.
  ChangeThemeBG(StoredTheme(keybg));
  ChangeThemeWhiteButton(StoredTheme(keybutton));
  ChangeThemeActButton(StoredTheme(keyactbutton));
  ChangeThemeFillCells(StoredTheme(keyfillcells));
  ChangeThemeFillWatingCells(StoredTheme(keyfillwating));
  ChangeThemeSizeWords(StoredTheme(keysizewords));
}

// With three themes 0, 1 and 2 pass, while -1 and 3 become 0. An empty table also gives 0, a case
// Theme handles itself.
int ThemeController::ValidTheme(int theme) const {
  return theme >= 0 && theme < static_cast<int>(themeDatas.size()) ? theme : 0;
}

int ThemeController::StoredTheme(const char* key) const {
  const std::string k = key;
  int count = static_cast<int>(themeDatas.size());
  // The three option groups are bounded by their buttons, not by the themes: with three themes and
  // five fill buttons the bound is 5, so a stored 4 is still in range.
  if (k == keyfillcells && !SelectFillButton.empty())
    count = static_cast<int>(SelectFillButton.size());
  if (k == keyfillwating && !SelectWaitButton.empty())
    count = static_cast<int>(SelectWaitButton.size());
  if (k == keysizewords && !SelectSizeWordButton.empty())
    count = static_cast<int>(SelectSizeWordButton.size());
  return CoreConfigController::StoredIndex(key, count, 0);
}

const ThemeData& ThemeController::Theme(int theme) const {
  // A static stands in for an empty table, since a reference is returned and must outlive the
  // call.
  static const ThemeData plain;
  if (themeDatas.empty()) return plain;
  return themeDatas[static_cast<size_t>(ValidTheme(theme))];
}

void ThemeController::Store(const char* key, int theme) {
  auto& store = platform::Services::Store();
  store.SetInt(key, theme);
  store.Save();
}

void ThemeController::CollectGroups(engine::Node& root) {
  for (auto* image : root.GetComponentsInChildren<engine::Image>(true)) {
    const std::string name = PictureName(*image);
    // An empty name could equal a field that a theme leaves empty, and the keep-look tag leaves a
    // picture out of the groups altogether.
    if (name.empty() || image->node().tag() == kThemeKeepLookTag) continue;
    // All themes are tried, not just the current one, so a picture is recognised whichever theme
    // it shows at the moment. The first match wins: the earliest theme in the table, and within it
    // the earliest of these tests, so a picture shared by two roles goes to one group only.
    for (const ThemeData& theme : themeDatas) {
      if (name == theme.bgimage) {
        AddOnce(bgimage, image);
      } else if (name == theme.subbgimage) {
        AddOnce(subbgimage, image);
      } else if (name == theme.buttonimage) {
        if (image->node().tag() == tagconstcolor)
          AddOnce(buttonsconstcolor, image);
        else
          AddOnce(buttons, image);
      } else if (name == theme.inputimage) {
        AddOnce(inputs, image);
      } else if (name == theme.dropimage) {
        AddOnce(drops, image);
      } else if (name == theme.fastmessageimage) {
        AddOnce(fastmessage, image);
      } else if (name == theme.chatimage) {
        AddOnce(chat, image);
      } else if (name == "menu/action_button") {
        AddOnce(ActionButton, image);
      } else {
        continue;
      }
      break;
    }
  }
  // Last, since CollectTexts looks up backgrounds, buttons and inputs in the groups filled above.
  CollectTexts(root);
}

bool ThemeController::OnThemedBackground(const engine::Node& label) const {
  // The surface a label is drawn on is the nearest picture above it that shows something.
  for (const engine::Node* n = label.parent(); n; n = n->parent()) {
    const auto* image = n->GetComponent<engine::Image>();
    // Layout nodes and fully transparent pictures do not count as a surface; the search goes on
    // above them.
    if (!image || !image->sprite() || image->color().a <= 0) continue;
    auto in = [image](const std::vector<engine::Handle<engine::Image>>& group) {
      return std::any_of(group.begin(), group.end(),
                         [image](const auto& h) { return h.get() == image; });
    };
    // The first visible picture decides: a label on a card that itself lies on the background
    // gives false.
    return in(bgimage) || in(subbgimage);
  }
  return false;
}

void ThemeController::CollectTexts(engine::Node& root) {
  using Role = menus::ThemedText::Role;
  for (auto* input : root.GetComponentsInChildren<engine::InputField>(true)) {
    const auto* image = dynamic_cast<const engine::Image*>(input->targetGraphic().get());
    // Only fields whose own picture is in `inputs` count, because those are the ones repainted
    // with the button colours.
    const bool restyled = std::any_of(inputs.begin(), inputs.end(),
                                      [image](const auto& h) { return h.get() == image; });
    if (!restyled) continue;
    if (engine::Text* text = input->textComponent().get()) AddOnce(inputtexts, text);
    if (auto* hint = dynamic_cast<engine::Text*>(input->placeholder().get()))
      AddOnce(inputhints, hint);
  }
  for (auto* marker : root.GetComponentsInChildren<menus::ThemedText>(true)) {
    auto* text = marker->GetComponent<engine::Text>();
    if (!text) continue;
    if (marker->role == Role::Foot) {
      AddOnce(foottexts, text);
    } else if (marker->role == Role::OnButton) {
      // Only a label on a button the theme repaints; an icon button keeps its own colour.
      engine::Node* owner = text->node().parent();
      auto* plate = owner ? owner->GetComponent<engine::Image>() : nullptr;
      for (auto& image : buttons) {
        if (image.get() == plate) {
          AddOnce(buttontexts, text);
          break;
        }
      }
    } else if (text->color() == menus::TextColor() && OnThemedBackground(text->node())) {
      // A label a screen gave a colour of its own (a warning, a score) keeps it, and so does one
      // drawn on a surface the theme does not make dark or light with its background (a dropdown,
      // an input, a white card).
      AddOnce(texts, text);
    }
  }
}

void ThemeController::ChangeThemeBG(int theme) {
  theme = ValidTheme(theme);
  const ThemeData& data = Theme(theme);
  const engine::SpriteRef bg = engine::Resources::LoadSprite(data.bgimage);
  const engine::SpriteRef sub = engine::Resources::LoadSprite(data.subbgimage);
  Prune(bgimage);
  Prune(bgcolor);
  Prune(subbgimage);
  for (auto& image : bgimage) image->SetSprite(bg);
  for (auto& image : bgcolor) image->SetColor(ColorOf(data.bgcolor));
  for (auto& image : subbgimage) {
    image->SetSprite(sub);
    image->SetColor(ColorOf(data.subbgcolor));
  }
  // Behind everything: the theme's plain colour shows where no picture covers the window.
  if (auto* app = engine::App::Current()) app->background = ColorOf(data.bgcolor);
  Prune(texts);
  Prune(foottexts);
  for (auto& text : texts) text->SetColor(ColorOf(data.textcolor));
  for (auto& text : foottexts) text->SetColor(ColorOf(data.foottextcolor));
  // themeindex follows the background alone; the other five choices have no such field. Both it
  // and the stored key are set before the event, so a listener that reads them sees the new theme.
  themeindex = theme;
  Store(keybg, theme);
  // The battle screen repaints its seas in the new theme, also in the middle of a match.
  BattleTheme::ThemeBGChanged.Raise(data);
}

void ThemeController::ChangeThemeWhiteButton(int theme) {
  theme = ValidTheme(theme);
  const ThemeData& data = Theme(theme);
  const engine::SpriteRef button = engine::Resources::LoadSprite(data.buttonimage);
  const engine::SpriteRef input = engine::Resources::LoadSprite(data.inputimage);
  const engine::SpriteRef drop = engine::Resources::LoadSprite(data.dropimage);
  Prune(buttons);
  Prune(buttonsconstcolor);
  Prune(inputs);
  Prune(drops);
  auto paint = [&](std::vector<engine::Handle<engine::Image>>& group,
                   const engine::SpriteRef& sprite) {
    // Each group starts at the first colour again. With three colours the images get 0, 1, 2, 0,
    // so the order in the group decides the colour. The empty case below avoids a remainder by
    // zero.
    indexcolor = 0;
    for (auto& image : group) {
      image->SetSprite(sprite);
      image->SetColor(ToColor(ButtonColorAt(data, indexcolor)));
      indexcolor = data.buttoncolor.empty()
                       ? 0
                       : (indexcolor + 1) % static_cast<int>(data.buttoncolor.size());
    }
  };
  paint(buttons, button);
  // These take the new picture but no colour, and do not advance the cycle.
  for (auto& image : buttonsconstcolor) image->SetSprite(button);
  Prune(buttontexts);
  for (auto& text : buttontexts) text->SetColor(ColorOf(data.buttontextcolor));
  paint(inputs, input);
  Prune(inputtexts);
  Prune(inputhints);
  engine::Color label = ColorOf(data.buttontextcolor);
  for (auto& text : inputtexts) text->SetColor(label);
  // Done after the typed texts are painted, so only the hints are fainter: an opaque label colour
  // gives alpha 0.7, one of 0.5 gives 0.35.
  label.a *= 0.7f;
  for (auto& text : inputhints) text->SetColor(label);
  paint(drops, drop);
  Store(keybutton, theme);
}

// Action buttons keep their picture and change colour; the chat pieces do the opposite, taking new
// pictures and keeping their colour.
void ThemeController::ChangeThemeActButton(int theme) {
  theme = ValidTheme(theme);
  const ThemeData& data = Theme(theme);
  Prune(ActionButton);
  Prune(fastmessage);
  Prune(typedword);
  Prune(chat);
  for (auto& image : ActionButton) image->SetColor(ColorOf(data.ActionButColor));
  const engine::SpriteRef fast = engine::Resources::LoadSprite(data.fastmessageimage);
  const engine::SpriteRef typed = engine::Resources::LoadSprite(data.typedwordimage);
  const engine::SpriteRef bubble = engine::Resources::LoadSprite(data.chatimage);
  for (auto& image : fastmessage) image->SetSprite(fast);
  for (auto& image : typedword) image->SetSprite(typed);
  for (auto& image : chat) image->SetSprite(bubble);
  Store(keyactbutton, theme);
}

int ThemeController::ValidOption(const std::vector<engine::Handle<engine::Selectable>>& group,
                                 int theme) const {
  // The option groups count their own buttons; without buttons the themes' count bounds it.
  const int count =
      group.empty() ? static_cast<int>(themeDatas.size()) : static_cast<int>(group.size());
  return theme >= 0 && theme < count ? theme : 0;
}

void ThemeController::LightOption(std::vector<engine::Handle<engine::Selectable>>& group,
                                  int theme) {
  Prune(group);
  for (int i = 0; i < static_cast<int>(group.size()); ++i) {
    // The whole block is read and set back so that only the normal colour changes. With four
    // buttons and theme 2 the alphas are 0.2, 0.2, 1, 0.2.
    engine::ColorBlock colors = group[static_cast<size_t>(i)]->colors();
    colors.normalColor = {1, 1, 1, i == theme ? 1.0f : 0.2f};
    group[static_cast<size_t>(i)]->SetColors(colors);
  }
}

// Lights the chosen button and stores its index; no cell is repainted from here. The index is
// bounded first, since both later steps use it as given.
void ThemeController::ChangeThemeFillCells(int theme) {
  theme = ValidOption(SelectFillButton, theme);
  LightOption(SelectFillButton, theme);
  Store(keyfillcells, theme);
}

void ThemeController::ChangeThemeFillWatingCells(int theme) {
  theme = ValidOption(SelectWaitButton, theme);
  LightOption(SelectWaitButton, theme);
  Store(keyfillwating, theme);
}

void ThemeController::ChangeThemeSizeWords(int theme) {
  theme = ValidOption(SelectSizeWordButton, theme);
  LightOption(SelectSizeWordButton, theme);
  Store(keysizewords, theme);
}

ThemeController& MakeThemeController(engine::Node& parent) {
  engine::Node& n = parent.AddChild("ThemeController");
  n.rectTransform().SetSizeDelta({0, 0});
  return n.AddComponent<ThemeController>();
}

}  // namespace nf
