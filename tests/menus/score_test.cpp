// SPDX-License-Identifier: GPL-3.0-or-later
// The score board, its rows, the statistics panel and the star bar: the local best players with
// robots left out, stored entries of a field size the game does not have, the end-of-match board
// with its "WIN" / "DRAW" places, the statistics figures and the layout of their blocks.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "menus/side_screens_fixture.h"

#include "battle/player_icon_gui.h"
#include "core/game_settings.h"
#include "menus/net_score_gui.h"
#include "menus/player_gui_table.h"
#include "menus/rating_star_controller.h"
#include "platform/json_form.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/container_button_select_field.h"

namespace nf::testing {
namespace {

// Checks the score board and the statistics panel by what they show: texts, positions, colours and
// open panels. MakePlayer builds a player with one result for one field size. The board tests put
// such players in the store as the local table, or hand them over as a match result or an online
// reply, then read the rows back. The statistics tests pass a player straight to the panel.
// ScoreBoard leaves Boot to each test, so that a stored table or a config value can be in place
// first, while StatisticsPanel boots in SetUp.
Ref<Player> MakePlayer(const std::string& name, int type, int exp, int field = 10) {
  Ref<Player> p = New<Player>();
  p->dataplayer->playername = name;
  p->dataplayer->playertype = type;
  DataTopScore::Data entry;
  entry.field = field;
  entry.exp = exp;
  // Integer division: 1200 experience gives 12 wins, and anything under 100 gives none.
  entry.win = exp / 100;
  p->datatopscore->datalist.push_back(entry);
  return p;
}

class ScoreBoard : public SideScreensFixture {
 protected:
  void SetUp() override {
    SideScreensFixture::SetUp();
    Localization::selectlang = Localization::kEnglish;
  }
  // Writes the table as JSON under the key that the score controller uses for the local list. A
  // board already on display has to be asked again through ActionShowBestScore before it shows the
  // new table.
  void StoreTable(const BestPlayers& table) {
    Store().SetString(ScoreController::LocalScoreKey(), platform::json::ToText(table));
    Store().Save();
  }
  // Tests fetch the rows again after each rebuild of the board and do not hold on to pointers from
  // an earlier list.
  std::vector<PlayerGUITable*> Rows() { return Score().Rows(); }
  bool EmptyLabelShown() { return Score().emptylabel && Score().emptylabel->activeInHierarchy(); }
};

TEST_F(ScoreBoard, EveryRobotLeftOutShowsTheEmptyListLabel) {
  BestPlayers table;
  for (const char* name : {"Erasery", "Robo", "Tin"})
    table.players.push_back(MakePlayer(name, PlayerType::CPU, 500));
  StoreTable(table);
  // With the setting off, players of type CPU are filtered out, and as the table holds nobody else
  // the list ends up empty.
  Config().configSystem.robotistopscore = false;
  Boot();
  controller->hooks.showBestScore();
  app->Step(0.5);
  ASSERT_NE(Visible("MenuScore"), nullptr);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(EmptyLabelShown());
  EXPECT_EQ(Score().ResultScoreText->text(), LocalizationText::index30());

  // With robots among the best players they are ranked 1, 2, 3 on alternating backgrounds.
  Config().configSystem.robotistopscore = true;
  // The setting takes effect when the list is built, so the board is asked for again after the
  // change.
  Score().ActionShowBestScore();
  app->Step(0.1);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(EmptyLabelShown());
  // Row 0 has a clear background at y 0, row 1 an alpha of 0.4 at -160, and row 2 is clear again
  // at -320.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->place->text(), std::to_string(i + 1));
    EXPECT_FLOAT_EQ(rows[i]->bgimage->color().a, i % 2 == 1 ? 0.4f : 0.0f);
    EXPECT_FLOAT_EQ(rows[i]->node().rectTransform().anchoredPosition().y,
                    -160.0f * static_cast<float>(i));
    // 500 experience is below the 1000 at which the next rank begins.
    EXPECT_EQ(rows[i]->bestword->text(), "Seaman 2nd");
  }
}

TEST_F(ScoreBoard, AnEntryOfAFieldSizeTheGameLacksIsSkipped) {
  // The rest of the test rests on this: size 0 has no index among the game's field sizes, so an
  // entry with it cannot be matched to one.
  ASSERT_EQ(GameSettings::GetIndexFieldsBySize(0), -1);
  BestPlayers broken;
  broken.players.push_back(MakePlayer("Zero", PlayerType::Human, 700, 0));
  // The result has one element either way: the entry of size 0 leaves it at 0, and the entry of
  // size 10 added below turns it to 1.
  EXPECT_EQ(MenuScore::FieldFlags(broken), std::vector<int>{0});
  BestPlayers mixed = broken;
  mixed.players.push_back(MakePlayer("Ten", PlayerType::Human, 1200, 10));
  EXPECT_EQ(MenuScore::FieldFlags(mixed), std::vector<int>{1});

  StoreTable(mixed);
  Boot();
  Score().ActionShowBestScore();
  app->Step(0.1);
  const auto rows = Rows();
  // Two players are stored but one row is expected: Zero has no entry of a valid size and must not
  // leave a blank row or a gap.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->nameplayer->text(), "Ten");
  // On the best players' board the score column shows experience, here the 1200 given to
  // MakePlayer.
  EXPECT_EQ(rows[0]->score->text(), "1200");
  EXPECT_EQ(rows[0]->bestword->text(), "Seaman 1st");

  // With the unusable entry alone, the row of the previous list has to go and the label for an
  // empty list takes its place.
  StoreTable(broken);
  Score().ActionShowBestScore();
  app->Step(0.1);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(EmptyLabelShown());
}

TEST_F(ScoreBoard, TheEndOfAMatchShowsWinAndDrawPlacesAndLeadsToTheMenu) {
  Boot();
  BestPlayers result;
  const struct {
    const char* name;
    int resultat;
    const char* place;
  } seats[] = {{"Anna", ScoreResultat::win, "WIN"},
               {"Boris", ScoreResultat::outgame, ""},
               {"Clara", ScoreResultat::draw, "DRAW"}};
  for (const auto& s : seats) {
    Ref<Player> p = MakePlayer(s.name, PlayerType::Human, 300);
    // The place text comes from this result and not from the order of the rows: outgame leaves the
    // place blank although the row itself is still listed.
    p->datagamescore->resultat = s.resultat;
    p->datagamescore->score = 12;
    result.players.push_back(p);
  }
  controller->ShowScoreBoardInGame(result, 1.5);
  // The step is longer than the 1.5 passed to the call, so the board is up before its rows are
  // read.
  app->Step(2.0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // All three seats have the same experience and score, and their rows are expected in the order
  // in which they were added.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->place->text(), seats[i].place) << seats[i].name;
    EXPECT_EQ(rows[i]->gamescore->text(), "12");
  }
  // The board at the end of a match offers no choice of field size.
  for (auto& button : Score().containerButtonSelectField->ButFieldList)
    EXPECT_FALSE(button->node().activeSelf());

  // A tap on an avatar opens that player's statistics over the board.
  Tap("row_2/icon/PlayerIcon");
  // Row names count from 0, so row_2 is the third seat, Clara, whose draw also appears as the
  // status of the panel.
  ASSERT_TRUE(Statistics().PanelShown());
  EXPECT_EQ(Statistics().netScoreGUI->playername->text(), "Clara");
  EXPECT_EQ(Statistics().netScoreGUI->status->text(), "DRAW");
  Tap("MenuStatistics/body/button_closepanel");
  EXPECT_FALSE(Statistics().PanelShown());

  // The board is still open beneath the closed statistics, and its menu button closes it and
  // brings up the in-match menu.
  Tap("MenuScore/button_menu");
  EXPECT_FALSE(Score().PanelShown());
  EXPECT_NE(Visible("PanelSubmenu"), nullptr);
}

TEST_F(ScoreBoard, NamesOfAnyTextKeepTheirRow) {
  // 200 wide letters cannot fit the name column even at the smallest font size, which forces the
  // name to be cut.
  const std::string longName(200, 'W');
  BestPlayers table;
  for (const std::string& name : {longName, std::string("⚓🚢 Капитан"), std::string("   ")})
    table.players.push_back(MakePlayer(name, PlayerType::Human, 100));
  StoreTable(table);
  Boot();
  Score().ActionShowBestScore();
  app->Step(0.1);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  engine::Text& cut = *rows[0]->nameplayer;
  // Guards the subtraction below: with fewer than three bytes the unsigned size would wrap round
  // and substr would throw.
  ASSERT_GT(cut.text().size(), 3u);
  // The ellipsis is one character but three bytes in UTF-8, and size and substr count bytes.
  EXPECT_EQ(cut.text().substr(cut.text().size() - 3), "…");
  EXPECT_LT(cut.text().size(), longName.size());
  // The preferred width is scaled from the nominal font size down to the smallest one that best
  // fit may choose. The cut name must fit the column at that size, or it would still overflow.
  const float scale = static_cast<float>(cut.bestFitMinSize()) / static_cast<float>(cut.fontSize());
  EXPECT_LE(cut.preferredWidth() * scale, cut.rectTransform().rect().width);
  // Names that fit stay as they are: characters of several bytes are not split, and a name of
  // spaces is neither trimmed nor replaced.
  EXPECT_EQ(rows[1]->nameplayer->text(), "⚓🚢 Капитан");
  EXPECT_EQ(rows[2]->nameplayer->text(), "   ");
}

TEST_F(ScoreBoard, AChangeOfLanguageRewritesTheBoardOnDisplay) {
  BestPlayers table;
  table.players.push_back(MakePlayer("Anna", PlayerType::Human, 1000));
  StoreTable(table);
  Boot();
  // Index 1 selects English and index 0 Russian, as the expected texts show.
  Settings().AskSelectLang(1);
  Score().ActionShowBestScore();
  app->Step(0.1);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Score().ResultScoreText->text(), "Best players");
  EXPECT_EQ(Rows()[0]->bestword->text(), "Seaman 1st");
  // The board is not asked for again after this, so the new words can only come from the change of
  // language itself. Title, rank and column header all have to follow.
  Settings().AskSelectLang(0);
  app->Step(0.1);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Score().ResultScoreText->text(), "Лучшие игроки");
  EXPECT_EQ(Rows()[0]->bestword->text(), "Старший матрос");
  EXPECT_EQ(LabelOf(*Visible("MenuScore/header/player")), "Игрок");
}

