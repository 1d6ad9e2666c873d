// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/toggle.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

// Switches toggles on and off and makes those in a group exclude one another. Clicks and both
// setters meet in Toggle::Set, which updates the state and graphic and, when turning on, has the
// group's NotifyOn switch the others off. Toggle and group hold handles to each other, so SetGroup
// and OnDestroy keep the two sides in step.
void Toggle::SetGraphic(Handle<Graphic> g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) g->SetVisible(on_);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    // A toggle that joins while on switches the others off without raising their handlers.
    if (on_) g->NotifyOn(this, false);
  }
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  if (on_ == on) return;
  // Only a notifying change is held back below; SetIsOnWithoutNotify(false) can leave the group
  // with none on.
  ToggleGroup* g = group_.get();
  // In a group that must keep one on, the last one on cannot be switched off.
  if (!on && g && !g->allowSwitchOff() && isActiveAndEnabled() && g->ActiveToggle() == this &&
      notify)
    return;
  on_ = on;
  ShowGraphic();
  RequestRedraw();
  // on_ is already set, so handlers see the new value, and the toggles switched off report before
  // this one does.
  if (on && g) g->NotifyOn(this, notify);
  if (notify) onValueChanged.Invoke(on_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!on_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), Handle<Toggle>(t)) == toggles_.end())
    toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Handles whose toggle is gone are dropped along with t.
  std::erase_if(toggles_, [&](const Handle<Toggle>& h) { return !h || h.get() == t; });
}

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  for (auto& h : toggles_)
    if (Toggle* t = h.get(); t && t != on && t->isOn()) {
      // Written directly because Set could refuse it under the rule that one stays on.
      t->on_ = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (auto& h : toggles_)
    if (Toggle* t = h.get(); t && t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (auto& h : toggles_)
    if (Toggle* t = h.get(); t && t->isOn()) {
      t->on_ = false;
      t->ShowGraphic();
      if (notify) t->onValueChanged.Invoke(false);
    }
}

}  // namespace engine
