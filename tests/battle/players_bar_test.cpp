// SPDX-License-Identifier: GPL-3.0-or-later
// The players bar: badges, the status line, the hand-over panel and the opening of every turn by
// the type of the player whose turn it is; the decoration; the robot's call-out.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "battle/gui_controller.h"
#include "battle/gui_env_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/player_color.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "battle/screen_fixture.h"
#include "flow/timer_controller_component.h"
#include "platform/services.h"
#include "rules/logic.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/popup_message.h"

namespace nf::testing {
namespace {

// Lays out matches from lists of seat types, drives single parts of the battle screen by hand and
// reads back the texts, colours, rectangles and callbacks that result. The badge tests change the
// shared game state in Core() and then call a refresh method, which reads it anew. OpenTurn and
// OpenTurnOnline attach recorders to GUIPlacePlayers and call SetOpenPlayer, so what a turn's
// opening asks for is counted and not carried out. The clock is virtual and moves with app.Step,
// so an expectation right after a call checks what that call does at once.
void ExpectColor(engine::Color a, engine::Color b, const std::string& what) {
  EXPECT_NEAR(a.r, b.r, 1e-4) << what;
  EXPECT_NEAR(a.g, b.g, 1e-4) << what;
  EXPECT_NEAR(a.b, b.b, 1e-4) << what;
  EXPECT_NEAR(a.a, b.a, 1e-4) << what;
}

// The hue is the seat's share of the circle plus 10 degrees: seat 1 of 2 gives 1 * 180 + 10 = 190,
// seat 8 of 9 gives 8 * 40 + 10 = 330. The row with zero seats pins that an empty match still
// yields the 10 degree hue.
TEST(PlayerColor, HuesSpreadByTheSeatsOfTheMatch) {
  const struct {
    int seats, index;
    float hue;
  } cases[] = {{9, 0, 10.f / 360},
               {9, 8, (8 * 40 + 10) / 360.f},
               {2, 1, 190.f / 360},
               {3, 2, 250.f / 360},
               {0, 0, 10.f / 360}};
  for (const auto& c : cases)
    ExpectColor(PlayerColor(c.seats, c.index), engine::HsvToRgb(c.hue, 1, 1),
                std::to_string(c.seats) + " seats, seat " + std::to_string(c.index));
}

class PlayersBar : public ScreenFixture {};

TEST_F(PlayersBar, BadgeShowsNameRankMarksAndConnection) {
  MakeMatch(GameType::Net, {PlayerType::Online, PlayerType::Online, PlayerType::Online});
  PlayerGUI& badge = MakePlayerGUI(app.canvas());
  badge.playerindex = 1;
  auto player = Core().gameState->players->playerslist[1];

  badge.FreshIcons();
  EXPECT_EQ(badge.longName->text(), "P1");
  EXPECT_EQ(badge.longRank->text(), "Seaman 2nd");  // no score history yet
  EXPECT_FALSE(badge.PlayerIcon->indicator->activeSelf());
  ExpectColor(badge.bgname->color(), engine::Color::White(), "name background in game");
  ExpectColor(badge.signcolor->color(), PlayerColor(3, 1), "pennant");

  // The rank of the last long-term entry is what stays shown.
  DataTopScore::Data low, high;
  low.exp = 0;
  high.exp = 100000;
  // Order matters: the entry at the back sets the rank. A badge that read the front would look up
  // the title for 0 exp instead of 100000.
  player->datatopscore->datalist = {low, high};
  player->netdatalogin->status = PlayerNetStatus::leftgame;
  player->datagamescore->pass = 2;
  player->datagamescore->resultat = ScoreResultat::win;
  player->netparameters->verify = 1;
  badge.FreshIcons();
  const int level = ScoreController::CalculateLevel(high.exp).lvl;
  EXPECT_GT(level, 0);
  EXPECT_EQ(badge.longRank->text(), LocalizationText::index102()[static_cast<std::size_t>(level)]);
  ExpectColor(badge.bgname->color(), {0.5f, 0.5f, 0.5f, 1}, "name background of a leaver");
  EXPECT_NEAR(badge.PlayerIcon->UserImage->color().a, 0.3f, 1e-4);
  ASSERT_TRUE(badge.PlayerIcon->indicator->activeSelf());
  ExpectColor(badge.PlayerIcon->indicator->GetComponent<engine::Image>()->color(), {1, 0, 0, 1},
              "indicator");
  EXPECT_TRUE(badge.PlayerIcon->pass->activeSelf());
  EXPECT_EQ(badge.PlayerIcon->passcount->text(), "2");
  EXPECT_TRUE(badge.PlayerIcon->victory->activeSelf());
  EXPECT_TRUE(badge.PlayerIcon->ver->activeSelf());
  EXPECT_FALSE(badge.PlayerIcon->turnir->activeSelf());

  badge.PlayerIcon->HideElements();
  for (auto* mark : {badge.PlayerIcon->ver.get(), badge.PlayerIcon->indicator.get(),
                     badge.PlayerIcon->pass.get(), badge.PlayerIcon->victory.get()})
    EXPECT_FALSE(mark->activeSelf()) << mark->name();
}

TEST_F(PlayersBar, BadgeOfASeatThatDoesNotExistChangesNothing) {
  MakeMatch(GameType::Single, {PlayerType::Human, PlayerType::CPU});
  PlayerGUI& badge = MakePlayerGUI(app.canvas());
  // The match has seats 0 and 1 only. GetDataPlayer answers null for seat 7, and the refreshes
  // must then leave the widgets alone; the name set by hand shows it if they do not.
  badge.playerindex = 7;
  badge.longName->SetText("kept");
  badge.FreshIcons();
  badge.FreshScore();
  badge.FreshShips();
  EXPECT_EQ(badge.longName->text(), "kept");
  EXPECT_EQ(badge.GetDataPlayer(), nullptr);
}

TEST_F(PlayersBar, ScoreCountsUpAndNeverShowsBelowZero) {
  MakeMatch(GameType::Single, {PlayerType::Human, PlayerType::CPU});
  PlayerGUI& badge = MakePlayerGUI(app.canvas());
  app.Step(0.1);
  Core().gameState->players->playerslist[0]->datagamescore->score = 40;
  badge.FreshScore();
  app.Step(3);
  EXPECT_EQ(badge.score->text(), "40");
  // From a shown 40 the count heads for -5 but ends at "0": the text stops at zero instead of
  // following the score below it.
  Core().gameState->players->playerslist[0]->datagamescore->score = -5;
  badge.FreshScore();
  app.Step(3);
  EXPECT_EQ(badge.score->text(), "0");
}

// A badge on a sea shrunk for many seats keeps its picture's size, and the avatar's touch area
// grows round it to a finger's height; a picture big enough is the target itself.
TEST_F(PlayersBar, AvatarTouchAreaStaysFingerSizedOnShrunkSeas) {
  MakeMatch(GameType::Net, {PlayerType::Online, PlayerType::Online});
  // ScreenRect measures on the screen; dividing by the canvas scale gives the units in which
  // kMinTouchTarget is stated.
  const float canvas = app.canvasComponent().scaleFactor();
  // A parent scaled by 0.5 halves whatever size the icon gives itself, so the touch area must be
  // twice as large locally to cover the same stretch of screen. At 1.5 the picture alone is large
  // enough and nothing has to grow.
  for (const float shrink : {1.5f, 1.0f, 0.72f, 0.5f}) {
    engine::Node& sea = app.canvas().AddChild("sea");
    sea.rectTransform().SetSizeDelta({600, 600});
    sea.rectTransform().SetLocalScale({shrink, shrink, 1});
    PlayerGUI& badge = MakePlayerGUI(sea);
    PlayerIconGUI& icon = *badge.PlayerIcon;
    const engine::Rect before = icon.picture->rectTransform().ScreenRect();
    app.Step(0.1);
    const engine::Rect touch = icon.rectTransform().ScreenRect();
    const engine::Rect picture = icon.picture->rectTransform().ScreenRect();
    const std::string what = "shrunk to " + std::to_string(shrink);
    EXPECT_GE(touch.height / canvas, PlayerIconGUI::kMinTouchTarget - 0.5f) << what;
    EXPECT_GE(touch.width / canvas, PlayerIconGUI::kMinTouchTarget - 0.5f) << what;
    EXPECT_NEAR(picture.height, before.height, 0.5f) << what << ": the picture keeps its size";
    EXPECT_NEAR(picture.center().x, before.center().x, 0.5f) << what << ": and its place";
    EXPECT_NEAR(picture.center().y, before.center().y, 0.5f) << what;
    EXPECT_NEAR(touch.center().x, picture.center().x, 0.5f) << what << ": the picture is centred";
    if (shrink == 1.5f) {
      EXPECT_NEAR(touch.height, picture.height, 0.5f) << "a picture big enough is the target";
    }
    sea.Destroy();
  }
}

TEST_F(PlayersBar, StatusLineShowsTimerAndMessages) {
  GUIPointTimer& line = MakeGUIPointTimer(app.canvas());
  line.SetTimerText("0", line.timerdefaultcolor);
  EXPECT_EQ(line.timer->text(), "--:--");
  line.SetTimerText("00:09", {1, 0, 0, 1});
  EXPECT_EQ(line.timer->text(), "00:09");
  ExpectColor(line.timer->color(), {1, 0, 0, 1}, "red digits");
  line.SetTimerText(line.timerdefaultcolor);
  EXPECT_EQ(line.timer->text(), "00:09");
  ExpectColor(line.timer->color(), kTimerDefaultColor, "default colour");

  line.SetTextLevel("");
  EXPECT_FALSE(line.levelcpu->Visible());
  line.SetTextLevel("Your turn");
  EXPECT_TRUE(line.levelcpu->Visible());
  EXPECT_EQ(line.levelcpu->text(), "Your turn");
  EXPECT_FALSE(line.TextCut());

  // A long name is cut with "…" on a whole character, the other line kept; the whole message
  // stays for a tap on the ribbon.
  const std::string name = "Константин Константинопольский Третий";
  // The first line fits and is left alone; the name keeps 22 characters, counting the space, and
  // then gets the ellipsis. A Cyrillic letter takes two bytes in UTF-8, so a cut counted in bytes
  // could split one in half.
  line.SetTextLevel("Player turn\n" + name);
  EXPECT_TRUE(line.TextCut());
  EXPECT_EQ(line.FullText(), "Player turn\n" + name);
  EXPECT_EQ(line.levelcpu->text(), "Player turn\nКонстантин Константино…");
}

TEST_F(PlayersBar, ThinkingCyclesDotsEveryHalfSecondUntilTheNextMessage) {
  GUIPointTimer& line = MakeGUIPointTimer(app.canvas());
  app.Step(0.1);
  line.SetTextLevelRunThink();
  const char* expected[] = {"Thinks", "Thinks.", "Thinks..", "Thinks...", "Thinks"};
  // The small step moves the readings off the moments of change: they fall at 0.05, 0.55, 1.05,
  // 1.55 and 2.05 seconds, shortly after each new text is due. The fifth reading shows the cycle
  // starting over without dots.
  app.Step(0.05);
  for (const char* text : expected) {
    EXPECT_EQ(line.levelcpu->text(), text);
    app.Step(0.5);
  }
  line.SetTextLevel("Shot...");
  // Two seconds make a full round of the four texts, enough for a cycle still running to overwrite
  // the message.
  app.Step(2);
  EXPECT_EQ(line.levelcpu->text(), "Shot...");
  EXPECT_FALSE(line.Thinking());
}

TEST_F(PlayersBar, HandOverPanelNamesThePlayerAndHandsOver) {
  GUIPanelNextPlayer& panel = MakeGUIPanelNextPlayer(app.canvas());
  int takeovers = 0, replays = 0;
  panel.onOpenChipPlayer = [&] { ++takeovers; };
  panel.onShowLastHistory = [&] { ++replays; };
  EXPECT_FALSE(panel.Shown());

  panel.SetShowPanelNextPlayer(false, "Bob");
  EXPECT_TRUE(panel.Shown());
  EXPECT_EQ(panel.PanelNextPlayerLabel->text(), "Player turn\nBob");
  EXPECT_FALSE(panel.toggle_showprevshoot->isOn());
  panel.button_closepanel->Press();
  EXPECT_EQ(takeovers, 1);
  EXPECT_EQ(replays, 0);  // showprevshoot is off by default

  // The switch stores the setting at once; with it on the last shot is replayed.
  panel.toggle_showprevshoot->SetIsOn(true);
  EXPECT_TRUE(Config().configSystem.showprevshoot);
  // Read from the store itself, since a setting changed only in memory would pass the check above
  // and be lost at the next start.
  EXPECT_NE(Store().GetString("configsystem").find("\"showprevshoot\":true"), std::string::npos);
  panel.button_closepanel->Press();
  EXPECT_EQ(takeovers, 2);
  EXPECT_EQ(replays, 1);
  panel.HidePanel();
  EXPECT_FALSE(panel.Shown());
}

TEST_F(PlayersBar, DecorationRestsWhileAnimationIsOff) {
  Config().configSystem.animatebg = false;
  GUIEnvController& env = MakeGUIEnvController(app.canvas());
  app.Step(0.1);
  const engine::Vec2 screen = app.screenSize();
  EXPECT_EQ(env.sun->rectTransform().position().xy(), (engine::Vec2{screen.x, screen.y}));
  EXPECT_EQ(env.cloud->rectTransform().position().xy(), (engine::Vec2{0, screen.y}));
  EXPECT_NEAR(env.wave->rectTransform().position().x, screen.x / 2, 1e-3);

  const engine::Vec3 wave = env.wave->rectTransform().position();
  app.Step(1.37);
  EXPECT_EQ(env.wave->rectTransform().position(), wave);
  EXPECT_EQ(env.sun->rectTransform().localRotationZ(), 0);

  Config().configSystem.animatebg = true;
  app.Step(1.37);
  EXPECT_NE(env.wave->rectTransform().position().x, wave.x);
  EXPECT_LT(env.sun->rectTransform().localRotationZ(), 0);
  // A new match puts everything back at rest.
  env.ReDrawBG();
  // No step lies between the call and this check, so ReDrawBG itself sets the position; the
  // animation is still on and could move the wave again with the next frame.
  EXPECT_NEAR(env.wave->rectTransform().position().x, screen.x / 2, 1e-3);
  // A new window size moves the rest positions with the corners.
  Config().configSystem.animatebg = false;
  app.Resize(800, 600);
  app.Step(0.1);
  EXPECT_EQ(env.sun->rectTransform().position().xy(), app.screenSize());
  EXPECT_NEAR(env.wave->rectTransform().position().x, app.screenSize().x / 2, 1e-3);
}

// The opening of one turn, with the parts it talks to.
class OpenTurn : public ScreenFixture {
 protected:
  // The parts are wired by hand. The callbacks for the hand-over and the robot's shot only take
  // notes, so no turn is played out behind an opening.
  void SetUp() override {
    ScreenFixture::SetUp();
    places = &app.canvas().AddChild("places").AddComponent<GUIPlacePlayers>();
    line = &MakeGUIPointTimer(app.canvas());
    panel = &MakeGUIPanelNextPlayer(app.canvas());
    places->gUIPointTimer = line;
    places->gUIPanelNextPlayer = panel;
    places->actionController = &actions;
    timer = &app.canvas().AddChild("timer").AddComponent<TimerControllerComponent>();
    places->timer = [this] { return timer; };
    places->openChipPlayer = [this] { ++chips; };
    places->robotShot = [this](const Logic::LogicToken& choice, double d) {
      shots.push_back(choice.token);
      delay = static_cast<float>(d);
    };
    timer->SetSecondsTimer(99);
  }

