// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/message_to_view.h"

#include "engine/scene.h"

namespace nf {

void MessageToView::LateUpdate() {
  if (!bgimage) return;
  auto& bg = bgimage->rectTransform();
  const float screenWidth = scene().screenSize().x;
  const float w = bg.rect().width * bg.lossyScale().x;
  const float x = rectTransform().position().x;
  const float y = bg.position().y;
  // The background's pivot may sit anywhere along its width; centre it by its own rectangle.
  const float pivotShift = (bg.pivot().x - 0.5f) * w;
  float centre = x;
  if (x > 0 && x - w / 2 < 0)
    centre = w / 2;
  else if (x + w / 2 > screenWidth && x < screenWidth)
    centre = screenWidth - w / 2;
  const engine::Vec3 want{centre + pivotShift, y, 0};
  if (!(bg.position() == want)) bg.SetPosition(want);
}

}  // namespace nf
