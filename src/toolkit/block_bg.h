// SPDX-License-Identifier: GPL-3.0-or-later
// BlockBG: a dimming blocker directly behind a dialog-like panel while the panel is shown. It
// fades in, takes every tap meant for what lies below and, with closeWithObject, closes the
// panel when tapped.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class BlockBG : public engine::Component {
 public:
  bool closeWithObject = false;
  engine::Color color = engine::Color::Clear();
  engine::Handle<engine::Node> pl;  // the blocker

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The shipped blocker ("prefBlockBG"): a plain image that takes taps.
engine::Node& MakeBlockBGObject(engine::Node& parent);

}  // namespace nf
