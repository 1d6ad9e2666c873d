// SPDX-License-Identifier: GPL-3.0-or-later
// The screen side of the two languages: the language-change notification and the two localizer
// components that rewrite fixed labels and dropdowns whenever the language changes.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace nf {

// Raised after the language index changed; every registered label, dropdown and screen shows
// the new language. (The settings screen raises it; its class refers to it by this name.)
inline engine::Event<> GlobalChangeLang;

// On a text label: the label's text in each language, Russian first.
class LocalizationController : public engine::Component {
 public:
  std::vector<std::string> local;

  // Rewrites the label in the current language; an object without a label is left alone.
  void Apply();

 protected:
  void Awake() override;
  void Start() override { Apply(); }
  void OnEnable() override { Apply(); }

 private:
  engine::Subscription changed_;
};

// On a dropdown: each option's text in each language, in option order.
class LocalizationDrop : public engine::Component {
 public:
  struct Local {
    std::vector<std::string> text;
  };
  std::vector<Local> locals;

  // Rewrites every option and the caption of the current selection.
  void Apply();

 protected:
  void Awake() override;
  void Start() override { Apply(); }
  void OnEnable() override { Apply(); }

 private:
  engine::Subscription changed_;
};

// The element of a per-language list in the current language ("" for an empty list).
std::string InCurrentLanguage(const std::vector<std::string>& texts);

}  // namespace nf
