// The layout check: looks at what the scene draws right now, the way the renderer walks it
// (draw order, opacity groups, clipping), and lists what a player would see as unfinished:
//   - text cut short: lines dropped at the bottom of a label, or a line running past its box;
//   - text running off the screen;
//   - two texts drawn over each other with nothing opaque drawn between them;
//   - a control (button, toggle, dropdown, slider, input field) less than 96 reference units
//     tall, or out of the screen;
//   - pictures that were asked for by name and are missing (reported by the caller from the log,
//     see MissingPictureProblems).
// Every problem names the node by its path so it can be found in the code that builds it.
#pragma once

#include <string>
#include <vector>

#include "engine/app.h"

namespace nf {

struct LayoutProblem {
  enum class Kind { CutText, TextOffScreen, TextOverlap, SmallTarget, TargetOffScreen, Missing };
  Kind kind;
  std::string node;    // the path of the node at fault
  std::string detail;  // one sentence: what is wrong
};

// The smallest height of a control in reference units: a finger's width.
inline constexpr float kMinTouchTarget = 96;

// Everything wrong with what the app's scene shows now.
std::vector<LayoutProblem> CheckLayout(engine::App& app);

// The problems for the log lines of missing pictures ("the picture NAME is missing").
std::vector<LayoutProblem> MissingPictureProblems(const std::vector<std::string>& logLines);

// "cut text", "overlap", ...: the kind as written in reports.
const char* KindName(LayoutProblem::Kind kind);
// One line: kind, node and detail.
std::string Describe(const LayoutProblem& problem);

}  // namespace nf
