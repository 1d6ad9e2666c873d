// SPDX-License-Identifier: GPL-3.0-or-later
// ChainText: a typewriter reveal. The label shows one more character every `seconds`; the rest
// of the text is laid out but invisible, so the lines do not jump while it types.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/text.h"

namespace nf {

class ChainText : public engine::Component {
 public:
  bool AutoAnime = false;  // reveal the label's current text each time the object is enabled
  float seconds = 0.1f;
  float waitseconds = 0;
  std::string nowtext;
  engine::Handle<engine::Text> label;

  // Reveals `text` (only while active).
  void SetTextChain(const std::string& text);
  bool Running() const { return running_; }

  // What the label shows with the first k characters visible.
  static std::string PartlyShown(const std::string& text, std::size_t k);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Reveal();
  engine::RoutineId routine_;
  bool running_ = false;
};

}  // namespace nf
