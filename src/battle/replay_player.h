// SPDX-License-Identifier: GPL-3.0-or-later
// The replay of a finished match on the read-only battle screen: the shots of its history one
// after the other from the starting fleets, with the usual beams, arrows and explosions, and the
// controls of a player: play and pause, one shot back or forward, the speed from 0.5x to 8x, and
// a progress bar with the shot on view that may be dragged. Leaving closes the view and hands
// back to whoever opened it.
//
// Controls (in the view's controls bar under "replay", shown while the replay runs; reached by
// finger, mouse and the keyboard's focus):
//   replay/progress/slider, progress/value     the shot on view, "12 / 87"
//   replay/buttons/button_back                 leave (Escape)
//   replay/buttons/button_stepback             one shot back (Left, J)
//   replay/buttons/button_play                 play or pause (Space, K)
//   replay/buttons/button_stepforward          one shot forward (Right, L)
//   replay/buttons/button_speed                the next speed, "1x" (+ and - step it up and down)
// Home and End go to the start and the end. While the keyboard's focus frames a control, Space
// presses it and the arrows move the frame, as on every other screen; Left and Right step the
// replay again once a pointer press has hidden the frame, or while the frame is on the progress
// bar. J, K and L always step and play.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "core/game_state.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/slider.h"
#include "engine/text.h"

namespace nf {

class MatchReplay;
class ReadOnlyBattle;

class ReplayPlayer : public engine::Component {
 public:
  static constexpr std::array<float, 5> kSpeeds = {0.5f, 1, 2, 4, 8};
  // Seconds between two shots at 1x.
  static constexpr float kShotSeconds = 1.2f;
  // The progress row (130), a gap and the row of buttons (130).
  static constexpr float kControlsHeight = 130 + 30 + 130;

  ReplayPlayer();
  ~ReplayPlayer() override;

  engine::Handle<ReadOnlyBattle> view;

  // Opens the view on the start of `final` and plays it at 1x. False (nothing opened) when the
  // match cannot be shown.
  bool Open(const GameState& final, std::function<void()> onLeave);
  void PlayPause();
  // `shots` forward (negative: back); the step forward plays the shot's effects.
  void Step(int shots);
  void SeekTo(int shot);
  // One speed up (+1) or down (-1).
  void ChangeSpeed(int step);
  void Leave();

  bool Running() const { return static_cast<bool>(replay_); }
  bool Playing() const { return playing_; }
  int Shot() const { return shot_; }
  int Shots() const;
  float Speed() const { return kSpeeds[speed_]; }
  // The state on view.
  const GameState* Shown() const;

  // The controls, made on the first start under their own node of the view's bar.
  engine::Handle<engine::Node> panel;
  engine::Handle<engine::Slider> progress;
  engine::Handle<engine::Text> progressvalue;
  engine::Handle<engine::Button> button_back, button_stepback, button_play, button_stepforward,
      button_speed;

 protected:
  void Update() override;

 private:
  void MakeControls();
  void ShowShot(int shot, bool animate);
  void Refresh();
  bool KeyDown(const std::string& key);
  std::unique_ptr<MatchReplay> replay_;
  std::function<void()> onLeave_;
  int shot_ = 0;
  bool playing_ = false;
  std::size_t speed_ = 1;
  float wait_ = 0;
  engine::Subscription keys_;
};

ReplayPlayer& MakeReplayPlayer(engine::Node& parent);

}  // namespace nf
