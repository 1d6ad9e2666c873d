// SPDX-License-Identifier: GPL-3.0-or-later
// AnimateIcon: the robot's blinking avatar. Every 0.1 s it shows the next frame of a blink; after
// a blink it waits a random while (a chance of one in `random` per tick) before the next one.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/sprite.h"

namespace nf {

class AnimateIcon : public engine::Component {
 public:
  std::vector<engine::SpriteRef> animlastic;  // the frames of one blink
  engine::Handle<engine::Image> spriteIcon;
  int random = 5;
  int indexframe = 0;
  bool awaiting = true;     // a blink is under way
  float ScaleTimer = 0.2f;  // carried with the scene's values; nothing reads it

  void StartBlinking();
  void StopBlinking();
  bool Blinking() const { return blinking_; }

  // The frames the game ships for the robot: animlastic of the animation table.
  static std::vector<engine::SpriteRef> LasticFrames();

 protected:
  void OnDisable() override { blinking_ = false; }

 private:
  engine::Routine Ticks();
  void Show(int frame);
  engine::RoutineId routine_;
  bool blinking_ = false;
};

}  // namespace nf
