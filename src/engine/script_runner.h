// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted runner: drives an App on its virtual clock from a text file, one command a line.
//
//   wait SECONDS          advance the clock in frames of 1/60 s
//   tap PATH              press and release at the centre of the first active, visible node whose
//                         name path ends with PATH (names joined by "/")
//   press X Y / move X Y / release    raw finger events in screen points (origin bottom-left)
//   mouse-press X Y / mouse-move X Y / mouse-release    the same with the mouse
//   key NAME              a key by its SDL name (Left, Return, Escape, Tab, R, 1, Space);
//                         Shift+NAME holds Shift
//   shot FILE.png         write a screenshot
//   dump FILE.json        the active node tree: path, text, active, interactable, value, rectangle
//   state FILE.json       the current game state in its JSON form
//   expect-text PATH TEXT fail unless that node shows exactly TEXT
//   type TEXT             enter TEXT into the focused input field (tap the field first)
//   wait-until PATH TEXT SECONDS    advance the clock until that node shows exactly TEXT; fail
//                         when it does not within SECONDS (PATH and TEXT quoted when they hold
//                         spaces)
//   # ...                 a comment (blank lines too)
// A PATH or TEXT with spaces may be written in double quotes; for tap and state the rest of the
// line is taken as it stands. Relative files are taken from the working directory.
//
// With realTime the clock runs at the wall clock's pace: a wait of one second takes one second,
// so a script can talk to a live server and two scripted devices can play each other.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace engine {

class App;
class Node;

class ScriptRunner {
 public:
  explicit ScriptRunner(App& app) : app_(app) {}

  // The game state's JSON text for `state`; without it `state` fails with a clear reason.
  std::function<std::optional<std::string>()> stateJson;
  // The clock keeps the wall clock's pace instead of running as fast as it can.
  bool realTime = false;

  // Runs every line; true when all ran and every expectation held. On failure error() names the
  // line number, the line and the reason.
  bool Run(std::istream& script, const std::string& name = "script");
  bool RunFile(const std::string& file);
  const std::string& error() const { return error_; }

  // The dump of the active tree, as `dump` writes it.
  std::string Dump() const;
  // The first active, visible node whose path ends with `path`.
  Node* FindVisible(const std::string& path) const;
  // The text a node shows: its own label, an input field's shown text, or the first label below.
  static std::optional<std::string> ShownText(const Node& node);

 private:
  bool Line(const std::string& line, std::string& reason);
  // Moves the clock on by `seconds` in frames of at most 1/60 s (at the wall clock's pace when
  // realTime), stopping early once `until` holds.
  void Advance(double seconds, const std::function<bool()>& until = {});
  App& app_;
  std::string error_;
};

}  // namespace engine
