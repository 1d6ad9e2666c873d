// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "core/sample_match.h"

namespace nf {
namespace {

namespace json = platform::json;

// Checks how a running match is saved into the stored slot of its game type, offered for resume
// and loaded back. StartMatch puts a sample match into the hub and saves it once, and SendTurn
// then moves its counter and saves or erases, so StartMatch has to come first. Other tests write
// crafted slot texts straight into the store and ask GameStateCheck and GameStateLoad what they
// make of them. The hub's current match ties these together: its game type decides which slot is
// written, read or erased.
class SaveControllerTest : public testing::CoreFixture {
 protected:
  // A match of `gametype` made the way the match start makes it: its settings are the record
  // kept in the configuration.
  void StartMatch(int gametype, int seats = 3) {
    auto state = testing::SampleMatch(seats, 4);
    state->gameSettings = Config().TransferGameSettingsByTypeGame(gametype);
    // The configuration's record brings its own player count, which has to agree with the seats
    // just made, or the save would be refused on resume.
    state->gameSettings->indexcountplayers = seats - 2;
    // SampleMatch leaves the counter at 6 here; from zero, the counters in the saved states simply
    // number the turns sent.
    state->gameTurn->gameturnindex = 0;
    Core().gameState = state;
    // The new match is already in the hub, so this erases the slot of its own game type. A slot
    // stored for another type survives, which the side-by-side test relies on.
    Saver().GameStateErase();
    // A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(Saver().GameStateAddSave(CoreConfigController::limitsaves));
  }
  // One turn sent: the counter grows, then the match is saved (or erased once finished).
  void SendTurn() {
    auto& turn = *Core().gameState->gameTurn;
    ++turn.gameturnindex;
    if (turn.gameFinishStatus.finishgame != 0)
      Saver().GameStateErase();
    else
      Saver().GameStateAddSave(CoreConfigController::limitsaves);
  }
  static SaveController& Saver() { return Core().saveController; }
  // Reads the slot from the store rather than from the controller's memory, so a test sees what a
  // later start would find.
  static std::optional<GameStateSaves> StoredSlot(const std::string& key) {
    return json::FromStored<GameStateSaves>(Store().GetStored(key));
  }
  // The cast to a reference throws if another kind of device is installed. Tests change
  // `versionText` through it to act as another version of the application.
  static platform::FixedDevice& Device() {
    return dynamic_cast<platform::FixedDevice&>(platform::Services::Device());
  }
  static int TurnOf(const std::string& stateText) {
    auto state = json::FromText<GameState>(stateText);
    // Turn counters start at zero here, so -1 can only mean a state that could not be read.
    return state ? state->gameTurn->gameturnindex : -1;
  }
};

// The keys are spelled out as literals because players' saves are found by them: a changed key
// would leave the slots already stored unread.
TEST_F(SaveControllerTest, KeysNameTheGameType) {
  EXPECT_EQ(SaveController::SlotKey(GameType::Single), "savestates_Single_0");
  EXPECT_EQ(SaveController::SlotKey(GameType::Friend), "savestates_Friend_0");
  EXPECT_EQ(SaveController::SlotKey(GameType::Tutorial), "savestates_Tutorial_0");
}

// The start stores turn 0, the first turn makes the list 0, 1, and the second drops the oldest and
// leaves 1, 2. The newest state is always last, and GameStateCheck decodes that one into
// `laststate`.
TEST_F(SaveControllerTest, AfterTheStartAndTwoTurnsTheSlotHoldsTheTwoLatestStates) {
  StartMatch(GameType::Single);
  SendTurn();  // the end of the starting countdown
  const int savesBefore = Saves();
  SendTurn();  // the first shot
  EXPECT_EQ(Saves(), savesBefore + 1) << "every save is flushed at once";

  auto slot = StoredSlot("savestates_Single_0");
  ASSERT_TRUE(slot);
  ASSERT_EQ(slot->gameStatesSaveList.size(), 2u);
  EXPECT_EQ(TurnOf(slot->gameStatesSaveList[0]), 1);
  EXPECT_EQ(TurnOf(slot->gameStatesSaveList[1]), 2);
  EXPECT_EQ(slot->ver, Device().versionText);

  auto offered = Saver().GameStateCheck();
  ASSERT_EQ(offered.gameStatesSaveList.size(), 2u);
  EXPECT_EQ(offered.laststate->gameTurn->gameturnindex, 2);
  EXPECT_EQ(*offered.laststate, *Core().gameState);
}

TEST_F(SaveControllerTest, FinishingTheMatchLeavesNoSlot) {
  StartMatch(GameType::Single);
  SendTurn();
  // The flag has to be set before the turn is sent, because SendTurn looks at it to choose between
  // erasing and saving.
  Core().gameState->gameTurn->gameFinishStatus.finishgame = 1;
  SendTurn();
  EXPECT_FALSE(Store().HasKey("savestates_Single_0"));
  EXPECT_TRUE(Saver().gameStateSaves.gameStatesSaveList.empty());
  EXPECT_TRUE(Saver().GameStateCheck().gameStatesSaveList.empty());
}

TEST_F(SaveControllerTest, SlotsOfSingleAndFriendLiveSideBySide) {
  StartMatch(GameType::Single);
  SendTurn();
  // The raw text is kept, so even a rewrite of the Single slot with other contents would show
  // after the Friend match is saved.
  const std::string single = Store().GetString("savestates_Single_0");
  StartMatch(GameType::Friend, 4);
  SendTurn();
  EXPECT_EQ(Store().GetString("savestates_Single_0"), single);
  auto friendSlot = StoredSlot("savestates_Friend_0");
  ASSERT_TRUE(friendSlot);
  EXPECT_EQ(friendSlot->gameStatesSaveList.size(), 2u);
}

TEST_F(SaveControllerTest, AnOnlineMatchIsNeverSaved) {
  Core().gameState = testing::SampleMatch(2, 1);
  Core().gameState->gameSettings->indexgametype = GameType::Net;
  EXPECT_FALSE(Saver().GameStateAddSave());
  EXPECT_FALSE(Store().HasKey("savestates_Net_0"));
}

TEST_F(SaveControllerTest, ASlotOfAnotherVersionIsNotOfferedNorDeleted) {
  // The slot is stamped with the version at the time of saving and compared with the version at
  // the time of checking, so changing the device between the two is enough to make it foreign.
  Device().versionText = "1.0";
  StartMatch(GameType::Single);
  Device().versionText = "1.1";
  EXPECT_TRUE(Saver().GameStateCheck().gameStatesSaveList.empty());
  const auto before = Core().gameState;
  EXPECT_FALSE(Saver().GameStateLoad());
  EXPECT_EQ(Core().gameState, before);
  EXPECT_TRUE(Store().HasKey("savestates_Single_0"));
  // Back under the version that wrote it, the same slot is offered again with the one state
  // StartMatch saved, so the refusal in between did not alter it.
  Device().versionText = "1.0";
  EXPECT_EQ(Saver().GameStateCheck().gameStatesSaveList.size(), 1u);
}

TEST_F(SaveControllerTest, LoadingReplacesTheMatchByTheNewestState) {
  StartMatch(GameType::Friend, 5);
  SendTurn();
  SendTurn();
  // A copy of its own, to compare with after the hub and its match are dropped.
  const auto saved = json::DeepCopy(Core().gameState);

  // A later visit: the application starts again with an empty hub.
  CoreController::Reset();
  // The game type is all the empty hub needs to find the slot; left at its creation value it would
  // look in the Single slot.
  Core().gameState->gameSettings->indexgametype = GameType::Friend;
  const auto checked = Saver().GameStateCheck();
  EXPECT_TRUE(Saver().gameStateSaves.gameStatesSaveList.empty()) << "checking changes nothing";
  EXPECT_EQ(Core().gameState->players->playerslist.size(), 0u);
  EXPECT_EQ(checked.laststate->gameSettings->MaxPlayers(), 5);

  ASSERT_TRUE(Saver().GameStateLoad());
  EXPECT_EQ(*Core().gameState, *saved);
  EXPECT_EQ(Saver().gameStateSaves.gameStatesSaveList.size(), 2u);
  // The slot in memory is the stored one: its laststate is what was written there (the empty
  // state of the hub's slot), not a second copy of the match.
  EXPECT_TRUE(Saver().gameStateSaves.laststate->players->playerslist.empty());
  EXPECT_NE(Saver().gameStateSaves.laststate, Core().gameState);
}

TEST_F(SaveControllerTest, NothingResumableIsStoredForUnreadableSlots) {
  // Sample matches of the Single type, whose slot the empty hub reads.
  auto singleMatch = [] {
    auto state = testing::SampleMatch(3, 2);
    state->gameSettings->indexgametype = GameType::Single;
    return state;
  };
  const std::string good = json::ToText(*singleMatch());
  auto badSea = singleMatch();
  // Three seats have seas 0 to 2, so 7 names none.
  badSea->historylist[0].fieldindex = 7;
  auto fewSeas = singleMatch();
  fewSeas->dataField.pop_back();
  // Keeps the type SampleMatch gives it, which is not Single, though it is stored under the Single
  // key below.
  auto friendMatch = testing::SampleMatch(3, 2);
  auto slotText = [](const std::vector<std::string>& states,
                     const std::string& ver = Device().versionText) {
    GameStateSaves slot;
    slot.ver = ver;
    slot.gameStatesSaveList = states;
    return json::ToText(slot);
  };
  // The first cases spoil the slot itself, the later ones its newest state. States run from oldest
  // to newest, so a bad last entry refuses the slot even with a good one before it: there is no
  // falling back to the older state.
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"an empty list", slotText({})},
      {"a truncated slot", slotText({good}).substr(0, 200)},
      {"not JSON", "savestates"},
      {"a slot of the wrong type", "[1,2]"},
      {"a list of numbers", R"({"ver":"1.0.0","gameStatesSaveList":[1]})"},
      {"a truncated newest state", slotText({good, good.substr(0, good.size() / 2)})},
      {"a newest state of the wrong type", slotText({good, "[]"})},
      {"a history naming a sea out of range", slotText({json::ToText(*badSea)})},
      {"fewer seas than seats", slotText({json::ToText(*fewSeas)})},
      {"an empty newest state", slotText({good, ""})},
      {"a match of another game type", slotText({json::ToText(*friendMatch)})},
  };
  for (const auto& c : cases) {
    Store().SetString("savestates_Single_0", c.stored);
    // A fresh state for each case, so that a match loaded by one could not carry over into the
    // next.
    Core().gameState = New<GameState>();
    const auto before = Core().gameState;
    EXPECT_TRUE(Saver().GameStateCheck().gameStatesSaveList.empty()) << c.name;
    EXPECT_FALSE(Saver().GameStateLoad()) << c.name;
    EXPECT_EQ(Core().gameState, before) << c.name;
  }
  // The reverse of the cases above: the bad entry comes first and the good one last, and the slot
  // is offered with both entries still in its list.
  Store().SetString("savestates_Single_0", slotText({"", good}));
  EXPECT_EQ(Saver().GameStateCheck().gameStatesSaveList.size(), 2u)
      << "only the newest state is decoded";
}

