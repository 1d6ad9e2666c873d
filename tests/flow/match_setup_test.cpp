// SPDX-License-Identifier: GPL-3.0-or-later
// Setting a match up, starting it, playing again and resuming a saved match.
#include "flow/match_setup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/button.h"
#include "flow/flow_fixture.h"
#include "flow/net_bridge.h"
#include "platform/device.h"
#include "platform/json_form.h"
#include "platform/services.h"
#include "rules/logic.h"
#include "rules/score_controller.h"
#include "rules/ships_controller.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"

namespace nf::testing {
namespace {

// Sets matches up through the flow fixture and checks what setup leaves in the shared game state,
// the store and the fixture's log of calls. The tests write settings first, then have PrepareGame
// fill the seats and seas from them, and only then call ActionStartSettingGame, which begins play
// or, online, waits for players. Resume builds on the same fixture: it leaves a saved match behind
// and brings it back from its slot, from memory already overwritten, after a restart, or from a
// damaged save. Many checks count log entries, so it matters when the log is cleared.
constexpr int kFifteen = 1;

class Setup : public FlowFixture {
 protected:
  // Looked up through Core() at each call, so a test that prepares, resumes or restarts reads the
  // seats of the match current at that moment.
  std::vector<Ref<Player>>& Seats() { return Core().gameState->players->playerslist; }
};

TEST_F(Setup, ASingleMatchSeatsTheHumanAndNamedRobots) {
  Config().configSystem.playernames = {"Anna", "Boris", "Clara"};
  Settings(GameType::Single, 3, kFifteen);
  setup->PrepareGame();
  ASSERT_EQ(Seats().size(), 3u);
  // Three names are configured, but a Single match uses only the first: seats 1 and 2 are robots
  // and get numbered robot names instead of Boris and Clara.
  const std::vector<std::pair<std::string, int>> expected = {
      {"Anna", PlayerType::Human}, {"Erasery_1", PlayerType::CPU}, {"Erasery_2", PlayerType::CPU}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Seats()[i]->dataplayer->playername, expected[i].first) << "seat " << i;
    EXPECT_EQ(Seats()[i]->dataplayer->playertype, expected[i].second) << "seat " << i;
    EXPECT_EQ(Seats()[i]->datagamescore->resultat, ScoreResultat::ingame) << "seat " << i;
    EXPECT_EQ(Core().gameState->dataField[i]->maxStrike.size(), 7u) << "seat " << i;
  }
  // Index 1 is the countdown; play begins at 2. An online match stays at 0 here instead.
  EXPECT_EQ(Turn().gameturnindex, 1);
}

TEST_F(Setup, ARememberedLayoutTakesSeaZero) {
  Settings(GameType::Single, 2, kFifteen);
  setup->PrepareGame();
  // The list is copied, not referenced, so the preparations below cannot change the expected
  // layout along with the state.
  const auto remembered = Core().gameState->dataField[0]->shipslist;
  Core().shipsController->ShipLocalSave();
  // One equal layout could be a coincidence; repeating also shows that preparing a match does not
  // use the saved layout up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    setup->PrepareGame();
    EXPECT_TRUE(platform::json::Equal(Core().gameState->dataField[0]->shipslist, remembered));
  }
}

TEST_F(Setup, AFriendMatchKeepsEveryHumanAndNamesUnnamedSeats) {
  Config().configSystem.playernames = {"Anna", ""};
  Settings(GameType::Friend, 3, kFifteen);
  setup->PrepareGame();
  // The two names for three seats cover both gaps: seat 1 has an empty name and seat 2 has no
  // entry at all. The fallback counts from one, so seat index 1 becomes №2.
  const std::vector<std::string> names = {"Anna", "№2", "№3"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Seats()[i]->dataplayer->playername, names[i]);
    EXPECT_EQ(Seats()[i]->dataplayer->playertype, PlayerType::Human);
  }
}

