// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/rating_star_controller.h"

#include <algorithm>

#include "engine/image.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "toolkit/menu_builders.h"

namespace nf {

// Turns a fraction into the width of the filled strip. FillRating and FillRatingFast both clamp
// the fraction, measure the bar anew and stop a running fill, which would otherwise go on
// overwriting the width. FillRating then starts the Fill routine, or sets the width directly when
// smoothing is off or the bar is not active.
float ratingstarcontroller::Measure() {
  widthparent = rectTransform().rect().width;
  return widthparent;
}

float ratingstarcontroller::FilledWidth() const {
  return starsline ? starsline->rectTransform().sizeDelta().x : 0;
}

void ratingstarcontroller::SetWidth(float width) {
  if (!starsline) return;
  auto& rt = starsline->rectTransform();
  rt.SetSizeDelta({width, rt.sizeDelta().y});
}

void ratingstarcontroller::FillRating(float rating) {
  const float target = std::clamp(rating, 0.0f, 1.0f) * Measure();
  if (!smoothfill || !isActiveAndEnabled()) {
    StopRoutine(fill_);
    SetWidth(target);
    return;
  }
  StopRoutine(fill_);
  // Starts from the width now on screen, so an interrupted fill goes on without a jump: on a bar
  // 400 wide, stopped at 120, a rating of 0.75 runs from 120 to 300.
  fill_ = StartRoutine(Fill(FilledWidth(), target));
}

void ratingstarcontroller::FillRatingFast(float rating) {
  StopRoutine(fill_);
  SetWidth(std::clamp(rating, 0.0f, 1.0f) * Measure());
}

engine::Routine ratingstarcontroller::Fill(float from, float to) {
  // Linear in the time elapsed, one step per frame at its end, landing exactly on the end value.
  float elapsed = 0;
  // With a ScaleTimer of 0 or less the loop is skipped and the end value is set at once.
  while (elapsed < ScaleTimer) {
    SetWidth(from + (to - from) * (ScaleTimer > 0 ? elapsed / ScaleTimer : 1));
    co_await engine::EndOfFrame{};
    elapsed += engine::Time::deltaTime();
  }
  SetWidth(to);
}

ratingstarcontroller& MakeRatingStarController(engine::Node& parent, engine::Vec2 size) {
  engine::Node& bar = parent.AddChild("rating");
  bar.rectTransform().SetSizeDelta(size);
  // The empty stars: the row of stars drawn faint, the filled part over it in gold.
  auto& back = bar.AddComponent<engine::Image>();
  back.SetSprite(engine::Resources::LoadSprite("menu/slider_track"));
  back.SetType(engine::Image::Type::Sliced);
  back.SetRaycastTarget(false);
  engine::Node& line = bar.AddChild("starsline");
  auto& rt = line.rectTransform();
  // Both horizontal anchors are at the left edge, so sizeDelta.x is the strip's width itself;
  // SetWidth and FilledWidth depend on that.
  rt.SetAnchors({0, 0}, {0, 1});
  rt.SetPivot({0, 0.5f});
  rt.SetSizeDelta({0, 0});
  auto& fill = line.AddComponent<engine::Image>();
  fill.SetSprite(engine::Resources::LoadSprite("menu/slider_fill"));
  fill.SetType(engine::Image::Type::Sliced);
  fill.SetColor(engine::Color::Bytes(255, 209, 102));
  fill.SetRaycastTarget(false);
  engine::Node& next = bar.AddChild("nextexp");
  next.rectTransform().Stretch();
  auto& label = menus::MakeLabel(next, "", "", 30);
  auto& rating = bar.AddComponent<ratingstarcontroller>();
  rating.starsline = &line;
  rating.nextexp = &label;
  return rating;
}

}  // namespace nf