// Crafted saves that read well but hold no match the game could have played: none is offered
// for resume, and the log says which slot was refused and why.
TEST_F(SaveControllerTest, ASaveThatIsNoPlayableMatchIsRefusedWithItsReasonLogged) {
  // Each case spoils one thing in a match that would otherwise be accepted. "One seat" also trims
  // the seas, history and turn, so that the seat count is what is left to refuse. Ship 7 moves
  // from cell 62 to 61, next to the ship on 60; ship 9 gets life 0 while its only deck is still at
  // -1.
  const struct {
    const char* name;
    void (*spoil)(GameState&);
    const char* reason;
  } cases[] = {
      {"one seat",
       [](GameState& s) {
         s.players->playerslist.resize(1);
         s.dataField.resize(1);
         s.historylist.clear();
         s.gameTurn->playerturnindex = 0;
       },
       "fewer than two seats"},
      {"seats beyond the settings", [](GameState& s) { s.gameSettings->indexcountplayers = 5; },
       "the seats differ from the settings"},
      {"touching ships", [](GameState& s) { s.dataField[1]->shipslist[7].decks[0].index = 61; },
       "ships overlapping or touching in sea 1"},
      {"a sunk ship with intact decks", [](GameState& s) { s.dataField[0]->shipslist[9].life = 0; },
       "a ship's life differs from its decks not hit in sea 0"},
      {"a fleet of nine", [](GameState& s) { s.dataField[2]->shipslist.pop_back(); },
       "not the ten ships of a fleet in sea 2"},
      {"no strike counters", [](GameState& s) { s.dataField[0]->maxStrike.clear(); },
       "not seven strike counters in sea 0"},
      {"an unknown player type",
       [](GameState& s) { s.players->playerslist[2]->dataplayer->playertype = 9; },
       "unknown playertype at seat 2"},
      {"nobody on turn in play", [](GameState& s) { s.gameTurn->playerturnindex = -1; },
       "the turn names no seat"},
  };
  for (const auto& c : cases) {
    auto state = testing::SampleMatch(3, 2);
    state->gameSettings->indexgametype = GameType::Single;
    c.spoil(*state);
    GameStateSaves slot;
    slot.ver = Device().versionText;
    slot.gameStatesSaveList = {json::ToText(*state)};
    Store().SetString("savestates_Single_0", json::ToText(slot));
    Core().gameState = New<GameState>();
    // A new capture for every case, so a reason logged by an earlier one cannot satisfy this
    // check.
    platform::LogCapture log;
    EXPECT_TRUE(Saver().GameStateCheck().gameStatesSaveList.empty()) << c.name;
    EXPECT_FALSE(Saver().GameStateLoad()) << c.name;
    EXPECT_TRUE(log.Contains(std::string("savestates_Single_0 not resumable: ") + c.reason))
        << c.name << "\n"
        << log.Text();
  }
}