TEST_F(Setup, AnOnlineMatchSeatsTheLocalPlayerItselfAndWaitsForTheOthers) {
  auto& local = *Core().localplayer;
  local.dataplayer->playername = "Me";
  local.netdatalogin->netindex = "77";
  local.datagamescore->score = 40;  // from an earlier match
  Settings(GameType::Net, 3, kFifteen);
  setup->PrepareGame();
  EXPECT_EQ(Seats()[0], Core().localplayer) << "the same record, not a copy";
  EXPECT_EQ(Seats()[0]->netdatalogin->netindex, "77");
  // Because the record itself is seated, the 40 of the earlier match must be cleared while the
  // network identity beside it stays.
  EXPECT_EQ(Seats()[0]->datagamescore->score, 0);
  for (std::size_t i = 1; i < Seats().size(); ++i) {
    EXPECT_EQ(Seats()[i]->dataplayer->playername, "...");
    EXPECT_EQ(Seats()[i]->dataplayer->playertype, PlayerType::Online);
    EXPECT_EQ(Seats()[i]->netdatalogin->netindex, "none");
  }
  EXPECT_EQ(Turn().gameturnindex, 0) << "the server gathers the players first";
  setup->ActionStartSettingGame();
  EXPECT_FALSE(Store().HasKey("savestates_Net_0"));
  EXPECT_EQ(log.Count("begin"), 0) << "nothing starts before the server's table";
}

// The online client as far as the flow calls it: it counts the calls.
struct CountingNet : NetBridge {
  int made = 0, turns = 0, stops = 0, scores = 0, closes = 0;
  void ButtonGameMake() override { ++made; }
  void Turn() override { ++turns; }
  void Turn(const GameState&) override { ++turns; }
  void StopTiks() override { ++stops; }
  void SendScore(std::function<void()>) override { ++scores; }
  void ButtonCloseGame() override { ++closes; }
};

TEST_F(Setup, StartingAnOnlineMatchWaitsForPlayersUntilCancelled) {
  auto& ask = MakeAskPanel(app->canvas());
  CountingNet net;
  game->netController = &net;
  app->Step(0.1);  // the match screen starts and hands the client over
  Settings(GameType::Net, 2, kFifteen);
  setup->PrepareGame();
  setup->ActionStartSettingGame();
  EXPECT_EQ(net.made, 1) << "the match is published on the server";
  ASSERT_TRUE(ask.Shown());
  EXPECT_EQ(ask.title->text(), LocalizationText::index21());
  // Starts as null so that the assertion after the search stops the test when the panel has no
  // such button, before Press is called on it.
  engine::Button* cancel = nullptr;
  for (auto* b : ask.node().GetComponentsInChildren<engine::Button>())
    if (b->node().name() == "button_cancel") cancel = b;
  ASSERT_NE(cancel, nullptr);
  cancel->Press();
  EXPECT_EQ(net.closes, 1) << "cancelling the wait leaves the game";
}

TEST_F(Setup, SeatsTakeTheirLongTermFiguresFromTheBestPlayersTable) {
  Config().configSystem.playernames = {"Anna"};
  Settings(GameType::Single, 2, kFifteen);
  setup->PrepareGame();
  BestPlayers best;
  auto anna = New<Player>();
  anna->dataplayer->playername = "Anna";
  anna->dataplayer->playertype = PlayerType::Human;
  anna->datatopscore->datalist.push_back({});
  anna->datatopscore->datalist.back().exp = 4321;
  anna->datagamescore->score = 1;
  best.players.push_back(anna);
  Core().scoreController->UpdateLocalBestPlayers(best);
  // Seats pick the figures up while they are prepared, and the first preparation ran before Anna
  // was in the table, so a second one is needed.
  setup->PrepareGame();
  ASSERT_FALSE(Seats()[0]->datatopscore->datalist.empty());
  EXPECT_EQ(Seats()[0]->datatopscore->datalist[0].exp, 4321);
  EXPECT_TRUE(Seats()[1]->datatopscore->datalist.empty()) << "a robot of another name";
}

TEST_F(Setup, TheTouchCalibrationOpensWithTheFirstSetupEverOnly) {
  Settings(GameType::Single, 2, kFifteen);
  setup->PrepareGame();
  setup->PrepareGame();
  EXPECT_EQ(log.Count("calibration"), 1);
}

// A desktop without a touch screen is never offered the finger calibration, and its counter is
// kept for the day a touch screen is there.
TEST_F(Setup, TheTouchCalibrationWaitsForATouchScreen) {
  // The cast to a reference throws if the fixture installed another kind of device, so the test
  // cannot go on with a switch that does nothing.
  auto& device = dynamic_cast<platform::FixedDevice&>(platform::Services::Device());
  device.touchScreen = false;
  Settings(GameType::Single, 2, kFifteen);
  setup->PrepareGame();
  EXPECT_EQ(log.Count("calibration"), 0);
  device.touchScreen = true;
  // Had the preparation without a touch screen used up the single offer, this one would log
  // nothing and the count would stay 0.
  setup->PrepareGame();
  EXPECT_EQ(log.Count("calibration"), 1);
}

