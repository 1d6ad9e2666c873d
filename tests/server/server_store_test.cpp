// SPDX-License-Identifier: GPL-3.0-or-later
// How the server keeps its tables in SQLite: a database of the first layout is rebuilt with each
// table's state after the columns every request reads, and keeps its tables and id counter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/json_form.h"
#include "server_fixture.h"

namespace nftest {
namespace {

std::string MakeTable(const ServerProcess& server, const Device& d) {
  const auto reply =
      server.Script("gamemake.php",
                    {{"gamename", "ninefleets"}, {"data", platform::json::ToText(NewMatch(d, 2))}});
  const auto j = nlohmann::json::parse(reply.body, nullptr, false);
  return j.is_object() ? j.value("dataconnect", "") : "";
}

TEST(SqliteLayout, ATableStoreOfTheFirstLayoutIsRebuiltKeepingItsTablesAndIdCounter) {
  ServerProcess server(Backend{"sqlite"}, {"--quiet", "--limits", "tables=0"});
  ASSERT_TRUE(server.Start()) << server.Log();
  const Device maker = SignInFree(server);
  const std::string id = MakeTable(server, maker);
  ASSERT_FALSE(id.empty());
  const Reply before = server.Script("gametable.php", {{"game_id", id},
                                                       {"turnscount", "0"},
                                                       {"regtoken", maker.regtoken},
                                                       {"netindex", maker.netindex}});
  ASSERT_EQ(before.status, 200);
  server.Stop();

  // The layout the first schema made: the state third, tables long gone having used ids to 500.
  for (const char* sql : {
           "CREATE TABLE old_games (id INTEGER PRIMARY KEY AUTOINCREMENT, gamename TEXT NOT NULL, "
           "state TEXT NOT NULL, rev BIGINT NOT NULL, phase INTEGER NOT NULL, turn_started BIGINT "
           "NOT NULL, created BIGINT NOT NULL, creator TEXT NOT NULL)",
           "INSERT INTO old_games (id, gamename, state, rev, phase, turn_started, created, "
           "creator) SELECT id, gamename, state, rev, phase, turn_started, created, creator FROM "
           "games",
           "DROP TABLE games",
           "ALTER TABLE old_games RENAME TO games",
           "CREATE INDEX games_by_phase ON games (phase, gamename, id)",
           "CREATE INDEX games_by_creator ON games (creator, phase)",
           "UPDATE sqlite_sequence SET seq = 500 WHERE name = 'games'",
       })
    server.Query(sql);
  ASSERT_EQ(server.Query("SELECT name FROM pragma_table_info('games') WHERE cid = 2"), "state");

  ASSERT_TRUE(server.Start()) << server.Log();
  EXPECT_EQ(server.Query("SELECT name FROM pragma_table_info('games') ORDER BY cid DESC LIMIT 1"),
            "state");
  EXPECT_EQ(server.Query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                         "'games'"),
            "2");
  // The table is there as it was, and a new one takes an id no table ever had.
  const Reply after = server.Script("gametable.php", {{"game_id", id},
                                                      {"turnscount", "0"},
                                                      {"regtoken", maker.regtoken},
                                                      {"netindex", maker.netindex}});
  EXPECT_EQ(WithoutClock(after.body), WithoutClock(before.body));
  EXPECT_EQ(MakeTable(server, SignInFree(server)), "501");
}

}  // namespace
}  // namespace nftest
