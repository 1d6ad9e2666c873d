// SPDX-License-Identifier: GPL-3.0-or-later
// Beginning a match and ending its turns on one device, the end test, and the merge of a server
// table.
#include "flow/server_controller.h"

#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "flow/net_bridge.h"
#include "platform/json_form.h"
#include "rules/fields_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"

namespace nf::testing {
namespace {

class ServerSync : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RulesBuild(Core());
    turns = ServerController::ServerDataOnceTurn.Add([this] { ++turnEvents; });
    times = ServerController::ServerDataOnceTime.Add([this] { ++timeEvents; });
    outs = ServerController::ServerStateOutPlayer.Add([this] { ++outEvents; });
  }

  void Match(int gametype, int seats) {
    auto settings = Config().TransferGameSettingsByTypeGame(gametype);
    settings->indexcountplayers = seats - 2;
    Core().gameState->gameSettings = settings;
    Core().historyController->Prepare();
    Core().playersController->Prepare();
    Core().fieldsController->Prepare();
    Core().shipsController->Prepare();
    StrikeSelect::PrepareForPlayers(Core().gameState->dataField);
    for (auto& p : Core().gameState->players->playerslist)
      p->datagamescore->resultat = ScoreResultat::ingame;
    Core().gameState->gameTurn->gameturnindex = 1;
    Core().gameState->gameTurn->playerturnindex = 0;
  }

  // The newest saved state of the slot, decoded.
  Ref<GameState> Saved(const std::string& key) {
    auto slot = platform::json::FromStored<GameStateSaves>(Store().GetStored(key));
    if (!slot || slot->gameStatesSaveList.empty()) return nullptr;
    auto state = platform::json::FromText<Ref<GameState>>(slot->gameStatesSaveList.back());
    return state ? *state : nullptr;
  }
  std::size_t SavedCount(const std::string& key) {
    auto slot = platform::json::FromStored<GameStateSaves>(Store().GetStored(key));
    return slot ? slot->gameStatesSaveList.size() : 0;
  }

  ServerController& Server() { return ServerController::Of(Core()); }

  int turnEvents = 0, timeEvents = 0, outEvents = 0;
  engine::Subscription turns, times, outs;
};

TEST_F(ServerSync, OneDeviceSavesEveryTurnKeepingTheLastTwoAndCountsTheTurns) {
  Match(GameType::Single, 3);
  Store().SetString("savestates_Single_0", "an older match");
  Server().ServerSendBegin();
  EXPECT_EQ(turnEvents, 1);
  EXPECT_EQ(SavedCount("savestates_Single_0"), 1u) << "the start replaces the older match";

  Server().ServerSendTurn();  // the end of the countdown
  Server().ServerSendTurn();
  EXPECT_EQ(turnEvents, 3);
  EXPECT_EQ(Core().gameState->gameTurn->gameturnindex, 3);
  EXPECT_EQ(SavedCount("savestates_Single_0"), 2u);
  auto saved = Saved("savestates_Single_0");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->gameTurn->gameturnindex, 3) << "the newest state is the one after the turn";
  EXPECT_EQ(timeEvents, 0);
}

TEST_F(ServerSync, SlotsOfSingleAndFriendLiveSideBySide) {
  Match(GameType::Single, 2);
  Server().ServerSendBegin();
  Match(GameType::Friend, 2);
  Server().ServerSendBegin();
  EXPECT_TRUE(Store().HasKey("savestates_Single_0"));
  EXPECT_TRUE(Store().HasKey("savestates_Friend_0"));
}

