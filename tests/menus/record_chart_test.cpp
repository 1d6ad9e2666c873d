// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the kept matches on the statistics panel: which matches are the player's, what
// each one shows, and the panel that shows the chart for the device's own player only.
#include "menus/record_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finished_matches.h"
#include "core/sample_match.h"
#include "menus/menu_statistics.h"
#include "menus/net_score_gui.h"
#include "menus/rating_star_controller.h"
#include "menus/side_screens_fixture.h"
#include "text/localization.h"
#include "toolkit/menu_builders.h"

namespace nf::testing {
namespace {

// A finished match whose seat `seat` is `name` with the given figures.
FinishedMatch Kept(const std::string& name, int seat, int score, int hit, int shots, int result) {
  FinishedMatch match;
  match.localseat = seat;
  match.gamestate = SampleMatch(3, 2);
  auto& player = *match.gamestate->players->playerslist[static_cast<std::size_t>(seat)];
  player.dataplayer->playername = name;
  player.datagamescore->score = score;
  player.datagamescore->hit = hit;
  player.datagamescore->totalshoot = shots;
  player.datagamescore->resultat = result;
  return match;
}

TEST(RecordChartPoints, TheDevicesSeatOfThePlayersMatchesOnTheFieldSizeOldestFirst) {
  // Newest first, as the store lists them.
  const std::vector<FinishedMatch> kept = {
      Kept("Anna", 1, 12, 3, 9, ScoreResultat::lose),   // the newest
      Kept("Boris", 0, 50, 9, 10, ScoreResultat::win),  // another player
      Kept("Anna", 0, -5, 0, 0, ScoreResultat::draw),   // a negative score, no shot fired
      Kept("Anna", 2, 30, 7, 10, ScoreResultat::win),   // the oldest
  };
  const std::vector<RecordPoint> expected = {{30, 70, true}, {0, 0, false}, {12, 33, false}};
  EXPECT_EQ(PlayerRecord(kept, "Anna", 10), expected);
  EXPECT_TRUE(PlayerRecord(kept, "Nobody", 10).empty());
  // Seas of another size are another record.
  EXPECT_TRUE(PlayerRecord(kept, "Anna", 9).empty());
  // A seat the record does not hold names nobody.
  std::vector<FinishedMatch> odd = {Kept("Anna", 0, 5, 1, 2, ScoreResultat::win)};
  odd[0].localseat = 7;
  EXPECT_TRUE(PlayerRecord(odd, "Anna", 10).empty());
}

class RecordPanel : public SideScreensFixture {
 protected:
  void SetUp() override {
    SideScreensFixture::SetUp();
    Boot();
  }
  NetScoreGUI& Gui() { return *Statistics().netScoreGUI; }
  bool ChartShown() { return Gui().recordBlock && Gui().recordBlock->activeInHierarchy(); }
  int Shown(const std::string& prefix) {
    int n = 0;
    for (const auto& child : Gui().recordChart->plot->children())
      if (child->name().rfind(prefix, 0) == 0 && child->activeSelf()) ++n;
    return n;
  }
};

TEST_F(RecordPanel, TheOwnPlayerSeesTheChartAndTheRankBarSaysWhatItsNumberIs) {
  auto& local = *Core().localplayer;
  local.dataplayer->playername = "Anna";
  for (const auto& m : {Kept("Anna", 0, 30, 7, 10, ScoreResultat::win),
                        Kept("Anna", 0, 12, 3, 9, ScoreResultat::lose)}) {
    GameState state = *m.gamestate;
    state.gameTurn->gameFinishStatus.finishgame = 1;
    ASSERT_TRUE(FinishedMatches::Keep(state, 0, "2026/12/25 10:00:00"));
  }
  Statistics().PlayerLogoClickShowStatistics(Core().localplayer, 10, false);
  app->Step(0.1);
  ASSERT_TRUE(ChartShown());
  EXPECT_EQ(Gui().recordChart->Record().size(), 2u);
  EXPECT_EQ(Shown("bar_"), 2);
  EXPECT_EQ(Shown("win_"), 1);
  EXPECT_EQ(Shown("dot_"), 2);
  EXPECT_EQ(Gui().recordChart->scale->text(), "30");
  // The block lies under the long-term figures, inside the panel's scrolled content.
  const auto& block = Gui().recordBlock->rectTransform();
  const auto& total = Gui().elementlist[2]->rectTransform();
  EXPECT_LE(block.anchoredPosition().y, total.anchoredPosition().y - total.sizeDelta().y);

  // A robot of the match has no record here.
  Ref<Player> robot = New<Player>();
  robot->dataplayer->playername = "Erasery_1";
  Statistics().PlayerLogoClickShowStatistics(robot, 10, false);
  EXPECT_FALSE(ChartShown());

  // The device's own player without kept matches sees the empty chart's note.
  local.dataplayer->playername = "Boris";
  Statistics().PlayerLogoClickShowStatistics(Core().localplayer, 10, false);
  ASSERT_TRUE(ChartShown());
  EXPECT_TRUE(Gui().recordChart->emptylabel->activeSelf());

  const struct {
    int lang;
    const char* caption;
  } langs[] = {{Localization::kRussian, "Опыт до звания"},
               {Localization::kEnglish, "Next rank at"}};
  for (const auto& l : langs) {
    Localization::selectlang = l.lang;
    menus::FixedText::RefreshAll(Gui().node());
    engine::Node* caption = Gui().node().Find("block_player/ratingrow/caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text(), l.caption);
  }
}

}  // namespace
}  // namespace nf::testing
