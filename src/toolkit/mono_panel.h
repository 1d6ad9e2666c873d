// SPDX-License-Identifier: GPL-3.0-or-later
// MonoPanel: the base of every menu screen. A screen is one object (Panel) shown and hidden as a
// whole; the wiring operations connect controls to handlers the same way on every screen: the
// handler is added, then the control shows its value without raising the handler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/component.h"
#include "engine/dropdown.h"
#include "engine/input_field.h"
#include "engine/node.h"
#include "engine/slider.h"
#include "engine/toggle.h"
#include "toolkit/selected_scroll.h"

namespace nf {

class MonoPanel : public engine::Component {
 public:
  engine::Handle<engine::Node> Panel;  // the object shown and hidden

  // Runs once when the screen first starts: stretches Panel over its parent and hides it. A
  // derived screen runs it first in its own panel start.
  virtual void PanelStart();
  virtual void ActionShowPanel();
  virtual void ActionHidePanel();
  bool PanelShown() const { return Panel && Panel->activeSelf(); }

  static void AddButton(engine::Button& button, std::function<void()> call);
  static void AddToggle(engine::Toggle& toggle, std::function<void(bool)> call, bool value);
  static void AddInputField(engine::InputField& field,
                            std::function<void(const std::string&)> call);
  static void AddDropDown(engine::Dropdown& dropdown, std::function<void(int)> call,
                          std::optional<std::vector<std::string>> options = std::nullopt,
                          int value = 0);
  static void AddSlider(engine::Slider& slider, std::function<void(float)> call, float value);
  static void AddSelectedScroll(SelectedScroll& selector, std::function<void(int)> call,
                                std::optional<std::vector<SelectedScroll::OptionData>> options,
                                int value);

 protected:
  void Start() override { PanelStart(); }
};

}  // namespace nf
