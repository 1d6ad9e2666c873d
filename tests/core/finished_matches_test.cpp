// SPDX-License-Identifier: GPL-3.0-or-later
// The finished matches the device keeps: the last twenty, newest first, and a damaged entry in
// the store skipped without losing the others.
#include "core/finished_matches.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_fixture.h"
#include "core/sample_match.h"
#include "platform/json_form.h"
#include "platform/services.h"

namespace nf::testing {
namespace {

// Drives the list of finished matches through the in-memory store. Finished makes a small match
// that Keep accepts, Keep writes it as text under the key of a slot, and List reads the slots
// back. Names reduces that list to the name at seat 0, so one comparison covers both which matches
// are left and their order. The damage test writes straight to a slot key, past the checks in
// Keep.
class FinishedMatchesTest : public CoreFixture {
 protected:
  static GameState Finished(int seats, const std::string& name) {
    auto state = SampleMatch(seats, 3);
    // Keep refuses a match whose finishgame is 0, so each sample is marked as ended first.
    state->gameTurn->gameFinishStatus.finishgame = 1;
    state->players->playerslist[0]->dataplayer->playername = name;
    return *state;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& m : FinishedMatches::List())
      names.push_back(m.gamestate->players->playerslist[0]->dataplayer->playername);
    return names;
  }
};

TEST_F(FinishedMatchesTest, TheLastTwentyAreKeptNewestFirstWithoutTokens) {
  // Matches m0 to m24 have 2, 3 or 4 seats in turn, and their seconds run from 10 to 34, which
  // gives m24 the date checked below.
  for (int i = 0; i < 25; ++i)
    ASSERT_TRUE(FinishedMatches::Keep(Finished(2 + i % 3, "m" + std::to_string(i)), 0,
                                      "2026/12/25 10:00:" + std::to_string(10 + i)));
  const auto kept = FinishedMatches::List();
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(Names().front(), "m24");
  // Of 25 matches the newest 20 stay, so m0 to m4 are gone and m5 is the oldest.
  EXPECT_EQ(Names().back(), "m5");
  EXPECT_EQ(kept.front().date, "2026/12/25 10:00:34");
  for (const auto& m : kept)
    for (const auto& p : m.gamestate->players->playerslist) {
      EXPECT_EQ(p->netdatalogin->gametoken, "");
      EXPECT_EQ(p->netdatalogin->regtoken, "");
    }
  // Keys exist for slots 0 to 19 only: later matches reuse slots and the store does not grow.
  for (int slot = 0; slot < 25; ++slot)
    EXPECT_EQ(platform::Services::Store().HasKey(FinishedMatches::Key(slot)), slot < 20) << slot;

  // What is not a finished match is not kept.
  GameState running = Finished(2, "running");
  running.gameTurn->gameFinishStatus.finishgame = 0;
  EXPECT_FALSE(FinishedMatches::Keep(running, 0, "2026/12/25 11:00:00"));
  // A match of two seats has seats 0 and 1, so 5 names no seat in it.
  EXPECT_FALSE(FinishedMatches::Keep(Finished(2, "x"), 5, "2026/12/25 11:00:00"));
  EXPECT_EQ(Names().front(), "m24");
}

TEST_F(FinishedMatchesTest, ADamagedEntryIsSkippedAndItsSlotTakenByTheNextMatch) {
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(FinishedMatches::Keep(Finished(3, "m" + std::to_string(i)), 0, "d"));
  auto& store = platform::Services::Store();
  // On an empty store m0 to m3 fill slots 0 to 3 in order, so slot 2 holds m2, and spoiling slot 1
  // loses m1 alone.
  const std::string good = store.GetString(FinishedMatches::Key(2));
  std::string tampered = good;
  tampered.replace(tampered.find("\"index\":0"), 9, "\"index\":150");  // a ship off the sea
  const std::string damaged[] = {
      "",
      "{",
      "[1,2,3]",
      "{\"number\":\"many\",\"gamestate\":7}",
      good.substr(0, good.size() / 2),
      tampered,
      "{\"number\":2147483647,\"localseat\":0,\"gamestate\":" +
          good.substr(good.find("{\"players\""), good.rfind('}') - good.find("{\"players\"")) + "}",
  };
  for (const auto& text : damaged) {
    store.SetString(FinishedMatches::Key(1), text);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m3", "m2", "m0"})) << text.substr(0, 60);
  }
  // A history no match plays.
  {
    FinishedMatch longest;
    longest.number = 9;
    longest.localseat = 0;
    longest.gamestate = New<GameState>(Finished(2, "long"));
    GameHistory pass;
    pass.playerindex = 0;
    pass.fieldindex = 0;
    // Each pass is a proper entry by itself, so it is the length, one above the limit, that has to
    // be refused.
    longest.gamestate->historylist.assign(FinishedMatches::kHistoryLimit + 1, pass);
    store.SetString(FinishedMatches::Key(1), platform::json::ToText(longest));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m3", "m2", "m0"}));
  }
  // A copy of another entry shows that match once.
  store.SetString(FinishedMatches::Key(1), good);
  EXPECT_EQ(Names(), (std::vector<std::string>{"m3", "m2", "m0"}));

  store.SetString(FinishedMatches::Key(1), "{");
  // The slot with unreadable text counts as free, so m4 goes there and the other three matches
  // stay.
  ASSERT_TRUE(FinishedMatches::Keep(Finished(2, "m4"), 1, "d"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"m4", "m3", "m2", "m0"}));
  EXPECT_NE(store.GetString(FinishedMatches::Key(1)), "{");
}

}  // namespace
}  // namespace nf::testing