  // Appends a shot to the history, which tells the next opening who fired last. The target is a
  // field other than the shooter's own: field 1 for player 0, field 0 for the rest. One default
  // cell keeps the shot from being empty.
  void Shot(int player) {
    GameHistory h;
    h.playerindex = player;
    h.fieldindex = player == 0 ? 1 : 0;
    h.cellslist.push_back({});
    Core().gameState->historylist.push_back(h);
  }

  GUIPlacePlayers* places = nullptr;
  GUIPointTimer* line = nullptr;
  GUIPanelNextPlayer* panel = nullptr;
  RecordingActions actions;
  TimerControllerComponent* timer = nullptr;
  int chips = 0;
  std::vector<int> shots;
  // The delays expected in the tests are positive, so -1 means that robotShot has not been called.
  float delay = -1;
};

TEST_F(OpenTurn, HumanAgainstRobotsGetsTapsAndTheTimerAtOnce) {
  MakeMatch(GameType::Single, {PlayerType::Human, PlayerType::CPU, PlayerType::CPU});
  Core().gameState->gameSettings->indextimerstarted = 1;  // 15 seconds
  places->SetOpenPlayer();
  EXPECT_TRUE(actions.tapsOn);
  EXPECT_EQ(actions.buttonOpened, 1);
  EXPECT_EQ(line->levelcpu->text(), "Your turn");
  EXPECT_EQ(timer->dataTimer.setingtimer, 15);
  EXPECT_TRUE(timer->Counting());
  EXPECT_FALSE(panel->Shown());
  EXPECT_TRUE(shots.empty());
}

TEST_F(OpenTurn, FriendsAreHandedTheDeviceUnlessTheyKeepTheTurn) {
  const struct {
    const char* what;
    // Oldest first; the last shooter is what counts against the seat on turn, here seat 0. {1, 0}
    // ends with 0, so the device stays in the same hands; {0, 1} ends with 1, so it has to be
    // passed on.
    std::vector<int> history;  // shooters so far
    bool panel;
    int chips;
  } cases[] = {
      {"first turn of the match", {}, true, 0},
      {"the same player hit and shoots again", {1, 0}, false, 1},
      {"another player missed before", {0, 1}, true, 0},
  };
  for (const auto& c : cases) {
    MakeMatch(GameType::Friend, {PlayerType::Human, PlayerType::Human, PlayerType::Human}, 0);
    for (int shooter : c.history) Shot(shooter);
    panel->HidePanel();
    chips = 0;
    actions.tapsOn = false;
    timer->StopTimer();
    places->SetOpenPlayer();
    // After another's miss the panel waits a moment, so the shot's result stays in view.
    if (!c.history.empty() && c.panel) {
      EXPECT_FALSE(panel->Shown()) << c.what;
      app.Step(GUIPlacePlayers::kHandOverDelay + 0.05);
    }
    EXPECT_EQ(panel->Shown(), c.panel) << c.what;
    // When the same player goes on, openChipPlayer runs straight away; with a panel the count
    // stays at 0, since nobody has pressed its button yet.
    EXPECT_EQ(chips, c.chips) << c.what;
    if (c.panel) {
      EXPECT_EQ(panel->PanelNextPlayerLabel->text(), "Player turn\nP0") << c.what;
    }
    EXPECT_EQ(line->levelcpu->text(), "Player turn\nP0") << c.what;
    // The friend's timer waits for the hand-over; taps stay off until then.
    EXPECT_FALSE(timer->Counting()) << c.what;
    EXPECT_FALSE(actions.tapsOn) << c.what;
  }
}

TEST_F(OpenTurn, RobotAimsAndFiresAfterItsDelay) {
  const struct {
    const char* what;
    // Stored as a negative number: the delay is the value with its sign turned, so -2.5 gives 2.5
    // seconds. With the human out of the match the setting no longer counts, and the same -2.5
    // gives 0.2.
    float speedrobot;
    bool humanOut;
    float delay;
  } cases[] = {
      {"default speed", -1.0f, false, 1.0f},
      {"a slower robot", -2.5f, false, 2.5f},
      {"no human left: the slider's maximum", -2.5f, true, 0.2f},
  };
  for (const auto& c : cases) {
    MakeMatch(GameType::Single, {PlayerType::Human, PlayerType::CPU, PlayerType::CPU}, 1);
    // MakeMatch does not create the logic, which the opening needs for the robot's choice; the
    // token is checked against its pool below.
    Core().CreateLogic();
    Config().configSystem.speedrobot = c.speedrobot;
    if (c.humanOut)
      Core().gameState->players->playerslist[0]->datagamescore->resultat = ScoreResultat::outgame;
    shots.clear();
    places->SetOpenPlayer();
    ASSERT_EQ(shots.size(), 1u) << c.what;
    EXPECT_TRUE(Core().logic->IsPoolLogic(shots[0])) << c.what;
    EXPECT_FLOAT_EQ(delay, c.delay) << c.what;
    EXPECT_EQ(line->levelcpu->text(), "Player turn\nP1") << c.what;
    EXPECT_TRUE(timer->Counting()) << c.what;
    EXPECT_FALSE(actions.tapsOn) << c.what;
  }
}

TEST_F(OpenTurn, OnlineOpponentIsWaitedForWithTheThinkingLine) {
  MakeMatch(GameType::Net, {PlayerType::Online, PlayerType::Online}, 1);
  Core().localplayer = Core().gameState->players->playerslist[0];
  app.Step(0.1);
  places->SetOpenPlayer();
  app.Step(0.1);
  EXPECT_TRUE(line->Thinking());
  EXPECT_FALSE(actions.tapsOn);
  EXPECT_EQ(line->levelcpu->text(), "Thinks");

  Core().gameState->gameTurn->playerturnindex = 0;
  // The turn comes back while the thinking line is still running; the opening has to stop it, or
  // the dots would overwrite "Your turn".
  places->SetOpenPlayer();
  EXPECT_FALSE(line->Thinking());
  EXPECT_EQ(line->levelcpu->text(), "Your turn");
  EXPECT_TRUE(line->ImageMarkTextLevel->Visible());
  EXPECT_TRUE(actions.tapsOn);
  EXPECT_EQ(actions.buttonOpened, 1);
}

TEST_F(OpenTurn, RobotSpeaksAboutOneTurnInFiveAndNeverWhenMuted) {
  MakeMatch(GameType::Single, {PlayerType::Human, PlayerType::CPU}, 1);
  PopupMessage& popup = MakePopupMessage(app.canvas());
  auto& gui = app.canvas().AddChild("gui").AddComponent<GuiController>();
  gui.gUIPlacePlayers = places;
  places->playerslist.emplace_back(&MakePlayerGUI(app.canvas()));
  places->playerslist.emplace_back(&MakePlayerGUI(app.canvas()));
  app.Step(0.1);
  for (bool speak : {false, true}) {
    Config().configSystem.robotspeak = speak;
    int said = 0;
    for (int turn = 0; turn < 400; ++turn) {
      // Armed again before each call. With speech on, LastikSay sets it back to 0 whether or not a
      // message appears; when muted it leaves the 1 untouched.
      gui.ActiveLastikVoice = 1;
      gui.LastikSay();
      if (popup.OnceMessage) ++said;
      // Closed after each turn, or one message would be counted again in the turns that follow.
      popup.CloseOnceMessage();
      EXPECT_EQ(gui.ActiveLastikVoice, speak ? 0 : 1);
    }
    if (!speak) {
      EXPECT_EQ(said, 0);
    } else {
      // One in five of 400 turns is 80, with a standard deviation of 8, the root of 400 * 0.2 *
      // 0.8. Both limits lie at least five deviations away, so they leave room for chance and
      // still catch a wrong rate.
      EXPECT_GT(said, 40);
      EXPECT_LT(said, 130);
    }
  }
}

}  // namespace
}  // namespace nf::testing