TEST_F(ServerSync, TheEndTestMarksOneFleetLeftThenTooFewPlayers) {
  const struct {
    const char* name;
    bool sinkOthers;
    bool othersLeft;
    int finish;
  } cases[] = {
      {"running", false, false, 0},
      {"one fleet afloat", true, false, 1},
      {"opponents left the match", false, true, 2},
      {"a winner without opponents", true, true, 2},
  };
  for (const auto& c : cases) {
    Match(GameType::Single, 3);
    auto& state = *Core().gameState;
    for (int i = 1; i < 3; ++i) {
      if (c.sinkOthers)
        for (auto& ship : state.dataField[i]->shipslist) {
          for (auto& deck : ship.decks) deck.result = ShootType::hit;
          ship.life = 0;
        }
      if (c.othersLeft)
        state.players->playerslist[i]->netdatalogin->status = PlayerNetStatus::leftgame;
    }
    Server().CheckTheEndGame();
    EXPECT_EQ(state.gameTurn->gameFinishStatus.finishgame, c.finish) << c.name;
  }
}

TEST_F(ServerSync, AFinishedMatchErasesItsSlot) {
  Match(GameType::Friend, 2);
  Server().ServerSendBegin();
  for (auto& ship : Core().gameState->dataField[1]->shipslist) {
    for (auto& deck : ship.decks) deck.result = ShootType::hit;
    ship.life = 0;
  }
  Server().ServerSendTurn();
  EXPECT_EQ(Core().gameState->gameTurn->gameFinishStatus.finishgame, 1);
  EXPECT_FALSE(Store().HasKey("savestates_Friend_0"));
  EXPECT_EQ(turnEvents, 2) << "the turn loop still runs, to end the match";
}

// The end of a shot on one device: resolved by the shot function, the price the bonus does not
// cover taken from the wallet, saved, the next turn raised; a shot the rules refuse becomes a
// pass.
TEST_F(ServerSync, AShotEndsResolvedChargedAndSavedAndARefusedOneBecomesAPass) {
  Match(GameType::Single, 2);
  auto& state = *Core().gameState;
  state.players->playerslist[0]->dataplayer->playertype = PlayerType::Human;
  state.players->playerslist[0]->datagamescore->bonuscoins = 1;
  StrikeSelect::PrepareForPlayers(state.dataField);
  Shop().gameShop.coin = 5;
  Shop().ShopSave();
  Server().ServerSendBegin();
  Server().ServerSendTurn();  // the end of the countdown
  const int events = turnEvents;

  GameHistory shot;
  shot.playerindex = 0;
  shot.fieldindex = 1;
  shot.enver = 2;  // 3x3, price 2
  for (int cell : {90, 91, 92, 80, 81, 82, 70, 71, 72}) shot.cellslist.push_back({cell, 1});
  int refreshed = 0;
  const auto report = Server().ServerSendShot(shot, [&] { ++refreshed; });
  ASSERT_TRUE(report.fired);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(state.historylist.size(), 1u);
  EXPECT_EQ(state.players->playerslist[0]->datagamescore->bonuscoins, 0);
  Shop().ShopLoad();
  EXPECT_EQ(Shop().gameShop.coin, 4);
  EXPECT_EQ(turnEvents, events + 1);
  auto saved = Saved("savestates_Single_0");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->historylist.size(), 1u);

  // The same cells again: fired before, so the player on turn passes instead.
  const int turn = state.gameTurn->playerturnindex;
  shot.playerindex = turn;
  const auto refused = Server().ServerSendShot(shot);
  EXPECT_TRUE(refused.pass);
  ASSERT_EQ(state.historylist.size(), 2u);
  EXPECT_TRUE(state.historylist.back().cellslist.empty());
  EXPECT_EQ(state.historylist.back().playerindex, turn);
  EXPECT_NE(state.gameTurn->playerturnindex, turn);
}

TEST_F(ServerSync, AnOnlineMatchIsNeverSavedAndItsTurnCounterWaitsForTheServer) {
  Match(GameType::Net, 2);
  Server().ServerSendBegin();
  Server().ServerSendTurn();
  EXPECT_FALSE(Store().HasKey("savestates_Net_0"));
  EXPECT_EQ(Core().gameState->gameTurn->gameturnindex, 1);
  EXPECT_EQ(turnEvents, 0);
}

class TableMerge : public ServerSync {
 protected:
  void SetUp() override {
    ServerSync::SetUp();
    Match(GameType::Net, 2);
    Core().localplayer->dataplayer->playerindex = 1;
  }
  // A copy of the device's state as the server would send it back.
  GameState Table(int gameturnindex) {
    auto table = platform::json::DeepCopy(*Core().gameState);
    table.gameTurn->gameturnindex = gameturnindex;
    return table;
  }
};

