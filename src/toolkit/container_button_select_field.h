// SPDX-License-Identifier: GPL-3.0-or-later
// ContainerButtonSelectField: one button per field size; the score and online screens show the
// sizes that have content and mark the chosen one by making it the one button not pressable.
#pragma once

#include <functional>
#include <vector>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"

namespace nf {

class ContainerButtonSelectField : public engine::Component {
 public:
  using Template = std::function<engine::Node&(engine::Node& parent)>;
  static constexpr int defaultselectindexfield = 0;

  std::vector<engine::Handle<engine::Button>> ButFieldList;
  engine::Handle<engine::Node> prefButSelectField;  // the template object, hidden at start
  bool Actions = true;                              // a press on a size button raises onSelectField
  bool isactive = true;                             // available sizes are shown
  int currentselectfield = defaultselectindexfield;
  engine::Listeners<int> onSelectField;

  // Shows the sizes whose entry is above 0, selects `currentindexfield` when it is one of them
  // (otherwise the last available one); answers the selection, or 0 when none is available.
  int ShowSelectionsButtons(const std::vector<int>& indexfieldlist, int currentindexfield);
  void HideButtons();
  // Makes one button per size of the configuration's field sizes, from the template.
  void BuildButtons(const Template& make);

 protected:
  void Start() override;
};

// A row of the field-size buttons ("10x10").
ContainerButtonSelectField& MakeContainerButtonSelectField(engine::Node& parent);

}  // namespace nf