namespace nf::testing {
namespace {

// GUIPlacePlayers gets no status line, panel or timer in these tests, so SetOpenPlayer also has to
// manage with those left unset.
class OpenTurnOnline : public ScreenFixture {};

TEST_F(OpenTurnOnline, RobotSeatOfAnOnlineTableEndsAtOnceOnlyOnTheDeviceThatDrivesRobots) {
  const struct {
    const char* what;
    int localseat;
    bool firstGone;  // seat 0 has left, so seat 1 drives the robots
    // Counts the calls of ActionSetTurn on this device. One device ends the robot seat's turn for
    // the whole table, so the others must expect 0.
    int turnsEnded;
  } cases[] = {
      {"the first connected seat drives the robots", 0, false, 1},
      {"another device drives them", 1, false, 0},
      {"the first seat left: the next connected one drives", 1, true, 1},
  };
  for (const auto& c : cases) {
    MakeMatch(GameType::Net, {PlayerType::Online, PlayerType::Online, PlayerType::CPU}, 2);
    auto& list = Core().gameState->players->playerslist;
    Core().localplayer = list[static_cast<std::size_t>(c.localseat)];
    // Leaving changes the status only; the seat stays in the list, so the search for the driving
    // device has to pass over it.
    if (c.firstGone) list[0]->netdatalogin->status = PlayerNetStatus::leftgame;
    RecordingActions actions;
    auto& places = app.canvas().AddChild("places").AddComponent<GUIPlacePlayers>();
    places.actionController = &actions;
    int robotShots = 0;
    places.robotShot = [&](const Logic::LogicToken&, double) { ++robotShots; };
    places.SetOpenPlayer();
    EXPECT_EQ(actions.turnsEnded, c.turnsEnded) << c.what;
    EXPECT_EQ(robotShots, 0) << c.what;  // no shot is fired for it
    // The node holds a pointer to the recorder declared in this pass, so it is destroyed, and a
    // frame run, before the recorder goes out of scope.
    places.node().Destroy();
    app.Step(0.02);
  }
}

TEST_F(OpenTurnOnline, TutorialTurnIsAlwaysTheFirstSeatsWithTapsOn) {
  MakeMatch(GameType::Tutorial, {PlayerType::Tutorial, PlayerType::CPU}, 1);
  // The turn starts on seat 1 and the opening goes by the type of the player on turn, so this seat
  // is made Tutorial as well. SetOpenPlayer must then move the turn to seat 0.
  Core().gameState->players->playerslist[1]->dataplayer->playertype = PlayerType::Tutorial;
  RecordingActions actions;
  auto& places = app.canvas().AddChild("places").AddComponent<GUIPlacePlayers>();
  places.actionController = &actions;
  places.SetOpenPlayer();
  EXPECT_EQ(Core().gameState->gameTurn->playerturnindex, 0);
  EXPECT_TRUE(actions.tapsOn);
}

}  // namespace
}  // namespace nf::testing
