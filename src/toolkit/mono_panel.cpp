// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/mono_panel.h"

#include <utility>

namespace nf {

// Shows and hides a screen through its Panel node and wires controls to handlers. Start reaches
// PanelStart, which leaves the panel hidden until ActionShowPanel; all three do nothing while
// Panel is unset. The Add helpers are static and keep no state, so the control itself holds the
// handler and the value.
void MonoPanel::PanelStart() {
  if (!Panel) return;
  Panel->rectTransform().Stretch();
  Panel->SetActive(false);
}

void MonoPanel::ActionShowPanel() {
  if (Panel) Panel->SetActive(true);
}

void MonoPanel::ActionHidePanel() {
  if (Panel) Panel->SetActive(false);
}

void MonoPanel::AddButton(engine::Button& button, std::function<void()> call) {
  button.onClick.AddListener(std::move(call));
}

void MonoPanel::AddToggle(engine::Toggle& toggle, std::function<void(bool)> call, bool value) {
  toggle.onValueChanged.AddListener(std::move(call));
  toggle.SetIsOnWithoutNotify(value);
}

void MonoPanel::AddInputField(engine::InputField& field,
                              std::function<void(const std::string&)> call) {
  field.onEndEdit.AddListener(std::move(call));
}

void MonoPanel::AddDropDown(engine::Dropdown& dropdown, std::function<void(int)> call,
                            std::optional<std::vector<std::string>> options, int value) {
  dropdown.onValueChanged.AddListener(std::move(call));
  // Without options the control keeps the entries it has; an empty vector clears them. The list is
  // replaced before the value is set, so value indexes the new entries.
  if (options) {
    dropdown.ClearOptions();
    dropdown.AddOptions(*options);
  }
  dropdown.SetValueWithoutNotify(value);
  dropdown.RefreshShownValue();
}

void MonoPanel::AddSlider(engine::Slider& slider, std::function<void(float)> call, float value) {
  slider.onValueChanged.AddListener(std::move(call));
  slider.SetValueWithoutNotify(value);
}

void MonoPanel::AddSelectedScroll(SelectedScroll& selector, std::function<void(int)> call,
                                  std::optional<std::vector<SelectedScroll::OptionData>> options,
                                  int value) {
  // The entries are replaced before the handler is added, so it hears nothing of the refill.
  if (options) {
    selector.ClearOptions();
    selector.AddOptions(*options);
  }
  selector.onSelected.AddListener(std::move(call));
  selector.SelecterOnWithoutNotify(value);
}

}  // namespace nf
