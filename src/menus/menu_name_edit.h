// SPDX-License-Identifier: GPL-3.0-or-later
// MenuNameEdit: the editor of the local players' names, one row per seat (nine). The end of
// editing any row normalises the whole list: no name empty ("№" and the seat counted from 1), no
// name twice ("." put in front until unique); a repetition shows "This name has already been".
//
// Node tree made by MakeMenuNameEdit:
//   MenuNameEdit                this screen; its Panel
//     title, button_closepanel
//     list/viewport/content     the rows, named row_0 ... row_8
//       row_i/number, row_i/InputField (with Text and Placeholder)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input_field.h"
#include "engine/node.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;
class CoreController;
class MenuController;

class MenuNameEdit : public MonoPanel {
 public:
  using Template = std::function<engine::Node&(engine::Node& parent)>;
  // The longest name in characters; a longer name is cut at a character boundary.
  static constexpr int kNameLimit = 24;

  MenuNameEdit();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  Template prefPlayerNamenputField;  // a row: a button with a text input (MakeNameRow)
  engine::Handle<engine::Node> content;
  std::vector<engine::Handle<engine::Node>> prefPlayerNamescorelist;
  engine::Handle<engine::Node> curobject;
  engine::Handle<engine::Button> button_closepanel;

  void PanelStart() override;
  void ActionShowPanel() override;
  void ActionOnEndEditNames(const std::string& text);

  // A typed name made fit to keep: control characters dropped, spaces trimmed at both ends,
  // cut to kNameLimit characters. A name of spaces only becomes empty (and so "№" + seat).
  static std::string NormaliseName(const std::string& name);
  // The input of row i, or null.
  engine::InputField* RowInput(int i) const;

 private:
  bool started_ = false;
};

// One row of the editor: "row" with a background, a seat number and the input.
engine::Node& MakeNameRow(engine::Node& parent);
MenuNameEdit& MakeMenuNameEdit(engine::Node& parent);

}  // namespace nf