// A table as the server answers it to one seat leaves out the other seats' ships afloat: only
// an online match may hold one, a match of this device never.
TEST_F(SaveControllerTest, ShipsLeftOutAreAcceptedForOnlineTablesOnly) {
  for (const int gametype : {GameType::Net, GameType::Single, GameType::Friend}) {
    auto state = testing::SampleMatch(3, 2);
    state->gameSettings->indexgametype = gametype;
    // Every sample ship still has life, so seas 1 and 2 end up empty while sea 0 keeps its whole
    // fleet.
    for (int sea : {1, 2}) {
      auto& ships = state->dataField[sea]->shipslist;
      std::erase_if(ships, [](const Ship& ship) { return ship.life > 0; });
    }
    const std::string key = "savestates_" + GameTypeName(gametype) + "_0";
    GameStateSaves slot;
    slot.ver = Device().versionText;
    slot.gameStatesSaveList = {json::ToText(*state)};
    Store().SetString(key, json::ToText(slot));
    Core().gameState = New<GameState>();
    // The hub has to be of the same type as the slot, or the check would read another key and find
    // nothing there.
    Core().gameState->gameSettings->indexgametype = gametype;
    EXPECT_EQ(Saver().GameStateCheck().gameStatesSaveList.empty(), gametype != GameType::Net)
        << key;
  }
}

