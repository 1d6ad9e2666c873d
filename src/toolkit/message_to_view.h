// SPDX-License-Identifier: GPL-3.0-or-later
// MessageToView: keeps a speech bubble's background on screen. A bubble under an icon near a side
// of the screen slides its background inwards until its edge touches the screen edge; the
// pointer stays under the icon.
#pragma once

#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class MessageToView : public engine::Component {
 public:
  engine::Handle<engine::Node> bgimage;  // the background that moves

 protected:
  void LateUpdate() override;
};

}  // namespace nf
