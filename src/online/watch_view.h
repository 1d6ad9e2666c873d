// SPDX-License-Identifier: GPL-3.0-or-later
// WatchView: an online table watched live by a player without a seat. It polls the table once a
// second and shows it through the read-only battle screen, every new shot with its effects, and
// ends with the result. The watched table is never the hub's match: nothing of it is saved,
// charged or sent.
//
// Node tree made by MakeWatchView: the component on a node of its own, "WatchView", which stays
// active to poll, and in the read-only battle's controls:
//   watch                   shown only while a table is watched
//     status/Text           "Live" while the match runs, "Battle is over" at its end
//     button_back           "Leave": back to the online screen
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/text.h"
#include "online/watch_client.h"

namespace nf {

class NetController;
class MenuController;

// The battle screen shown read-only, as the watch view drives it (the scene wires it to the
// battle's read-only view).
struct WatchScreen {
  std::function<bool(const GameState&)> open;  // false: the table cannot be shown
  std::function<bool(const GameState&)> show;  // a newer table, its newest shot played
  std::function<void(const std::string&)> caption;
  std::function<void()> close;
  std::function<bool()> isOpen;
  engine::Handle<engine::Node> controls;  // where the view's own controls go
};

class WatchView : public engine::Component {
 public:
  WatchScreen screen;
  engine::Handle<NetController> netController;
  MenuController* menuController = nullptr;
  engine::Handle<engine::Node> bar;  // "watch" in the read-only battle's controls
  engine::Handle<engine::Button> button_back;
  engine::Handle<engine::Text> status;

  // Starts watching the table `game_id`; the battle screen opens with its first answer.
  void Watch(const std::string& game_id);
  // Stops watching, closes the view and returns to the online screen with `why` (when given).
  void Leave(const std::string& why = {});
  bool Watching() const { return !game_id_.empty(); }
  const std::string& GameId() const { return game_id_; }
  // The match on view has ended; no more polls.
  bool Ended() const { return ended_; }
  // One poll's answer.
  void Take(WatchAnswer answer, std::optional<GameState> table);

  // The match on view has ended: recorded so, or fewer than two players left in it.
  static bool Over(const GameState& table);
  // The status line: the shot count while the match runs, the winner at its end.
  static std::string Caption(const GameState& table);

 protected:
  void Update() override;

 private:
  // Other controls of the read-only battle (a replay's), hidden while a table is watched.
  std::vector<engine::Handle<engine::Node>> hidden_;
  std::string game_id_;
  std::string shown_;  // what of the table on view the screen shows
  bool asking_ = false;
  double askedAt_ = 0;
  bool ended_ = false;
  double next_ = 0;
  int failures_ = 0;
};

WatchView& MakeWatchView(engine::Node& parent, WatchScreen screen);

}  // namespace nf