TEST_F(ScoreBoard, AnOnlineTablePutsTheOwnRowFirstAndAFailedRequestKeepsTheLock) {
  Boot();
  Core().localplayer->dataplayer->playername = "Me";
  // Holds the reply callback so that the test decides when the request is answered and with what.
  // Nothing arrives until it is called.
  std::function<void(std::optional<BestPlayers>)> pending;
  Score().getOnlineScore = [&](int field, std::function<void(std::optional<BestPlayers>)> reply) {
    // The hook gets the field size, not the index of its button. Button 0, clicked further down,
    // stands for size 10 too and passes through the same check.
    EXPECT_EQ(field, 10);
    pending = std::move(reply);
  };
  Score().ActionShowBestScoreOnline();
  ASSERT_TRUE(pending);
  EXPECT_TRUE(Score().blockcontentresscore->activeSelf());
  EXPECT_FALSE(Score().emptylabel->activeSelf())
      << "never \"Loading...\" and an empty list at once";
  // While a request is open, the buttons for the field size are locked.
  EXPECT_FALSE(Score().containerButtonSelectField->Actions);
  // A failed request is no empty table: the waiting block stays, the label for an empty list stays
  // hidden and the buttons stay locked.
  pending(std::nullopt);  // the request failed
  EXPECT_TRUE(Score().blockcontentresscore->activeSelf());
  EXPECT_FALSE(Score().emptylabel->activeSelf());
  EXPECT_FALSE(Score().containerButtonSelectField->Actions);

  // Choosing the size sends a new request, and the hook replaces the used callback with the new
  // one.
  Score().ClickButfieldScore(0);
  BestPlayers online;
  for (const char* name : {"A", "B", "C"})
    online.players.push_back(MakePlayer(name, PlayerType::Online, 200));
  pending(online);
  app->Step(0.1);
  const auto rows = Rows();
  // Three players came in the reply; the fourth row is the device's own player, placed ahead of
  // them.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]->place->text(), "This is me");
  // Its words take a line each in the narrow place column, at a size that reads like the row's
  // other figures rather than shrunk to the smallest.
  EXPECT_GE(rows[0]->place->shownFontSize(), 30);
  EXPECT_EQ(rows[0]->nameplayer->text(), "Me");
  EXPECT_EQ(rows[0]->bgimage->color(), MenuScore::kHighlight);
  // The own row takes index 0 without a number, so the place of the others equals their row index:
  // A is 1 at y -160, C is 3 at -480.
  for (int i = 1; i <= 3; ++i) {
    const auto& row = *rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.place->text(), std::to_string(i));
    EXPECT_FLOAT_EQ(row.node().rectTransform().anchoredPosition().y, -160.0f * i);
    EXPECT_FLOAT_EQ(row.bgimage->color().a, i % 2 == 1 ? 0.4f : 0.0f);
  }
  EXPECT_EQ(Score().ResultScoreText->text(), LocalizationText::index53());
  // A successful reply ends the waiting state and frees the buttons.
  EXPECT_FALSE(Score().blockcontentresscore->activeSelf());
  EXPECT_TRUE(Score().containerButtonSelectField->Actions);
}

