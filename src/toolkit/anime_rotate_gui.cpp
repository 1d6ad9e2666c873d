// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/anime_rotate_gui.h"

#include <cmath>

#include "engine/node.h"

namespace nf {

namespace {
// The shortest signed turn from a to b in degrees, in (-180, 180]: a spherical blend about one
// axis takes the short way round.
float ShortTurn(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}
}  // namespace

void AnimeRotateGUI::OnEnable() {
  if (!AutoAnime) return;
  rectTransform().SetLocalRotationZ(From.z);
  RunAnime();
}

void AnimeRotateGUI::RunAnime() {
  if (!isActiveAndEnabled()) return;
  StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Rotate());
}

void AnimeRotateGUI::RunAnimeTo(engine::Vec3 to) {
  To = to;
  RunAnime();
}

engine::Routine AnimeRotateGUI::Rotate() {
  auto& rt = rectTransform();
  co_await engine::FixedStep{};
  co_await engine::WaitSeconds{WaitBefore};
  float elapsed = 0;
  while (elapsed < Timer) {
    const float current = rt.localRotationZ();
    const float k = animationCurve.Evaluate(elapsed / Timer);
    rt.SetLocalRotationZ(current + ShortTurn(current, To.z) * k);
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  rt.SetLocalRotationZ(To.z);
  running_ = false;
}

}  // namespace nf
