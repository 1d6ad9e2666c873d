// SPDX-License-Identifier: GPL-3.0-or-later
// The decoration behind the battle: a sun turning in the top-right corner, a cloud drifting along
// the top and two waves rocking at the bottom. It moves only while the device setting animatebg
// is on, and is put back at rest at every match start.
//
// Node tree made by MakeGUIEnvController (fills its parent):
//   GUIEnvController              GUIEnvController; EnverPanel is this node
//     sun, cloud, subwave, wave
#pragma once

#include "engine/component.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"

namespace nf {

class GuiController;

class GUIEnvController : public engine::Component {
 public:
  engine::Handle<GuiController> guiController;
  engine::Handle<engine::Node> EnverPanel;
  engine::Handle<engine::Image> sun, cloud, wave, subwave;
  engine::Vec3 startposcloud, startposwave, startpossubwave;
  float timer = 0;

  // Sun at the top-right corner, cloud at the top-left, the wave at the bottom centre, the
  // under-wave ten of its scaled units above; these become the rest positions.
  void ReDrawBG();
  // One step of the animation at time t (seconds since the start).
  void Animate(double t);
  // The sun, the cloud and the waves in the tints of a theme (a pale moon at night, ink on paper).
  void SetLook(const struct BattleLook& look);

 protected:
  void Start() override { ReDrawBG(); }
  // A new window size moves the corners the decoration rests at.
  void OnRectTransformDimensionsChange() override { ReDrawBG(); }
  void Update() override;
};

GUIEnvController& MakeGUIEnvController(engine::Node& parent);

}  // namespace nf
