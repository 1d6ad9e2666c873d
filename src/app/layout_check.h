// SPDX-License-Identifier: GPL-3.0-or-later
// The layout check: looks at what the scene draws right now, the way the renderer walks it
// (draw order, opacity groups, clipping), and lists what a player would see as unfinished:
//   - text cut short: lines dropped at the bottom of a label, or a line running past its box;
//   - text running off the screen;
//   - two texts drawn over each other with nothing opaque drawn between them;
//   - a control (button, toggle, dropdown, slider, input field) less than 96 reference units
//     tall, or out of the screen;
//   - text that hardly stands out from what is drawn under it (from the screenshot's pixels, see
//     CheckContrast);
//   - pictures that were asked for by name and are missing (reported by the caller from the log,
//     see MissingPictureProblems).
// Every problem names the node by its path so it can be found in the code that builds it.
#pragma once

#include <string>
#include <vector>

#include "engine/app.h"

namespace nf {

struct LayoutProblem {
  enum class Kind {
    CutText,
    TextOffScreen,
    TextOverlap,
    SmallTarget,
    TargetOffScreen,
    LowContrast,
    Missing
  };
  Kind kind;
  std::string node;    // the path of the node at fault
  std::string detail;  // one sentence: what is wrong
};

// The smallest height of a control in reference units: a finger's width.
inline constexpr float kMinTouchTarget = 96;

// Everything wrong with what the app's scene shows now.
std::vector<LayoutProblem> CheckLayout(engine::App& app);

// The smallest contrast ratio (1 to 21, as for web pages) between a label and what lies under it;
// below it a label is hard to read on a phone held at arm's length.
inline constexpr float kMinContrast = 2.0f;

// Labels of the scene that hardly stand out from the pixels under them in `screenshot` (a PNG of
// the scene as it is now). Only labels drawn fully opaque with nothing drawn over them are judged;
// dimmed controls (not interactable) are meant to be faint.
std::vector<LayoutProblem> CheckContrast(engine::App& app, const std::string& screenshot);

// The problems for the log lines of missing pictures ("the picture NAME is missing").
std::vector<LayoutProblem> MissingPictureProblems(const std::vector<std::string>& logLines);

// "cut text", "overlap", ...: the kind as written in reports.
const char* KindName(LayoutProblem::Kind kind);
// One line: kind, node and detail.
std::string Describe(const LayoutProblem& problem);

}  // namespace nf
