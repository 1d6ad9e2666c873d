// SPDX-License-Identifier: GPL-3.0-or-later
// The avatar button of a player, with its status marks. The badges of the battle screen, the score
// tables and the online screens share it.
//
// Node tree made by MakePlayerIconGUI:
//   PlayerIcon                    PlayerIconGUI, Button, AnimateIcon (the robot's blink); the
//                                 touch area, grown round the picture when the picture is shown
//                                 smaller than a finger
//     picture                     the avatar's square of the given size, centred
//       ring                      a ring round the avatar
//       UserImage                 the avatar picture (AnimeFaderGUI for fading in)
//       turn                      it is this player's turn
//       pass / passcount          the player has passed turns, and how many
//       indicator                 red warning: out of the match or gone
//       ver                       verified account
//       turnir                    tournament player
//       victory                   winner
#pragma once

#include <functional>
#include <memory>

#include "core/player.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/text.h"

namespace nf {

class PlayerIconGUI : public engine::Component {
 public:
  // The least height and width of the touch area in reference units, however small the
  // picture is drawn.
  static constexpr float kMinTouchTarget = 96;

  engine::Handle<engine::Image> UserImage;
  engine::Handle<engine::Image> ring;
  engine::Handle<engine::Node> turn, pass, indicator, ver, turnir, victory;
  engine::Handle<engine::Text> passcount;
  engine::Handle<engine::Node> picture;
  float picturesize = 0;  // the picture's side in the icon's own units
  // The picture made from a downloaded avatar, and the downloaded picture itself; the icon owns
  // both, so they go when the icon goes.
  engine::SpriteRef timesprite;
  std::shared_ptr<engine::Picture> texture2D;

  // Replaces whatever the button did on a click.
  void SetAction(std::function<void()> call);
  // No picture gives the default avatar; otherwise the picture fades in.
  void SetIconSprite(engine::SpriteRef sprite);
  // No texture gives the default avatar; otherwise the whole texture (pivot at its lower-left
  // corner) is shown, fading in when `smooth`.
  void SetIconTexture(std::shared_ptr<engine::Picture> texture, bool smooth);
  // Starts (true) or stops the robot's blinking avatar.
  void AnimateIcon(bool act);
  // Hides ver, turnir and indicator, then the turn-related marks.
  void HideElements();
  // Hides victory and pass.
  void HideTurnElements();
  // The marks of a player record: verified, tournament, passes, victory, and the red indicator
  // for a player out of the match or gone.
  void SetElements(const Player& player);
  // The avatar no longer catches touches and the button goes.
  void UncheckRayCast();

  // The picture shown now (for the screen's checks).
  engine::SpriteRef ShownSprite() const;

  // The touch area to at least kMinTouchTarget reference units each way as the icon is drawn
  // now (never smaller than the picture), keeping its centre; run after every layout.
  void FitTouchArea();

 protected:
  void LateUpdate() override { FitTouchArea(); }
  void OnDestroy() override;

 private:
  void FadeInImage();
};

PlayerIconGUI& MakePlayerIconGUI(engine::Node& parent, float size = 100);

}  // namespace nf
