// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/container_button_select_field.h"

#include <algorithm>
#include <string>

#include "core/core_config_controller.h"
#include "toolkit/gui_button.h"

namespace nf {

// Keeps a row of buttons, one for each configured field size, and the index of the chosen one.
// BuildButtons makes the row and has to run before ShowSelectionsButtons has buttons to show or
// mark. A press stores its index and tells the listeners.
void ContainerButtonSelectField::Start() {
  if (prefButSelectField) prefButSelectField->SetActive(false);
}

// Entries beyond the end of the button list still count for the selection. With {0, 3, 0, 2} and a
// wished index of 2 the answer is 3, the last available; with a wished index of 1 it is 1.
int ContainerButtonSelectField::ShowSelectionsButtons(const std::vector<int>& indexfieldlist,
                                                      int currentindexfield) {
  bool available = false, currentAvailable = false;
  for (std::size_t i = 0; i < indexfieldlist.size(); ++i) {
    engine::Button* button = i < ButFieldList.size() ? ButFieldList[i].get() : nullptr;
    if (indexfieldlist[i] > 0) {
      if (button) button->node().SetActive(isactive);
      currentselectfield = static_cast<int>(i);
      available = true;
      if (static_cast<int>(i) == currentindexfield) currentAvailable = true;
    } else if (button) {
      button->node().SetActive(false);
    }
  }
  if (currentAvailable) currentselectfield = currentindexfield;
  if (currentselectfield >= 0 && currentselectfield < static_cast<int>(ButFieldList.size()) &&
      ButFieldList[currentselectfield]) {
    // All buttons are freed first, so the previous choice becomes pressable again and one button
    // stays marked.
    for (auto& b : ButFieldList)
      if (b) b->SetInteractable(true);
    ButFieldList[currentselectfield]->SetInteractable(false);
  }
  // With nothing available the answer is 0, though currentselectfield keeps its former value.
  return available ? currentselectfield : 0;
}

void ContainerButtonSelectField::HideButtons() {
  for (auto& b : ButFieldList)
    if (b) b->node().SetActive(false);
}

void ContainerButtonSelectField::BuildButtons(const Template& make) {
  for (auto& b : ButFieldList)
    if (b) engine::Destroy(&b->node());
  ButFieldList.clear();
  const auto& sizes = CoreConfigController::fieldssizelist;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    engine::Node& n = make(node());
    n.SetName("ButSelectField_" + std::to_string(i));
    // Centres the row around 0: four sizes would sit at -330, -110, 110 and 330.
    n.rectTransform().SetAnchoredPosition(
        {(static_cast<float>(i) - (std::size(sizes) - 1) / 2.f) * 220, 0});
    if (auto* gui = n.GetComponent<GUIButton>(); gui && gui->label)
      gui->label->SetText(std::to_string(sizes[i]) + "x" + std::to_string(sizes[i]));
    auto* button = n.GetComponent<engine::Button>();
    if (!button) continue;
    const int index = static_cast<int>(i);
    // A press does not move the mark itself; that happens in ShowSelectionsButtons.
    button->onClick.AddListener([this, index] {
      if (!Actions) return;
      currentselectfield = index;
      onSelectField.Invoke(index);
    });
    ButFieldList.emplace_back(button);
  }
}

ContainerButtonSelectField& MakeContainerButtonSelectField(engine::Node& parent) {
  engine::Node& n = parent.AddChild("ContainerButtonSelectField");
  n.rectTransform().SetSizeDelta({880, 110});
  auto& container = n.AddComponent<ContainerButtonSelectField>();
  container.BuildButtons([](engine::Node& p) -> engine::Node& {
    return MakeGUIButton(p, "ButSelectField", {200, 96}, "").node();
  });
  return container;
}

}  // namespace nf
