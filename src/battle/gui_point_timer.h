// SPDX-License-Identifier: GPL-3.0-or-later
// The status line above the seas: the turn countdown and the turn message ("Your turn", the start
// countdown, "Thinks..." while another player aims, the result at the end).
//
// Node tree made by MakeGUIPointTimer (the node itself is the measured Frame, hung from the top
// of its parent):
//   GUIPointTimer                 GUIPointTimer; the status ribbon
//     ImageMarkTextLevel          the mark behind the message (hidden)
//     text_turn                   levelcpu: the turn message (hidden while empty)
//     text_timer                  timer: the countdown, "--:--" without a time limit
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

// The countdown's usual colour: a pale ice white that reads clearly on the navy ribbon (the last
// ten seconds turn it red).
inline constexpr engine::Color kTimerDefaultColor{0.94f, 0.97f, 1.0f, 1.0f};

class GUIPointTimer : public engine::Component {
 public:
  // The ribbon behind the turn and the clock takes the theme's colour; its texts stay white.
  void SetRibbonColor(engine::Color color);
  engine::Handle<engine::Node> Frame;
  engine::Handle<engine::Text> timer;
  engine::Handle<engine::Text> levelcpu;
  engine::Handle<engine::Image> ImageMarkTextLevel;
  engine::Color timerdefaultcolor = kTimerDefaultColor;

  // Shows the countdown text in a colour; "0" stands for no time limit and reads "--:--".
  void SetTimerText(const std::string& text, engine::Color color);
  // Only the colour of the countdown.
  void SetTimerText(engine::Color color);
  // Stops the thinking animation and shows the message; an empty message hides the label. A line
  // longer than kLineGlyphs (a long name) is cut with "…" at a readable size; a tap on the ribbon
  // then shows the whole message as a popup.
  void SetTextLevel(const std::string& str);
  static constexpr int kLineGlyphs = 22;
  // The message as it was given, and whether the ribbon shows it cut.
  const std::string& FullText() const { return fulltext_; }
  bool TextCut() const { return cut_; }
  void ShowFullText();
  // "Thinks", "Thinks.", "Thinks..", "Thinks...", round again every half second until the next
  // SetTextLevel.
  void SetTextLevelRunThink();
  bool Thinking() const { return static_cast<bool>(think_); }

 protected:
  void OnDisable() override { think_ = {}; }

 private:
  engine::Routine Think();
  std::string fulltext_;
  bool cut_ = false;
  engine::RoutineId think_;
};

GUIPointTimer& MakeGUIPointTimer(engine::Node& parent);

}  // namespace nf
