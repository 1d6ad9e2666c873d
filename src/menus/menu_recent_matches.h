// SPDX-License-Identifier: GPL-3.0-or-later
// MenuRecentMatches: the matches kept on this device, newest first, each a row with its date, the
// player's result, the names of its seats and a "Replay" button. Reached from the best players.
//
// Node tree made by MakeMenuRecentMatches:
//   MenuRecentMatches                 this screen; its Panel
//     title, button_closepanel
//     list/viewport/content           emptylabel (first child), then match_0, match_1, ...
//       match_N/text, match_N/button_replay
#pragma once

#include <functional>
#include <vector>

#include "core/finished_matches.h"
#include "engine/button.h"
#include "engine/node.h"
#include "toolkit/mono_panel.h"

namespace nf {

class MenuRecentMatches : public MonoPanel {
 public:
  static constexpr float kRowHeight = 190;

  engine::Handle<engine::Button> button_closepanel;
  engine::Handle<engine::Node> content, emptylabel;
  // Opens the replay of a kept match; `back` is run when the replay is left. False when the
  // match could not be shown.
  std::function<bool(const GameState& final, std::function<void()> back)> openReplay;
  // Where the close button leads (the best players).
  std::function<void()> onClose;

  void PanelStart() override;
  // Reads the kept matches again and shows the screen.
  void ActionShowRecent();
  void ActionReplay(std::size_t row);
  // The rows again in the current language (their result words); the screen stays as it is.
  void RefreshLanguage();
  // The rows on the screen, in order.
  const std::vector<FinishedMatch>& Matches() const { return matches_; }

 private:
  void Fill();
  bool started_ = false;
  std::vector<FinishedMatch> matches_;
  std::vector<engine::Handle<engine::Node>> rows_;
};

MenuRecentMatches& MakeMenuRecentMatches(engine::Node& parent);

// One line of a kept match for the list: "2026/12/25 10:04 · WIN".
std::string RecentMatchHeadline(const FinishedMatch& match);

}  // namespace nf
