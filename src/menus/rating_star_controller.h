// SPDX-License-Identifier: GPL-3.0-or-later
// ratingstarcontroller: the star bar of a rank's progress. The filled part (starsline) is the
// fraction of the bar's own width; FillRating grows or shrinks it over ScaleTimer seconds,
// FillRatingFast sets it at once.
//
// Node tree made by MakeRatingStarController:
//   rating                 the bar (its empty stars)
//     starsline            the filled stars, hanging from the left edge
//     nextexp              the experience at which the next rank begins
#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

class ratingstarcontroller : public engine::Component {
 public:
  engine::Handle<engine::Node> starsline;
  float ScaleTimer = 0.3f;
  engine::Handle<engine::Text> nextexp;
  float widthparent = 0;  // the bar's full width as last measured
  bool smoothfill = true;

  // `rating` is a fraction from 0 to 1 (clamped); animated while the bar is on screen.
  void FillRating(float rating);
  void FillRatingFast(float rating);
  // The filled width now.
  float FilledWidth() const;

 private:
  float Measure();
  void SetWidth(float width);
  engine::Routine Fill(float from, float to);
  engine::RoutineId fill_;
};

ratingstarcontroller& MakeRatingStarController(engine::Node& parent, engine::Vec2 size);

}  // namespace nf
