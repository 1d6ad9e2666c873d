// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/chain_text.h"

#include "engine/font.h"
#include "engine/node.h"

namespace nf {

// Types a text out by rewriting the label at each step, the unrevealed tail wrapped in a fully
// transparent colour. SetTextChain stores the text in nowtext and starts Reveal, which reads it
// there; OnDisable completes a reveal cut short.
std::string ChainText::PartlyShown(const std::string& text, std::size_t k) {
  // k counts characters while size() counts bytes, so the cut never splits a multi-byte character.
  const std::string shown = engine::Utf8Prefix(text, k);
  return shown + "<color=#77777700>" + text.substr(shown.size()) + "</color>";
}

void ChainText::Awake() {
  if (!label) label = GetComponent<engine::Text>();
}

void ChainText::OnEnable() {
  if (AutoAnime && label) SetTextChain(label->text());
}

void ChainText::OnDisable() {
  // A reveal cut short still leaves the whole text on display.
  if (running_ && label) label->SetText(nowtext);
  running_ = false;
}

void ChainText::SetTextChain(const std::string& text) {
  if (!isActiveAndEnabled()) return;
  nowtext = text;
  // Two reveals at once would both write the label.
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Reveal());
}

engine::Routine ChainText::Reveal() {
  co_await engine::WaitSeconds{waitseconds};
  const std::size_t length = engine::Utf8Length(nowtext);
  for (std::size_t k = 0; k < length; ++k) {
    if (label) label->SetText(PartlyShown(nowtext, k));
    co_await engine::WaitSeconds{seconds};
  }
  if (label) label->SetText(nowtext);
  running_ = false;
}

}  // namespace nf