TEST_F(ScoreBoard, AnOnlineReplyForABoardNoLongerShownIsDropped) {
  Boot();
  // Every callback is kept, so that an older request can be answered after a newer one.
  std::vector<std::function<void(std::optional<BestPlayers>)>> asked;
  Score().getOnlineScore = [&](int, std::function<void(std::optional<BestPlayers>)> reply) {
    asked.push_back(std::move(reply));
  };
  BestPlayers online;
  online.players.push_back(MakePlayer("Far", PlayerType::Online, 200));
  const auto names = [&] {
    std::vector<std::string> out;
    for (auto* row : Rows()) out.push_back(row->nameplayer->text());
    return out;
  };

  // Another field size was chosen before the first answer came.
  Score().ActionShowBestScoreOnline();
  Score().ClickButfieldScore(1);
  ASSERT_EQ(asked.size(), 2u);
  asked[0](online);
  EXPECT_TRUE(Score().blockcontentresscore->activeSelf()) << "still waiting for size 1";
  EXPECT_TRUE(Rows().empty());
  asked[1](online);
  // The own player's row may stand in front, so the last name is the one that came with the reply.
  EXPECT_EQ(names().back(), "Far");

  // The local board, and then a closed board, take no late online answer.
  Score().ActionShowBestScoreOnline();
  Score().ActionShowBestScore();
  // The local list is recorded before the late reply and compared afterwards, whatever names it
  // holds.
  const auto local = names();
  asked.back()(online);
  EXPECT_EQ(names(), local);
  EXPECT_EQ(Score().ResultScoreText->text(), LocalizationText::index30());
  Score().ActionShowBestScoreOnline();
  // Closing the board leaves no rows, and an answer that comes later must not fill them in again.
  Score().ActionHidePanel();
  asked.back()(online);
  EXPECT_TRUE(Rows().empty());
}