TEST_F(TableMerge, OnlyANewerTurnReplacesTurnShotsAndSeas) {
  Core().flagslocal.turnscount = 3;
  auto table = Table(3);
  table.gameTurn->timestreamsecond = 7;
  table.gameTurn->gameMessage.text = "hello";
  table.gameTurn->playerturnindex = 1;
  table.historylist.push_back(GameHistory{0, 1, -1, {Cell{5, 1}}});
  Server().ServerReceptionOnBoard(table);
  auto& state = *Core().gameState;
  EXPECT_EQ(state.gameTurn->timestreamsecond, 7);
  EXPECT_EQ(state.gameTurn->gameMessage.text, "hello");
  EXPECT_EQ(state.gameTurn->playerturnindex, 0) << "an old turn is not rolled back in";
  EXPECT_TRUE(state.historylist.empty());
  EXPECT_EQ(turnEvents, 0);
  EXPECT_EQ(timeEvents, 1);

  table.gameTurn->gameturnindex = 4;
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(Core().gameState->gameTurn->playerturnindex, 1);
  EXPECT_EQ(Core().gameState->historylist.size(), 1u);
  EXPECT_EQ(Core().flagslocal.turnscount, 4);
  EXPECT_EQ(turnEvents, 1);
  EXPECT_EQ(timeEvents, 2);
}

TEST_F(TableMerge, AWaitingTableBringsItsSettingsButNoTurn) {
  auto table = Table(0);
  table.gameSettings->indextimerstarted = 5;
  table.historylist.push_back(GameHistory{0, 1, -1, {Cell{5, 1}}});
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(Core().gameState->gameSettings->indextimerstarted, 5);
  EXPECT_TRUE(Core().gameState->historylist.empty());
  EXPECT_EQ(turnEvents, 0);
}

TEST_F(TableMerge, TheLocalFleetReportedSunkIsToldOnce) {
  auto table = Table(2);
  table.players->playerslist[1]->datagamescore->resultat = ScoreResultat::outgame;
  Server().ServerReceptionOnBoard(table);
  table.gameTurn->gameturnindex = 3;
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(outEvents, 1);
}

// The server answers each seat with the other seats' ships afloat left out: the merge takes that
// form, and the seat's own fleet must still be whole.
TEST_F(TableMerge, ATableWithTheOtherSeatsShipsAfloatLeftOutIsTaken) {
  auto table = Table(5);
  table.dataField[0]->shipslist.clear();  // seat 0's fleet, all afloat, left out
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(turnEvents, 1);
  EXPECT_TRUE(Core().gameState->dataField[0]->shipslist.empty());

  auto ownLeftOut = Table(6);
  ownLeftOut.dataField[1]->shipslist.pop_back();
  Server().ServerReceptionOnBoard(ownLeftOut);
  EXPECT_EQ(Core().flagslocal.turnscount, 5) << "a table without the seat's own ship is refused";
}

