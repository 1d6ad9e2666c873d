// SPDX-License-Identifier: GPL-3.0-or-later
#include <regex>

#include <gtest/gtest.h>

#include "core/config_system.h"
#include "core/core_controller.h"
#include "core/game_shop.h"
#include "core/game_state.h"
#include "core/sample_match.h"

namespace nf {
namespace {

namespace json = platform::json;

// Pins down what the match and settings records hold when new, how they look as JSON text and how
// they read back. The values matter beyond this program run, since records are stored as text: a
// field missing from a stored text takes its creation value, and a changed key or enum number
// would alter the meaning of what is already saved. The later tests cover the shared references in
// the player list and the numbers behind the enums.
TEST(Records, CreationValues) {
  const Cell cell;
  EXPECT_EQ(cell.index, -1);
  EXPECT_EQ(cell.result, ShootType::empty);

  const GameTurn turn;
  EXPECT_EQ(turn.playerturnindex, -1);
  EXPECT_EQ(turn.gameturnindex, 0);
  EXPECT_EQ(turn.gameFinishStatus.finishgame, 0);

  const GameHistory entry;
  EXPECT_EQ(entry.playerindex, -1);
  EXPECT_EQ(entry.fieldindex, -1);
  EXPECT_EQ(entry.enver, -1);

  const Player player;
  // A new player already owns its sub-records, so code may reach through them without first
  // testing for null.
  EXPECT_EQ(player.dataplayer->playertype, -1);
  EXPECT_EQ(player.datagamescore->resultat, ScoreResultat::nol);
  EXPECT_EQ(player.netdatalogin->status, PlayerNetStatus::ingame);
  EXPECT_TRUE(player.netparameters->friendslistindex.empty());

  const GameSettings settings;
  // This is a position in a list of times, not a time: position 2 gives the 30 that CountTimer
  // returns. In the same way a player index of 0 gives two players.
  EXPECT_EQ(settings.indextimerstarted, 2);
  EXPECT_EQ(settings.CountTimer(), 30);
  EXPECT_EQ(settings.MaxPlayers(), 2);
  EXPECT_EQ(settings.FieldSize(), 10);

  const ConfigSystem config;
  EXPECT_TRUE(config.startselectlang);
  EXPECT_FLOAT_EQ(config.speedrobot, -1.0f);
  EXPECT_EQ(config.shipstheme, 1);
  EXPECT_TRUE(config.settingslist.empty());

  const FlagsLocal flags;
  EXPECT_TRUE(flags.netscoresended);
  EXPECT_FALSE(flags.stopgame);

  const GameState state;
  // These three references are filled at creation; later code, such as adding a player to a new
  // state, relies on that.
  ASSERT_TRUE(state.players && state.gameSettings && state.gameTurn);
  EXPECT_TRUE(state.players->playerslist.empty());
}

TEST(Records, DatesAreStampedAtCreationInTheGameFormat) {
  // regex_match needs the whole text to fit, so a missing leading zero or anything after the
  // seconds fails. A text such as 2026/12/25 10:00:34 passes.
  const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
  EXPECT_TRUE(std::regex_match(DataGameScore{}.date, stamp)) << DataGameScore{}.date;
  EXPECT_TRUE(std::regex_match(DataTopScore::Data{}.date, stamp));
}

TEST(Records, KeysAreWrittenInDeclaredOrderWithNestedRecordsInFull) {
  // Nested records are written out even when they hold nothing but creation values, and the text
  // has no spaces or line breaks.
  EXPECT_EQ(json::ToText(GameTurn{}),
            R"({"netindex":"","playerturnindex":-1,"gameturnindex":0,"timestreamsecond":0,)"
            R"("datetimestart":"","gameturnevent":0,)"
            R"("gameMessage":{"netindex":"","text":"","fromindex":""},)"
            R"("gameFinishStatus":{"finishgame":0}})");
  EXPECT_EQ(json::ToText(GameSettings{}),
            R"({"indexgametype":0,"indexgamename":0,"version":0,"indexlanguage":0,"myword":"",)"
            R"("onlyfriends":false,"indexlevelbot":0,"indexcountplayers":0,)"
            R"("indextimerstarted":2,"indexuseweapon":0,"allowwatch":false})");
  // The tree is used here because only the names and their order are compared, not the values.
  // Adding, removing or moving a field of ConfigSystem means changing the expected list as well.
  const auto config = json::Write(ConfigSystem{});
  std::vector<std::string> keys;
  for (const auto& item : config.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {"tutorialpassed",
                                             "startselectlang",
                                             "drawlinecurve",
                                             "bgfield",
                                             "sfx",
                                             "music",
                                             "vibro",
                                             "savebattery",
                                             "sleepmode",
                                             "playernames",
                                             "systemlanguage",
                                             "indexfieldselectonline",
                                             "regtoken",
                                             "login",
                                             "password",
                                             "focusfield",
                                             "robotspeak",
                                             "speedrobot",
                                             "robotistopscore",
                                             "showpensil",
                                             "shipstheme",
                                             "showprevshoot",
                                             "animatebg",
                                             "showshootarrow",
                                             "sfxnext",
                                             "decoration",
                                             "offsetfinger",
                                             "settingslist"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(config["offsetfinger"].dump(), R"({"x":0.0,"y":0.0,"z":0.0})");
  EXPECT_EQ(json::ToText(GameShop{}), R"({"coin":0})");
}

TEST(Records, AFullMatchRoundTripsFieldForField) {
  const auto state = testing::SampleMatch(9, 40);
  const std::string text = json::ToText(*state);
  const auto back = json::FromText<GameState>(text);
  ASSERT_TRUE(back);
  // The state read back shares no object with the first one, so equality has to look inside the
  // referenced records and not compare the references.
  EXPECT_EQ(*back, *state);
  EXPECT_EQ(json::ToText(*back), text);
  ASSERT_EQ(back->players->playerslist.size(), 9u);
  // The checks with written-out values do not depend on the comparison above: a field left out of
  // both the text and the equality would pass there, but not here. Seat 8 is the last of nine, so
  // reading has reached the end of the list.
  const auto& last = *back->players->playerslist[8];
  EXPECT_EQ(last.dataplayer->playername, "Игрок 9");
  EXPECT_FLOAT_EQ(last.datagamescore->rating, 9.5f);
  EXPECT_EQ(last.datatopscore->datalist.at(1).exp, 1008);
  EXPECT_EQ(last.netparameters->likerslistindex, std::vector<int>{11});
  EXPECT_EQ(back->dataField[3]->shipslist[0].decks[1].result, ShootType::hit);
  EXPECT_EQ(back->gameTurn->gameMessage.text, "Привет");
  // Reading alone does not prove a match playable; this applies the rules on seats, seas and cells
  // to the result.
  EXPECT_TRUE(GameStateValid(*back));
}

TEST(Records, AStoredPlayerWithoutNetParametersGetsFreshOnes) {
  // The text leaves out netparameters, datagamescore and datatopscore altogether, and names only
  // one field of netdatalogin.
  const auto back =
      json::FromText<Player>(R"({"dataplayer":{"playerindex":2,"playertype":1,"playername":"Ann"},)"
                             R"("netdatalogin":{"netindex":"2"}})");
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->netparameters);
  EXPECT_TRUE(back->netparameters->friendslistindex.empty());
  EXPECT_TRUE(back->netparameters->likerslistindex.empty());
  ASSERT_TRUE(back->datagamescore && back->datatopscore);
  EXPECT_EQ(back->dataplayer->playername, "Ann");
  // Creation values hold field by field as well: netdatalogin is present but has no status, so the
  // status stays ingame.
  EXPECT_EQ(back->netdatalogin->status, PlayerNetStatus::ingame);
}

TEST(Records, APassRecordsTheActorOnSeaZeroWithoutCells) {
  GameHistory pass;
  pass.playerindex = 3;
  // A new entry has a fieldindex of -1, which the check of a match refuses as out of range. A pass
  // shoots at no sea, yet it must name a real one, so it takes sea 0, and the empty cell list
  // tells it from a shot.
  pass.fieldindex = 0;
  const auto back = json::FromText<GameHistory>(json::ToText(pass));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->playerindex, 3);
  EXPECT_EQ(back->fieldindex, 0);
  EXPECT_TRUE(back->cellslist.empty());
  EXPECT_EQ(json::ToText(pass), R"({"playerindex":3,"fieldindex":0,"enver":-1,"cellslist":[]})");
}

TEST(Records, UnreadableTextYieldsNoRecord) {
  // The first two are not complete JSON. The others are, but have the wrong shape: a number given
  // as text is not converted, an object does not pass for a list, and 99999999999 is not cut down
  // to an int, whose largest value is 2147483647.
  const char* cases[] = {
      "",
      "{",
      R"({"players":{"playerslist":[{"dataplayer":{"playerindex":"0"}}]}})",  // wrong type
      R"({"historylist":{}})",                                                // not a list
      R"([1,2,3])",
      R"({"gameTurn":{"playerturnindex":99999999999}})",  // beyond an int
  };
  // One bad value deep inside refuses the whole record, so a caller gets either a full state or
  // none.
  for (const char* text : cases) EXPECT_FALSE(json::FromText<GameState>(text)) << text;
}

TEST(Players, AddNewRemoveAndPrepareKeepReferences) {
  Players players;
  auto a = players.AddNew();
  auto b = players.AddNew();
  auto c = players.AddNew();
  ASSERT_EQ(players.playerslist.size(), 3u);
  EXPECT_EQ(players.playerslist[1], b);
  EXPECT_NE(a->dataplayer, b->dataplayer);  // fresh sub-records for each

  players.Remove(b);
  EXPECT_EQ(players.playerslist, (std::vector<Ref<Player>>{a, c}));
  // Remove takes either a player or a position. A player outside the list and a position past
  // either end change nothing, so the size stays 2.
  players.Remove(New<Player>());  // not in the list
  players.Remove(5);              // no such position
  players.Remove(-1);
  EXPECT_EQ(players.playerslist.size(), 2u);
  // Removing by position closes the gap: a leaves and c moves to position 0.
  players.Remove(0);
  EXPECT_EQ(players.playerslist, std::vector<Ref<Player>>{c});

  // Prepare forgets the figures but keeps the object the list and the local slot share.
  c->datagamescore->score = 50;
  c->netparameters->friendslistindex = {4};
  // This second reference keeps the old score record in use after Prepare, to show what happens to
  // it.
  auto oldScore = c->datagamescore;
  // Prepare puts new records in place of the old ones instead of clearing them. Clearing would
  // also set the score held by oldScore to 0, and the check for 50 below would fail.
  c->Prepare();
  EXPECT_EQ(players.playerslist[0], c);
  EXPECT_EQ(c->datagamescore->score, 0);
  EXPECT_TRUE(c->netparameters->friendslistindex.empty());
  EXPECT_EQ(oldScore->score, 50);  // whoever held the old record still has it

  players.RemoveAll();
  EXPECT_TRUE(players.playerslist.empty());
}

TEST(Enums, ValuesAndGameTypeNames) {
  // The numbers are written out because the records store them as plain ints. Giving an enum a new
  // order would compile, but matches already saved would then be read with other meanings.
  EXPECT_EQ(ScoreResultat::nol, -1);
  EXPECT_EQ(ScoreResultat::outgame, 5);
  EXPECT_EQ(ShootType::miss, 1);
  EXPECT_EQ(PlayerType::Tutorial, 3);
  EXPECT_EQ(ActionTypeTurn::Begin, 6);
  EXPECT_EQ(GameTurnEvent::preparecards, 3);
  // Types outside 0 to 3 do not fail: both 4 and -1 fall back to the name of type 0.
  const struct {
    int type;
    const char* name;
  } cases[] = {{0, "Single"},   {1, "Friend"}, {2, "Net"},
               {3, "Tutorial"}, {4, "Single"}, {-1, "Single"}};
  for (const auto& c : cases) EXPECT_EQ(GameTypeName(c.type), c.name) << c.type;
}

}  // namespace
}  // namespace nf
