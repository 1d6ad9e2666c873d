// SPDX-License-Identifier: GPL-3.0-or-later
// A finished match kept on the device and played again on the battle screen, reached from the
// match's score board and from the recent matches under the best players.
#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "battle/read_only_battle.h"
#include "battle/replay_player.h"
#include "core/finished_matches.h"
#include "core/save_controller.h"
#include "engine/key_focus.h"
#include "platform/json_form.h"
#include "platform/services.h"
#include "rules/match_replay.h"

namespace nf::testing {
namespace {

using platform::json::ToText;

class ReplayScene : public SceneFixture {
 protected:
  ReplayPlayer& Player() { return *scene->replayPlayer; }
  // A robot match in which a robot plays the human's seat too, to its end.
  void PlayARobotMatch() {
    Config().configSystem.speedrobot = -0.2f;
    StartFromMenu("button_single", 3);
    State().players->playerslist[0]->dataplayer->playertype = PlayerType::CPU;
    ASSERT_TRUE(StepUntil([&] { return Core().flagslocal.stopgame; }, 5000, 0.5, 0.1));
    app->Step(3);  // the score board fades in
  }
  // What a replay reproduces of a state: the seas and the shots.
  static std::string Play(const GameState& state) {
    std::string text;
    for (const auto& sea : state.dataField) text += ToText(*sea);
    for (const auto& entry : state.historylist) text += ToText(entry);
    return text;
  }
  void Press(const std::string& control) {
    Tap("ReadOnlyBattle/controls/replay/buttons/" + control);
    app->Step(0.05);
  }
};

TEST_F(ReplayScene, TheEndedMatchIsReplayedFromItsBoardAndFromTheRecentMatches) {
  PlayARobotMatch();
  const GameState final = platform::json::DeepCopy(State());
  const auto kept = FinishedMatches::List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Play(*kept[0].gamestate), Play(final));
  const MatchReplay replay(final);
  ASSERT_GT(replay.Shots(), 20);

  // From the board: the replay opens on the starting fleets and plays at 1x.
  Tap("MenuScore/endbuttons/button_replay");
  ASSERT_TRUE(Player().Running());
  EXPECT_FALSE(Visible("MenuScore/endbuttons/button_replay"));
  EXPECT_EQ(Play(*Player().Shown()), Play(replay.StateAt(0)));
  EXPECT_TRUE(Player().Playing());
  app->Step(ReplayPlayer::kShotSeconds * 2 + 0.1);
  EXPECT_EQ(Player().Shot(), 2);

  // The keys: pause, forward, back and forward again give the same state as straight from the
  // start; the speed goes up to 8x and no further.
  app->Key("Space");
  EXPECT_FALSE(Player().Playing());
  for (const char* key : {"Right", "Right", "Left", "Right"}) app->Key(key);
  EXPECT_EQ(Player().Shot(), 4);
  EXPECT_EQ(ToText(*Player().Shown()), ToText(replay.StateAt(4)));
  for (int i = 0; i < 6; ++i) app->Key("=");
  EXPECT_EQ(Player().Speed(), 8.0f);
  EXPECT_EQ(TextOf("ReadOnlyBattle/controls/replay/progress/value"),
            "4 / " + std::to_string(replay.Shots()));

  // The mouse or a finger on the controls: one back, then play and pause.
  Press("button_stepback");
  EXPECT_EQ(Player().Shot(), 3);
  Press("button_play");
  app->Step(ReplayPlayer::kShotSeconds / 8 * 3 + 0.05);
  Press("button_play");
  EXPECT_EQ(Player().Shot(), 6);
  EXPECT_EQ(ToText(*Player().Shown()), ToText(replay.StateAt(6)));