TEST_F(Setup, StartingGivesBonusCoinsANewRobotAndTheFirstSave) {
  Settings(GameType::Single, 4, kFifteen);
  setup->PrepareGame();
  // Keeping hold of the old robot lets the test compare it with its replacement and ask it about
  // the token after the start.
  auto oldRobot = Core().logic;
  int staleToken = 0;
  oldRobot->RunLogicTurn([&](const Logic::LogicToken& t) { staleToken = t.token; });
  setup->ActionStartSettingGame();

  for (const auto& seat : Seats()) EXPECT_EQ(seat->datagamescore->bonuscoins, 2);
  EXPECT_NE(Core().logic, oldRobot);
  EXPECT_FALSE(oldRobot->IsPoolLogic(staleToken));
  // The starting seat is not fixed, so only its range is checked: 0 to 3 for four seats.
  EXPECT_GE(Turn().playerturnindex, 0);
  EXPECT_LT(Turn().playerturnindex, 4);
  EXPECT_TRUE(Store().HasKey("savestates_Single_0"));
  EXPECT_EQ(log.Count("begin"), 1) << "the turn loop built the battle screen";
}

TEST_F(Setup, PlayAgainStartsAFreshMatchWithTheSameSettingsAtOnce) {
  Start(GameType::Friend, 3, kFifteen);
  // Long enough to pass the countdown, so the turn index of 1 expected below shows a reset and not
  // a match that never moved.
  app->Step(30);
  game->ActionForEnd();
  ASSERT_TRUE(game->Timer().Deactivated());
  setup->ActionPlayAgain();
  EXPECT_FALSE(game->Timer().Deactivated());
  EXPECT_EQ(Turn().gameturnindex, 1);
  EXPECT_TRUE(Core().gameState->historylist.empty());
  EXPECT_EQ(Seats().size(), 3u);
  // The log is not cleared in this test: one entry comes from Start and the second from playing
  // again.
  EXPECT_EQ(log.Count("begin"), 2) << "the new match builds its battle screen";
  app->Step(4.5);
  EXPECT_EQ(Turn().gameturnindex, 2) << "and runs its countdown";
}

class Resume : public Setup {
 protected:
  // A Single match left in the middle of its second turn.
  void LeaveAMatch() {
    Start(GameType::Single, 3, kFifteen);
    // Ends the countdown, taking the turn index from 1 to 2; the ServerSendTurn after it ends that
    // turn, so the match is left at index 3, its second turn of play.
    app->Step(4.5);
    ServerController::Of(Core()).ServerSendTurn();
    savedTurn = Turn().gameturnindex;
    savedPlayer = Turn().playerturnindex;
    // Leaves the match without finishing it, so the save slot remains and can be resumed; a
    // finished match would have its slot erased.
    game->ActionForEnd();
    // Drops the entries of the match just left, so later counts belong to the resume alone.
    log.calls.clear();
  }
  int savedTurn = 0;
  int savedPlayer = 0;
};

TEST_F(Resume, AResumedMatchOpensTheTurnInProgress) {
  LeaveAMatch();
  Settings(GameType::Single, 2, kFifteen);
  setup->PrepareGame();  // the settings screen was opened meanwhile
  // Memory now holds a freshly prepared two-seat match at turn 1, so the expected turn index can
  // only come from the saved slot.
  ASSERT_TRUE(setup->ResumeSavedGame(GameType::Single));
  EXPECT_EQ(Turn().gameturnindex, savedTurn);
  EXPECT_EQ(log.Count("begin"), 1);
}

TEST_F(Resume, AfterARestartTheMatchResumesAtTheTurnInProgress) {
  LeaveAMatch();
  Restart();
  ASSERT_TRUE(setup->ResumeSavedGame(GameType::Single));
  EXPECT_EQ(Turn().gameturnindex, savedTurn);
  EXPECT_EQ(Turn().playerturnindex, savedPlayer);
  EXPECT_EQ(Seats().size(), 3u);
  EXPECT_EQ(log.Count("begin"), 1) << "the battle screen is built again";
  const auto opens = log.Of("open");
  ASSERT_EQ(opens.size(), 1u);
  // The log entry carries the seat as text; it must be the player who held the turn when the match
  // was left.
  EXPECT_EQ(opens[0].text, std::to_string(savedPlayer));
  // Timer index 1 gives a turn fifteen seconds, so nineteen run past its end and the turn is
  // passed once.
  app->Step(4 + 15);
  EXPECT_EQ(log.Count("netpass"), 1) << "the resumed turn's timer runs";
  EXPECT_TRUE(Store().HasKey("savestates_Single_0"));
}

