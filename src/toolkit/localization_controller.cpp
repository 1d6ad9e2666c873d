// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/localization_controller.h"

#include "engine/dropdown.h"
#include "engine/node.h"
#include "engine/text.h"
#include "text/localization.h"

namespace nf {

// Keeps fixed labels and dropdowns in step with the language. Both components subscribe to
// GlobalChangeLang in Awake, and also run Apply at Start and on enable, so texts filled in after
// Awake still reach the screen.
std::string InCurrentLanguage(const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  const auto index = static_cast<std::size_t>(Localization::ValidIndex(Localization::selectlang));
  // A list too short for the language falls back to its last text: index 1 with one text gives
  // element 0.
  return texts[std::min(index, texts.size() - 1)];
}

void LocalizationController::Awake() {
  changed_ = GlobalChangeLang.Add([this] { Apply(); });
}

void LocalizationController::Apply() {
  if (local.empty()) return;
  if (auto* text = GetComponent<engine::Text>()) text->SetText(InCurrentLanguage(local));
}

void LocalizationDrop::Awake() {
  changed_ = GlobalChangeLang.Add([this] { Apply(); });
}

void LocalizationDrop::Apply() {
  auto* dropdown = GetComponent<engine::Dropdown>();
  if (!dropdown || locals.empty()) return;
  auto options = dropdown->options();
  for (std::size_t i = 0; i < options.size() && i < locals.size(); ++i)
    options[i].text = InCurrentLanguage(locals[i].text);
  const int value = dropdown->value();
  dropdown->SetOptions(std::move(options));
  // The selection is put back silently, so a language change does not pass for a player's choice.
  dropdown->SetValueWithoutNotify(value);
  dropdown->RefreshShownValue();
  if (value >= 0 && value < static_cast<int>(locals.size()))
    if (auto caption = dropdown->captionText())
      caption->SetText(InCurrentLanguage(locals[value].text));
}

}  // namespace nf