class StatisticsPanel : public SideScreensFixture {
 protected:
  void SetUp() override {
    SideScreensFixture::SetUp();
    Localization::selectlang = Localization::kEnglish;
    Boot();
  }
  NetScoreGUI& Gui() { return *Statistics().netScoreGUI; }
};

TEST_F(StatisticsPanel, ShowsTheFiguresOfTheMatchAndTheRank) {
  const struct {
    int score, exp;
    const char* curscore;
    const char* rank;
    // The cases sit on both sides of a rank limit: 999 still has the first rank and aims at 1000,
    // while 1000 has the second and aims at 3000. At 153000 no rank is left, hence "max.". A
    // negative match score is shown as 0.
    const char* next;
  } cases[] = {{-4, 999, "0", "Seaman 2nd", "1000"},
               {7, 1000, "7", "Seaman 1st", "3000"},
               {0, 152999, "0", "Admiral of the Fleet", "153000"},
               {3, 153000, "3", "Star Marshal", "max."}};
  for (const auto& c : cases) {
    Ref<Player> p = MakePlayer("Anna", PlayerType::Human, c.exp);
    p->datagamescore->score = c.score;
    p->datagamescore->hit = 7;
    p->datagamescore->totalshoot = 9;
    Statistics().PlayerLogoClickShowStatistics(p, 10, true);
    EXPECT_EQ(Gui().curscore->text(), c.curscore) << c.exp;
    EXPECT_EQ(Gui().rank->text(), c.rank) << c.exp;
    EXPECT_EQ(Gui().rating->nextexp->text(), c.next) << c.exp;
    EXPECT_EQ(Gui().experience->text(), std::to_string(c.exp));
    // 7 hits in 9 shots are 77.8 percent, shown with the fraction cut off and not rounded up.
    EXPECT_EQ(Gui().accuracy->text(), "77%");
  }
  // A player without an entry for the field size shows the first rank and no experience.
  Statistics().PlayerLogoClickShowStatistics(MakePlayer("Boris", PlayerType::Human, 5000, 0), 10,
                                             false);
  // Boris has 5000 experience, but for field size 0, and the panel was asked about size 10.
  EXPECT_EQ(Gui().experience->text(), "0");
  EXPECT_EQ(Gui().rank->text(), "Seaman 2nd");
}