// Online the device does not resolve its shot: it posts the table it knows with the new entry,
// and the server's answer brings the result.
TEST_F(TableMerge, AnOnlineShotIsPostedNotResolved) {
  struct PostedNet : NetBridge {
    void ButtonGameMake() override {}
    void Turn() override {}
    void Turn(const GameState& table) override { posted.push_back(table); }
    void StopTiks() override {}
    void SendScore(std::function<void()>) override {}
    void ButtonCloseGame() override {}
    std::vector<GameState> posted;
  } net;
  Server().netController = &net;
  auto& state = *Core().gameState;
  state.gameTurn->gameturnindex = 5;
  Core().flagslocal.turnscount = 5;
  state.players->playerslist[0]->dataplayer->playertype = PlayerType::Online;
  state.players->playerslist[0]->datagamescore->bonuscoins = 0;
  Shop().gameShop.coin = 5;
  Shop().ShopSave();
  const auto before = platform::json::ToText(state);
  // A 2x2 (price 1) with no bonus coins left: one coin of the wallet, once the shot is taken.
  GameHistory shot{0, 1, 1, {Cell{88, 0}, Cell{89, 0}, Cell{78, 0}, Cell{79, 0}}};
  const auto report = Server().ServerSendShot(shot);
  EXPECT_TRUE(report.fired);
  EXPECT_EQ(report.walletcoins, 1);
  EXPECT_EQ(platform::json::ToText(state), before) << "nothing resolved here";
  ASSERT_EQ(net.posted.size(), 1u);
  ASSERT_EQ(net.posted[0].historylist.size(), 1u);
  const auto& entry = net.posted[0].historylist[0];
  EXPECT_EQ(entry.fieldindex, 1);
  EXPECT_EQ(entry.enver, 1);
  EXPECT_EQ(entry.cellslist[0].result, 1) << "the device claims nothing";
  Shop().ShopLoad();
  EXPECT_EQ(Shop().gameShop.coin, 5) << "nothing paid before the server took the shot";

  // The server's table shows it taken: now the wallet pays.
  auto taken = Table(6);
  taken.historylist = net.posted[0].historylist;
  Server().ServerReceptionOnBoard(taken);
  Shop().ShopLoad();
  EXPECT_EQ(Shop().gameShop.coin, 4);

  // A shot the server refused (its table moves on with another entry there) costs nothing.
  Server().ServerSendShot(
      GameHistory{0, 1, 1, {Cell{68, 0}, Cell{69, 0}, Cell{58, 0}, Cell{59, 0}}});
  auto refused = Table(7);
  refused.historylist.push_back(GameHistory{0, 0, -1, {}});
  Server().ServerReceptionOnBoard(refused);
  Server().netController = nullptr;
  Shop().ShopLoad();
  EXPECT_EQ(Shop().gameShop.coin, 4);
}

TEST_F(TableMerge, ATableThatIsNoPlayableMatchChangesNothing) {
  const auto before = platform::json::ToText(*Core().gameState);
  auto seatOutOfRange = Table(5);
  seatOutOfRange.gameTurn->playerturnindex = 7;
  auto cellOutOfRange = Table(5);
  cellOutOfRange.historylist.push_back(GameHistory{0, 1, -1, {Cell{100, 1}}});
  auto missingSea = Table(5);
  missingSea.dataField.pop_back();
  auto missingRecord = Table(5);
  missingRecord.players->playerslist[0]->datagamescore = nullptr;
  for (const auto* table : {&seatOutOfRange, &cellOutOfRange, &missingSea, &missingRecord})
    Server().ServerReceptionOnBoard(*table);
  EXPECT_EQ(platform::json::ToText(*Core().gameState), before);
  EXPECT_EQ(turnEvents + timeEvents + outEvents, 0);
}

TEST_F(TableMerge, ATableThatWouldLeaveTheMergedMatchBrokenChangesNothing) {
  // Sound by itself, but an old turn brings only its seats: three seats over the device's two
  // seas would be no playable match.
  Core().flagslocal.turnscount = 5;
  const auto before = platform::json::ToText(*Core().gameState);
  auto table = Table(5);
  table.players->playerslist.push_back(platform::json::DeepCopy(table.players->playerslist[0]));
  table.players->playerslist.back()->dataplayer->playerindex = 2;
  table.dataField.push_back(platform::json::DeepCopy(table.dataField[0]));
  table.gameSettings->indexcountplayers = 1;  // three seats
  ASSERT_EQ(GameStateProblem(table), "");
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(platform::json::ToText(*Core().gameState), before);
  EXPECT_EQ(turnEvents + timeEvents + outEvents, 0);

  // The same table with a new turn brings its seas along and is taken.
  table.gameTurn->gameturnindex = 6;
  Server().ServerReceptionOnBoard(table);
  EXPECT_EQ(Core().gameState->players->playerslist.size(), 3u);
  EXPECT_EQ(turnEvents, 1);
}

}  // namespace
}  // namespace nf::testing
