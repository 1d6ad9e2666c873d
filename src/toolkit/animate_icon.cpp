// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/animate_icon.h"

#include "engine/random.h"
#include "engine/resources.h"

namespace nf {

// Plays a blink by stepping through a list of sprites from one endless routine. StartBlinking
// launches Ticks, which uses awaiting to switch between showing frames and waiting for a random
// draw; StopBlinking ends the routine and leaves one frame on display. LasticFrames builds such a
// list, skipping sprites that do not load.
std::vector<engine::SpriteRef> AnimateIcon::LasticFrames() {
  std::vector<engine::SpriteRef> frames;
  for (const char* name : {"lastic", "lastic_blink_1", "lastic_blink_2", "lastic_blink_1"})
    if (auto s = engine::Resources::LoadSprite(name)) frames.push_back(s);
  return frames;
}

void AnimateIcon::Show(int frame) {
  if (spriteIcon && frame >= 0 && frame < static_cast<int>(animlastic.size()))
    spriteIcon->SetSprite(animlastic[frame]);
}

void AnimateIcon::StartBlinking() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  blinking_ = true;
  routine_ = StartRoutine(Ticks());
}

void AnimateIcon::StopBlinking() {
  StopRoutine(routine_);
  blinking_ = false;
  if (!animlastic.empty()) Show(indexframe < static_cast<int>(animlastic.size()) ? indexframe : 0);
  awaiting = true;
}

engine::Routine AnimateIcon::Ticks() {
  for (;;) {
    if (awaiting) {
      if (indexframe < static_cast<int>(animlastic.size())) {
        Show(indexframe);
        ++indexframe;
      } else {
        // With four frames the ticks show 0, 1, 2 and 3, then this branch shows 0 again and ends
        // the blink.
        Show(0);
        indexframe = 0;
        awaiting = false;
      }
    } else if (engine::Random::DecorRange(0, random > 0 ? random : 1) == 0) {
      awaiting = true;
    }
    co_await engine::WaitSeconds{0.1};
  }
}

}  // namespace nf
