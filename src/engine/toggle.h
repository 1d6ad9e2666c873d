// SPDX-License-Identifier: GPL-3.0-or-later
// A switch with a checkmark graphic; toggles in a ToggleGroup act as radio buttons.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Listeners<bool> onValueChanged;

  bool isOn() const { return on_; }
  void SetIsOn(bool on);               // notifies onValueChanged when it changes
  void SetIsOnWithoutNotify(bool on);  // shows the value without raising the handler
  Handle<Graphic> graphic() const { return graphic_; }
  void SetGraphic(Handle<Graphic> g);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool on_ = false;
  Handle<Graphic> graphic_;
  Handle<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff() const { return allow_off_; }
  void SetAllowSwitchOff(bool v) { allow_off_ = v; }
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);
  std::vector<Handle<Toggle>> toggles_;
  bool allow_off_ = false;
};

}  // namespace engine
