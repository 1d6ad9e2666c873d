// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_env_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "battle/battle_pictures.h"
#include "battle/battle_theme.h"
#include "core/core_config_controller.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace nf {

namespace {
// MakeGUIEnvController gives both strips this width, and ReDrawBG never sizes them below it, so a
// narrow window crops the waves instead of squeezing them.
constexpr float kWaveWidth = 2520;  // the waves' width on the portrait reference
}  // namespace

// Each position is set first and then read back as the rest position that Animate adds its offsets
// to. After a size change this has to run again, or the pictures would go on swaying around the
// old corners.
void GUIEnvController::ReDrawBG() {
  const engine::Vec2 screen = scene().screenSize();
  const float w = screen.x, h = screen.y;
  if (sun) sun->rectTransform().SetPosition({w, h, 0});
  if (cloud) {
    cloud->rectTransform().SetPosition({0, h, 0});
    startposcloud = cloud->rectTransform().position();
  }
  // The waves span the whole width, however wide the window, with room for their sway.
  for (engine::Image* strip : {wave.get(), subwave.get()}) {
    if (!strip) continue;
    auto& rt = strip->rectTransform();
    // The size delta is in local units, so the screen width is divided by the world scale, clamped
    // to keep a zero scale out of the division. At w = 1920 and scale 0.5 the strip becomes 2112 /
    // 0.5 = 4224 wide. The extra tenth leaves w / 20 on each side, more than the largest sway of w
    // / 40.
    const float scale = std::max(1e-3f, rt.lossyScale().x);
    rt.SetSizeDelta({std::max(kWaveWidth, w * 1.1f / scale), rt.sizeDelta().y});
  }
  if (wave) {
    wave->rectTransform().SetPosition({w / 2, 0, 0});
    startposwave = wave->rectTransform().position();
  }
  if (subwave) {
    subwave->rectTransform().SetPosition({w / 2, subwave->rectTransform().lossyScale().y * 10, 0});
    startpossubwave = subwave->rectTransform().position();
  }
}

void GUIEnvController::SetLook(const BattleLook& look) {
  if (sun) sun->SetColor(look.colorsun);
  if (cloud) cloud->SetColor(look.colorcloud);
  if (wave) wave->SetColor(look.colorwave);
  if (subwave) subwave->SetColor(look.colorwave);
}

void GUIEnvController::Update() {
  // Switching the setting off leaves the pictures where the last step put them until ReDrawBG
  // runs.
  if (!CoreConfigController::CoreBuild().configSystem.animatebg) return;
  Animate(engine::Time::time());
}

void GUIEnvController::Animate(double t) {
  const engine::Vec2 screen = scene().screenSize();
  const int w = static_cast<int>(screen.x);
  // A zero width would make the wave period below zero and divide by it.
  if (w <= 0) return;
  constexpr double two_pi = 2 * std::numbers::pi;
  timer = static_cast<float>(t);
  // The turn adds up per call, while the waves and the cloud are computed from t alone, so
  // repeating a step with the same t moves only the sun.
  if (sun) sun->rectTransform().SetLocalRotationZ(sun->rectTransform().localRotationZ() - 0.05f);
  // One swing takes w / 200 seconds: 9.6 at a width of 1920, with the wave moving 24 to each side
  // and the under-wave 48.
  const double wavephase = std::sin(two_pi * t / (w / 200.0));
  if (wave) {
    engine::Vec3 p = startposwave;
    p.x += static_cast<float>(wavephase * (w / 80));
    wave->rectTransform().SetPosition(p);
  }
  if (subwave) {
    engine::Vec3 p = startpossubwave;
    p.x += static_cast<float>(wavephase * (w / 40));
    subwave->rectTransform().SetPosition(p);
  }
  if (cloud) {
    engine::Vec3 p = startposcloud;
    // The cycle lasts w seconds and reaches a full width either way. At 1920 the cloud is at the
    // right edge after 480 seconds, back at 960, and then passes out beyond the left edge.
    p.x += static_cast<float>(std::sin(two_pi * t / w) * w);
    cloud->rectTransform().SetPosition(p);
  }
}

namespace {

engine::Image& AddPicture(engine::Node& parent, const std::string& name, const std::string& picture,
                          engine::Vec2 size, engine::Vec2 pivot) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetAnchors({0, 0}, {0, 0});
  n.rectTransform().SetPivot(pivot);
  n.rectTransform().SetSizeDelta(size);
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece(picture));
  image.SetRaycastTarget(false);
  return image;
}

}  // namespace

// Only sizes and pivots are set here. The places come from ReDrawBG, which must have run before
// Animate has valid rest positions.
GUIEnvController& MakeGUIEnvController(engine::Node& parent) {
  engine::Node& panel = parent.AddChild("GUIEnvController");
  panel.rectTransform().Stretch();
  auto& env = panel.AddComponent<GUIEnvController>();
  env.EnverPanel = panel;
  // The sun's centre sits on the corner, so a quarter of it shows while it turns.
  env.sun = AddPicture(panel, "sun", "battle/sun", {400, 400}, {0.5f, 0.5f});
  env.cloud = AddPicture(panel, "cloud", "battle/cloud", {480, 240}, {0.5f, 1});
  env.subwave = AddPicture(panel, "subwave", "battle/under_wave", {kWaveWidth, 200}, {0.5f, 0});
  env.wave = AddPicture(panel, "wave", "battle/wave", {kWaveWidth, 160}, {0.5f, 0});
  return env;
}

}  // namespace nf
