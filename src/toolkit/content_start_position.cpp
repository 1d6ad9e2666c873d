// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/content_start_position.h"

namespace nf {

// Returns the box to its anchor, then a second later sets its height to what the text prefers.
void AutoResizeContentForText::OnEnable() {
  rectTransform().SetAnchoredPosition({0, 0});
  StartRoutine(Resize());
}

engine::Routine AutoResizeContentForText::Resize() {
  co_await engine::WaitSeconds{1};
  if (TextComponent) rectTransform().SetSizeDelta({0, TextComponent->preferredHeight()});
}

}  // namespace nf