TEST_F(StatisticsPanel, HiddenBlocksCloseUpTenApart) {
  Ref<Player> p = MakePlayer("Anna", PlayerType::Human, 100);
  for (const bool ingame : {true, false}) {
    Statistics().PlayerLogoClickShowStatistics(p, 10, ingame);
    const auto& blocks = Gui().elementlist;
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1]->activeSelf(), ingame);
    EXPECT_FALSE(blocks[3]->activeSelf());  // the record is the device's own player's only
    // Height used so far, with a gap of 10 after each visible block. Blocks 100 and 200 high would
    // lie at -10 and -120.
    float s = 0;
    for (const auto& block : blocks) {
      if (!block->activeSelf()) continue;
      EXPECT_FLOAT_EQ(block->rectTransform().anchoredPosition().y, -10 - s) << ingame;
      s += block->rectTransform().sizeDelta().y + 10;
    }
    // A block ends with its last row: room for a row more shows as a gap before the next block.
    for (std::size_t b = 0; b < 3; ++b) {
      float bottom = 0;
      for (const auto& row : blocks[b]->children()) {
        const auto& rt = row->rectTransform();
        // Positions run downwards as negative y, so the lower edge of a row is its negated y plus
        // its height.
        bottom = std::max(bottom, -rt.anchoredPosition().y + rt.sizeDelta().y);
      }
      EXPECT_LT(blocks[b]->rectTransform().sizeDelta().y - bottom, 48) << blocks[b]->name();
    }
    // The sum already holds the gap after the last block, so only the top margin of 10 is added:
    // 100 and 200 give 320, and a container of 330.
    EXPECT_FLOAT_EQ(Gui().Container->rectTransform().sizeDelta().y, s + 10);
  }
}

TEST_F(StatisticsPanel, RefreshesOnlyWhileOpen) {
  Ref<Player> p = MakePlayer("Anna", PlayerType::Human, 100);
  Statistics().PlayerLogoClickShowStatistics(p, 10, true);
  p->datagamescore->score = 9;
  // The panel keeps the player it was opened with, so an update picks up the changed score without
  // passing the player again.
  controller->UpdateStatistics();
  EXPECT_EQ(Gui().curscore->text(), "9");
  controller->HideStatistics();
  p->datagamescore->score = 11;
  controller->UpdateStatistics();
  // The text is still that of the last update before closing, although the score is now 11.
  EXPECT_EQ(Gui().curscore->text(), "9");
}

TEST_F(StatisticsPanel, TheStarBarFillsItsFractionOfTheWidth) {
  Statistics().PlayerLogoClickShowStatistics(MakePlayer("Anna", PlayerType::Human, 0), 10, true);
  app->Step(0.5);
  ratingstarcontroller& bar = *Gui().rating;
  const float width = bar.rectTransform().rect().width;
  ASSERT_GT(width, 0);
  // A rating outside 0 to 1 is clamped: 1.7 fills the whole bar and -0.2 none of it.
  const struct { float rating, filled; } cases[] = {{1.7f, 1}, {-0.2f, 0}, {0.5f, 0.5f}, {1, 1}};
  for (const auto& c : cases) {
    bar.FillRating(c.rating);
    // Long enough for the animated fill to reach its end before it is measured.
    app->Step(0.5);
    EXPECT_NEAR(bar.FilledWidth(), c.filled * width, 0.01) << c.rating;
  }
  // The fill takes its time; the fast one does not.
  bar.FillRatingFast(0);
  bar.FillRating(1);
  app->Step(0.1);
  EXPECT_GT(bar.FilledWidth(), 0);
  EXPECT_LT(bar.FilledWidth(), width);
  // Called while the slow fill towards 1 is still running, and read without a step in between: the
  // fast fill replaces the target and the shown width at once.
  bar.FillRatingFast(0.25f);
  EXPECT_FLOAT_EQ(bar.FilledWidth(), 0.25f * width);
}

}  // namespace
}  // namespace nf::testing
