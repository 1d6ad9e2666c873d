// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_name_edit.h"

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/button.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"
#include "toolkit/popup_message.h"
#include "toolkit/screen_parts.h"
#include "toolkit/ui_on_click.h"

namespace nf {

// The names themselves live in the shared configuration's configSystem. The rows are a view of
// that list, rebuilt from it on showing and written back to it after an edit.
MenuNameEdit::MenuNameEdit()
    : coreController(CoreController::CoreBuild()),
      coreConfigController(CoreConfigController::CoreBuild()) {}

// Also called by ActionShowPanel, so the guard is what keeps the close button from getting a
// second listener.
void MenuNameEdit::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (button_closepanel) AddButton(*button_closepanel, [this] { ActionHidePanel(); });
}

// Gives null for an index out of range, a row that has been destroyed, or a row without an input,
// so callers need a single test.
engine::InputField* MenuNameEdit::RowInput(int i) const {
  if (i < 0 || i >= static_cast<int>(prefPlayerNamescorelist.size())) return nullptr;
  const auto& row = prefPlayerNamescorelist[static_cast<std::size_t>(i)];
  return row ? row->GetComponentInChildren<engine::InputField>(true) : nullptr;
}

// Makes the rows afresh at each showing, so they match the stored names even if those changed
// elsewhere. Without a content node the panel is shown with no rows.
void MenuNameEdit::ActionShowPanel() {
  PanelStart();
  MonoPanel::ActionShowPanel();
  if (!content) return;
  // The nodes are destroyed before their handles are cleared; otherwise the old rows would stay
  // under the content with the new ones on top.
  for (auto& row : prefPlayerNamescorelist) engine::Destroy(row);
  prefPlayerNamescorelist.clear();
  curobject.reset();

  // A reference, so the check corrects the stored list in place. The loop below reads one name per
  // seat and relies on the check leaving at least limitplayers entries.
  auto& names = coreConfigController.configSystem.playernames;
  coreConfigController.CheckListNames(names);
  // A template set from outside wins; otherwise MakeNameRow builds the rows.
  const Template make = prefPlayerNamenputField ? prefPlayerNamenputField : Template(MakeNameRow);
  float h = 0;
  for (int i = 0; i < CoreConfigController::limitplayers; ++i) {
    engine::Node& row = make(*content);
    row.SetName("row_" + std::to_string(i));
    auto& rt = row.rectTransform();
    // The spacing comes from the row itself, so a template of another height still stacks
    // properly. With rows 150 high, row_3 stands at -450.
    h = rt.sizeDelta().y;
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetAnchoredPosition({0, -h * static_cast<float>(i)});
    if (auto* number = row.Find("number"))
      if (auto* label = number->GetComponent<engine::Text>()) label->SetText(std::to_string(i + 1));
    if (auto* button = row.GetComponent<engine::Button>()) {
      // Held as a handle because the listener outlives this pass of the loop and the row may be
      // destroyed on the next showing.
      engine::Handle<engine::Node> self = &row;
      button->onClick.AddListener([this, self] { curobject = self; });
    }
    if (auto* input = row.GetComponentInChildren<engine::InputField>(true)) {
      input->SetCharacterLimit(kNameLimit);
      // Filling in the name must not count as typing, or the listener added below would take the
      // row for the one last touched.
      input->SetTextWithoutNotify(names[static_cast<std::size_t>(i)]);
      engine::Handle<engine::Node> self = &row;
      // Focusing a row remembers it as well, so the last row touched is known either way.
      input->onValueChanged.AddListener([this, self](const std::string&) { curobject = self; });
      AddInputField(*input, [this](const std::string& text) { ActionOnEndEditNames(text); });
    }
    // Shades every second row: row_0 is clear, row_1 has alpha 0.4, row_2 is clear again.
    if (auto* bg = row.GetComponent<engine::Image>()) bg->SetAlpha(i % 2 == 1 ? 0.4f : 0.0f);
    prefPlayerNamescorelist.emplace_back(&row);
  }
  // Nine rows of 150 and 100 to spare give a content height of 1450.
  menus::FitContent(*content, h * CoreConfigController::limitplayers + 100);
}

// Control characters go first, so that in "Ann \t" the tab does not shield the space before it
// from the trim. The cut comes last, so outer spaces do not use up the limit.
std::string MenuNameEdit::NormaliseName(const std::string& name) {
  std::string kept;
  kept.reserve(name.size());
  // The bytes are read as unsigned, so those of UTF-8 letters, 0x80 and above, pass the test. As
  // signed values they would be negative and be dropped.
  for (unsigned char c : name)
    if (c >= 0x20 && c != 0x7F) kept.push_back(static_cast<char>(c));
  const auto first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = kept.find_last_not_of(' ');
  kept = kept.substr(first, last - first + 1);
  // Counts characters, not bytes: 24 Cyrillic letters take 48 bytes and are still kept whole.
  if (engine::Utf8Length(kept) > static_cast<std::size_t>(kNameLimit))
    kept = engine::Utf8Prefix(kept, kNameLimit);
  return kept;
}