  // With a control framed by the keyboard, Space presses it as Enter does, and does not play;
  // once the pointer has hidden the frame, Space plays and pauses again and the arrows step.
  auto& focus = *app->scene().FindActiveBySuffix("KeyFocus")->GetComponent<engine::KeyFocus>();
  for (int i = 0; i < 30 && !(focus.focused() && focus.focused()->name() == "button_stepforward");
       ++i)
    app->Key("Tab");
  ASSERT_TRUE(focus.focused() && focus.focused()->name() == "button_stepforward");
  app->Key("Space");
  EXPECT_EQ(Player().Shot(), 7);
  EXPECT_FALSE(Player().Playing());
  app->Key("Return");
  EXPECT_EQ(Player().Shot(), 8);
  // The arrows move the frame then and leave the shot alone; J and L still step.
  app->Key("Right");
  ASSERT_TRUE(focus.focused());
  EXPECT_EQ(focus.focused()->name(), "button_speed");
  app->Key("Left");
  ASSERT_TRUE(focus.focused());
  EXPECT_EQ(focus.focused()->name(), "button_stepforward");
  EXPECT_EQ(Player().Shot(), 8);
  app->Key("J");
  EXPECT_EQ(Player().Shot(), 7);
  app->Key("L");
  EXPECT_EQ(Player().Shot(), 8);
  // On the progress bar Left and Right step one shot, as they do with nothing framed.
  for (int i = 0; i < 30 && !(focus.focused() && focus.focused()->name() == "slider"); ++i)
    app->Key("Tab");
  ASSERT_TRUE(focus.focused() && focus.focused()->name() == "slider");
  app->Key("Left");
  EXPECT_EQ(Player().Shot(), 7);
  app->Key("Right");
  app->Key("Right");
  EXPECT_EQ(Player().Shot(), 9);
  EXPECT_EQ(focus.focused()->name(), "slider");
  // Once the pointer has hidden the frame the arrows step the replay again.
  Press("button_stepback");
  EXPECT_EQ(focus.focused(), nullptr);
  EXPECT_EQ(Player().Shot(), 8);
  app->Key("Right");
  EXPECT_EQ(Player().Shot(), 9);
  EXPECT_EQ(focus.focused(), nullptr);
  app->Key("Left");
  app->Key("Left");
  EXPECT_EQ(focus.focused(), nullptr);
  EXPECT_EQ(Player().Shot(), 7);
  app->Key("Space");
  EXPECT_TRUE(Player().Playing());
  app->Key("Space");
  EXPECT_FALSE(Player().Playing());

  // The end is the match as it ended.
  app->Key("End");
  EXPECT_EQ(Play(*Player().Shown()), Play(final));

  // Escape leaves for the board again, over the match's own screen; nothing was saved.
  app->Key("Escape");
  app->Step(0.5);
  EXPECT_FALSE(Player().Running());
  EXPECT_TRUE(Visible("MenuScore/endbuttons/button_replay"));
  EXPECT_EQ(ToText(State()), ToText(final));
  EXPECT_FALSE(platform::Services::Store().HasKey(SaveController::SlotKey(GameType::Single)));
  EXPECT_EQ(FinishedMatches::List().size(), 1u);

  // From the main menu: the best players, the recent matches, a replay, and back to the list.
  Tap("MenuScore/endbuttons/button_tomenu");
  app->Step(0.5);
  Tap("MenuMain/button_topscorelocal");
  app->Step(0.5);
  Tap("MenuScore/button_recent");
  app->Step(0.5);
  ASSERT_TRUE(Visible("MenuRecentMatches/list/viewport/content/match_0/button_replay"));
  EXPECT_NE(TextOf("MenuRecentMatches/list/viewport/content/match_0/text").find("Erasery_1"),
            std::string::npos);
  Tap("MenuRecentMatches/list/viewport/content/match_0/button_replay");
  ASSERT_TRUE(Player().Running());
  Press("button_back");
  app->Step(0.5);
  EXPECT_FALSE(Player().Running());
  EXPECT_TRUE(Visible("MenuRecentMatches/list/viewport/content/match_0/button_replay"));
}

}  // namespace
}  // namespace nf::testing