TEST_F(Resume, AMatchSavedDuringTheCountdownRestartsIt) {
  Start(GameType::Friend, 2, kFifteen);
  game->ActionForEnd();
  log.calls.clear();
  ASSERT_TRUE(setup->ResumeSavedGame(GameType::Friend));
  EXPECT_EQ(Turn().gameturnindex, 1);
  app->Step(4.5);
  // The labels of the first countdown were cleared from the log, so this 3 can only come from the
  // countdown begun again after the resume.
  EXPECT_NE(log.Find("label", "3"), nullptr);
  EXPECT_EQ(log.Count("open"), 1);
}

TEST_F(Resume, ABrokenSaveIsNotOfferedAndChangesNothing) {
  LeaveAMatch();
  const auto stored = *Store().GetStored("savestates_Single_0");
  auto slot = *platform::json::FromText<GameStateSaves>(stored);
  // The slot is JSON that holds each state as JSON text of its own, so the state needs a second
  // decoding. The newest one is at the back.
  const auto state = *platform::json::FromText<GameState>(slot.gameStatesSaveList.back());

  const auto withState = [&](auto change) {
    // A deep copy is needed because the turn, players and seas sit behind references: a plain copy
    // would share them, and the damage of one case would leak into the next.
    auto copy = platform::json::DeepCopy(state);
    change(copy);
    auto s = slot;
    s.gameStatesSaveList.back() = platform::json::ToText(copy);
    return platform::json::ToText(s);
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"not JSON", "{ this is not"},
      {"a state that is not JSON",
       [&] {
         // This lambda is called where it stands, so the table holds finished text. It edits a
         // copy of the slot, which keeps the sound save intact for the other cases.
         auto s = slot;
         s.gameStatesSaveList.back() = "[1,2";
         return platform::json::ToText(s);
       }()},
      {"another version",
       [&] {
         auto s = slot;
         // Only the version differs and the state inside stays sound, so a refusal here can come
         // from nothing but the version.
         s.ver = "0.0.0-old";
         return platform::json::ToText(s);
       }()},
      {"turn on a seat out of range",
       withState([](GameState& g) { g.gameTurn->playerturnindex = 9; })},
      {"a seat without its sea", withState([](GameState& g) { g.dataField.pop_back(); })},
      {"ten seats", withState([](GameState& g) {
         while (g.players->playerslist.size() < 10) g.players->playerslist.push_back(New<Player>());
       })},
      {"a shot at a cell out of range", withState([](GameState& g) {
         // Seat 0 and sea 1 both exist in this three-seat match, so cell 250 alone spoils the
         // entry. The next case turns this round, with a valid cell 5 at sea 7.
         g.historylist.push_back(GameHistory{0, 1, -1, {Cell{250, 1}}});
       })},
      {"a shot at a sea out of range", withState([](GameState& g) {
         g.historylist.push_back(GameHistory{0, 7, -1, {Cell{5, 1}}});
       })},
      {"a deck out of range",
       withState([](GameState& g) { g.dataField[1]->shipslist[0].decks[0].index = -7; })},
  };
  for (const auto& c : cases) {
    Store().SetString("savestates_Single_0", c.text);
    Settings(GameType::Single, 2, kFifteen);
    setup->PrepareGame();
    // Taken after the fresh preparation and before the save is looked at, as text of the whole
    // state, so a change made by the check or the refused resume shows up wherever it lands.
    const auto before = platform::json::ToText(*Core().gameState);
    EXPECT_TRUE(Core().saveController.GameStateCheck().gameStatesSaveList.empty())
        << c.name << ": not offered";
    EXPECT_FALSE(setup->ResumeSavedGame(GameType::Single)) << c.name;
    EXPECT_EQ(platform::json::ToText(*Core().gameState), before) << c.name;
    // The log is not cleared between cases, so zero here also covers the cases already run.
    EXPECT_EQ(log.Count("begin"), 0) << c.name;
  }
}

}  // namespace
}  // namespace nf::testing