// A save with one value of the wrong type is still the match: that field takes its creation value
// (and the log says which), everything else resumes as it was.
TEST_F(SaveControllerTest, ASaveWithOneOddValueResumesWithEverythingElse) {
  auto state = testing::SampleMatch(3, 4);
  state->gameSettings->indexgametype = GameType::Single;
  // The odd value is put in by editing the text, since the record's own string field could not
  // hold a number. The name looked for belongs to seat 1, as names count from one.
  std::string text = json::ToText(*state);
  const std::string name = R"("playername":"Игрок 2")";
  const auto at = text.find(name);
  // Without this stop, replace() would throw on a position that was not found.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, name.size(), R"("playername":2)");
  GameStateSaves slot;
  slot.ver = Device().versionText;
  slot.gameStatesSaveList = {text};
  Store().SetString("savestates_Single_0", json::ToText(slot));

  platform::LogCapture log;
  ASSERT_TRUE(Saver().GameStateLoad());
  EXPECT_TRUE(log.Contains(
      "savestates_Single_0: players.playerslist.dataplayer.playername is not of its type"))
      << log.Text();
  // Equality with the whole match but for one cleared name shows that nothing else was lost,
  // neither in that player's record nor in the other seats.
  auto expected = json::DeepCopy(*state);
  expected.players->playerslist[1]->dataplayer->playername.clear();
  EXPECT_EQ(*Core().gameState, expected);
}

TEST_F(SaveControllerTest, TheStoredSlotIsTheJsonFormOfTheSlot) {
  StartMatch(GameType::Single);
  // The first round fills the list to its two states and the later ones also drop the oldest, so
  // the text is compared both while the list grows and while it shifts.
  for (int turn = 0; turn < 4; ++turn) {
    SendTurn();
    EXPECT_EQ(Store().GetString("savestates_Single_0"), json::ToText(Saver().gameStateSaves))
        << "after turn " << turn;
  }
  // A slot replaced from storage, with a laststate that holds a match, is written alike.
  ASSERT_TRUE(Saver().GameStateLoad());
  Saver().gameStateSaves.laststate = testing::SampleMatch(2, 3);
  // This changes the oldest of the two loaded states, which the next turn drops. The stored text
  // still has to match the list in memory as it is after that.
  Saver().gameStateSaves.gameStatesSaveList.front() = "{}";
  SendTurn();
  EXPECT_EQ(Store().GetString("savestates_Single_0"), json::ToText(Saver().gameStateSaves));
}

// Six saves under the usual limit leave two states. Two calls with limit 4 grow the list to 3 and
// 4. The call with limit 2 drops one and adds one, so 4 remain: lowering the limit does not
// shorten the list at once.
TEST_F(SaveControllerTest, AddSaveKeepsAtMostMaxloadStates) {
  StartMatch(GameType::Single);
  for (int i = 0; i < 5; ++i) SendTurn();
  EXPECT_EQ(Saver().gameStateSaves.gameStatesSaveList.size(), 2u);
  Saver().GameStateAddSave(4);
  Saver().GameStateAddSave(4);
  EXPECT_EQ(Saver().gameStateSaves.gameStatesSaveList.size(), 4u);
  Saver().GameStateAddSave(2);  // one state at most is dropped per call
  EXPECT_EQ(Saver().gameStateSaves.gameStatesSaveList.size(), 4u);
}

}  // namespace
}  // namespace nf