// The edited text is ignored and the whole list is read again from the rows, since a name can only
// be checked for repetition against the others. A missing input adds an empty name, so that each
// later name keeps its seat's index.
void MenuNameEdit::ActionOnEndEditNames(const std::string& /*text*/) {
  auto& names = coreConfigController.configSystem.playernames;
  names.clear();
  for (int i = 0; i < static_cast<int>(prefPlayerNamescorelist.size()); ++i) {
    auto* input = RowInput(i);
    names.push_back(input ? NormaliseName(input->text()) : std::string());
  }
  if (coreConfigController.CheckListNames(names))
    if (auto* popup = PopupMessage::Instance()) popup->SetTextFast(LocalizationText::index17());
  // Writes the corrected names back to the rows, quietly, so that this does not look like another
  // edit. The list's size is tested because the check works on the list itself.
  for (int i = 0; i < static_cast<int>(prefPlayerNamescorelist.size()); ++i)
    if (auto* input = RowInput(i))
      if (i < static_cast<int>(names.size()))
        input->SetTextWithoutNotify(names[static_cast<std::size_t>(i)]);
}

// ActionShowPanel finds the parts by type and by the name "number", so another template must offer
// the same parts to get the same behaviour.
engine::Node& MakeNameRow(engine::Node& parent) {
  engine::Node& row = parent.AddChild("row");
  row.rectTransform().SetSizeDelta({menus::kColumnWidth, 150});
  auto& bg = row.AddComponent<engine::Image>();
  // Fully transparent white: ActionShowPanel changes just the alpha to shade the row. The image
  // also serves as the button's target graphic.
  bg.SetColor({1, 1, 1, 0});
  row.AddComponent<engine::Button>().SetTargetGraphic(&bg);

  engine::Node& number = row.AddChild("number");
  number.rectTransform().SetAnchors({0, 0}, {0, 1});
  number.rectTransform().SetPivot({0, 0.5f});
  number.rectTransform().SetSizeDelta({110, 0});
  menus::MakeLabel(number, "", "", 50);

  engine::Node& field = row.AddChild("InputField");
  // Starts at 120, which leaves a gap of 10 after the number's column of 110.
  field.rectTransform().Stretch({120, 14}, {-10, -14});
  auto& image = field.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/input_soft"));
  image.SetType(engine::Image::Type::Sliced);
  auto& input = field.AddComponent<engine::InputField>();
  input.SetTargetGraphic(&image);
  field.AddComponent<UIOnClick>();
  engine::Node& text = field.AddChild("Text");
  text.rectTransform().Stretch({24, 6}, {-24, -6});
  // A long name shrinks and stays on one line inside its box.
  auto& label = menus::MakeLabel(text, "", "", 48, engine::TextAnchor::MiddleLeft);
  label.SetWrap(false);
  label.SetBestFit(true, 18, 48);
  input.SetTextComponent(&label);
  engine::Node& placeholder = field.AddChild("Placeholder");
  placeholder.rectTransform().Stretch({24, 6}, {-24, -6});
  auto& hint = menus::MakeFixedLabel(placeholder, "", {"Имя игрока", "Player name"}, 44,
                                     engine::TextAnchor::MiddleLeft);
  hint.SetColor({0.4f, 0.45f, 0.5f, 0.7f});
  input.SetPlaceholder(&hint);
  return row;
}

// Leaves the row template unset, so the rows come from MakeNameRow. No rows exist until the first
// showing.
MenuNameEdit& MakeMenuNameEdit(engine::Node& parent) {
  engine::Node& screen = menus::MakeScreen(parent, "MenuNameEdit");
  auto& menu = screen.AddComponent<MenuNameEdit>();
  menu.Panel = &screen;
  engine::Node& title = menus::MakeTitleStrip(screen);
  menus::MakeFixedLabel(title, "", {"Имена игроков", "Player names"}, 80)
      .SetFontStyle(engine::FontStyle::Bold);
  menu.button_closepanel = &menus::MakeCloseButton(screen);
  menu.content = &menus::MakeScrollList(screen, "list", 230, 30);
  screen.AddComponent<menus::LanguageFollower>();
  return menu;
}

}  // namespace nf
