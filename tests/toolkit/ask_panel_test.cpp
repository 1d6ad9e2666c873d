// SPDX-License-Identifier: GPL-3.0-or-later
// The question dialog: body heights, answer indices, the background's cancel listener, replacing
// a question, the waiting view's game card.
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/toolkit_fixture.h"
#include "toolkit/ui_on_click.h"

namespace nf {
namespace {

// Drives an AskPanel on the fixture's canvas the way a player would: a question is set, a frame
// runs, buttons or the screen are tapped, and the recorded results are compared. Ask is the usual
// way in; its handlers append to answered and raise cancelled, so both keep growing while a test
// asks again. Tests that need another title, tag or handler call SetAskPanel themselves and step
// afterwards. Sizes and positions are read back from the nodes, with the panel's own row height as
// the unit. The closing test needs no panel and checks the turn time text alone.
class AskPanelTest : public testing::ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    panel = &MakeAskPanel(canvas());
    Step(0.1);
  }
  // Each call replaces the question on the same panel but clears no results, so a test asking
  // twice must expect the sum of both rounds. The default bg makes a tap on the background cancel.
  void Ask(std::vector<std::string> answers, std::string cancel = "Отмена", bool bg = true) {
    panel->SetAskPanel([this](int i) { answered.push_back(i); }, [this] { ++cancelled; },
                       "Вопрос / Question", cancel, answers, AskPanel::AskPhase::None, bg);
    // The step lets the layout settle and lets the replaced question's buttons be destroyed before
    // a test looks at the panel.
    Step(0.05);
  }
  float BodyHeight() const { return panel->imageBG->rectTransform().size().y; }
  engine::Node& Background() const { return *panel->buttonBG; }

  AskPanel* panel = nullptr;
  std::vector<int> answered;
  int cancelled = 0;
};

TEST_F(AskPanelTest, StartsHiddenAsTheOneInstance) {
  EXPECT_EQ(AskPanel::Instance(), panel);
  EXPECT_FALSE(panel->Shown());
  // Stretched over the whole canvas whatever its authored size.
  EXPECT_EQ(panel->rectTransform().size(), canvas().rectTransform().size());
}

TEST_F(AskPanelTest, BodyFitsUpToFourRowsAndTheListScrollsTheRest) {
  const float h = panel->RowHeight();
  // With a height of 0 the content and position checks below would compare zeros and prove
  // nothing.
  ASSERT_GT(h, 0);
  // The cancel button takes a row too, so rows is answers + 1, and bodyRows is that number capped
  // at 4. Five answers make 6 rows of content in a body of 4; no answers leave the single cancel
  // row.
  const struct {
    int answers;
    float rows, bodyRows;
  } cases[] = {{1, 2, 2}, {5, 6, 4}, {0, 1, 1}};
  for (const auto& c : cases) {
    std::vector<std::string> answers;
    for (int i = 0; i < c.answers; ++i) answers.push_back("Ответ " + std::to_string(i));
    Ask(answers);
    // Only the row part scales: for five answers the body is 4 * h + 112.5 while the scrolled
    // content is 6 * h.
    EXPECT_FLOAT_EQ(BodyHeight(), h * c.bodyRows + 112.5f) << c.answers << " answers";
    EXPECT_FLOAT_EQ(panel->content->rectTransform().size().y, h * c.rows)
        << c.answers << " answers";
    // This has to stop the test on a mismatch, because back() below is undefined on an empty list.
    ASSERT_EQ(panel->buttons.size(), static_cast<std::size_t>(c.rows));
    // Answers first, the cancel last, each one row further down.
    for (std::size_t k = 0; k < panel->buttons.size(); ++k)
      EXPECT_FLOAT_EQ(panel->buttons[k]->rectTransform().anchoredPosition().y, -h * k);
    auto* cancel = panel->buttons.back()->GetComponentInChildren<engine::Text>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Отмена");
    EXPECT_TRUE(cancel->bold());
  }
}

// Text of two lines takes its room: a title of two lines lowers the list and heightens the body
// by one line, an answer of two lines gets a taller row and pushes the rows below it down, also
// when its label is rewritten after the question is asked.
TEST_F(AskPanelTest, TitlesAndAnswersOfTwoLinesGetTheirRoom) {
  const float h = panel->RowHeight();
  Ask({"Один", "Два"});
  const float oneLineBody = BodyHeight();
  const float listTop = panel->list->rectTransform().offsetMax().y;

  // The answers are the same as before, so a change in height can come from the title alone.
  panel->SetAskPanel([](int) {}, [] {}, "Выбор языка\nChoice of language", "Отмена",
                     {"Один", "Два"});
  Step(0.05);
  // The height of a line is measured, not assumed; the title must grow and the list must drop by
  // this same amount.
  const float line = BodyHeight() - oneLineBody;
  EXPECT_GT(line, 30) << "the body grows by a line";
  EXPECT_NEAR(panel->title->rectTransform().size().y, AskPanel::kTitleHeight + line, 0.01f);
  EXPECT_NEAR(panel->list->rectTransform().offsetMax().y, listTop - line, 0.01f);
  // Best fit could also squeeze two lines into the old room by shrinking them; staying at the
  // maximum size rules that out.
  EXPECT_EQ(panel->title->shownFontSize(), panel->title->bestFitMaxSize()) << "not shrunk";

  // Going back to a short title shows that the height is worked out afresh for each question and
  // does not pile up.
  Ask({"Один", "Два"});
  EXPECT_FLOAT_EQ(BodyHeight(), oneLineBody) << "a one-line title gives the room back";
  auto* first = panel->GetButton(0)->GetComponentInChildren<engine::Text>(true);
  ASSERT_NE(first, nullptr);
  // Only the label changes here, with no new SetAskPanel, so the next step alone has to notice it
  // and lay the rows out again.
  first->SetText("Продолжить\n00:30 - Расширенное - 2");
  Step(0.05);
  const float row = panel->GetButton(0)->rectTransform().size().y;
  EXPECT_GT(row, h + 30) << "the rewritten answer's row is taller";
  // The first row starts at 0, so the second starts at minus the first one's height. With h 100
  // and a first row of 140 it would sit at -140, and the body would grow by 40.
  EXPECT_FLOAT_EQ(panel->GetButton(1)->rectTransform().anchoredPosition().y, -row);
  EXPECT_FLOAT_EQ(panel->GetButton(1)->rectTransform().size().y, h);
  EXPECT_FLOAT_EQ(BodyHeight(), oneLineBody + row - h);
  EXPECT_EQ(first->shownFontSize(), first->bestFitMaxSize()) << "both lines at full size";
}

TEST_F(AskPanelTest, TappedAnswerGivesItsPositionAndCancelNeverAnswers) {
  Ask({"РУС", "ENG"});
  ASSERT_EQ(panel->buttons.size(), 3u);
  EXPECT_EQ(panel->buttons[1]->name(), "button_answer_1");
  Tap(*panel->buttons[1]);
  EXPECT_EQ(answered, std::vector<int>{1});
  EXPECT_FALSE(panel->Shown());

  Ask({"РУС", "ENG"});
  // With two answers, index 2 is the cancel button. Were it treated as an answer, a 2 would appear
  // in answered.
  Tap(*panel->GetButton(2));
  EXPECT_EQ(answered, std::vector<int>{1});
  EXPECT_EQ(cancelled, 1);
}

TEST_F(AskPanelTest, AHandlerMayAskTheNextQuestionAtOnce) {
  panel->SetAskPanel(
      [this](int) {
        // This runs inside the first question's tap. A panel that hid itself after calling the
        // handler would close the new question as well. The added 10 marks the answer as the
        // second question's.
        panel->SetAskPanel([this](int i) { answered.push_back(10 + i); }, nullptr, "Второй", "",
                           {"Да"});
      },
      nullptr, "Первый", "", {"Да"});
  Step(0.05);
  Tap(*panel->GetButton(0));
  Step(0.05);
  EXPECT_TRUE(panel->Shown());
  ASSERT_EQ(panel->buttons.size(), 1u);
  Tap(*panel->GetButton(0));
  EXPECT_EQ(answered, std::vector<int>{10});
}

TEST_F(AskPanelTest, BackgroundCarriesASingleCancelListenerOrNone) {
  // Returns the number of Button components on the background and the sum of their listeners, so
  // both a doubled component and a doubled listener show up.
  const auto listeners = [&] {
    auto buttons = Background().GetComponents<engine::Button>();
    std::size_t n = 0;
    for (auto* b : buttons) n += b->onClick.Count();
    return std::pair{buttons.size(), n};
  };
  Ask({"Да"}, "Отмена", true);
  // Asking twice is the point: a listener added per question without removing the last would give
  // a count of 2.
  Ask({"Да"}, "Отмена", true);
  EXPECT_EQ(listeners(), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_NE(Background().GetComponent<UIOnClick>(), nullptr);

  // The previous question left a Button and a UIOnClick behind; a question without background
  // cancel has to take both away.
  Ask({"Да"}, "Отмена", false);
  EXPECT_EQ(listeners(), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(Background().GetComponent<UIOnClick>(), nullptr);
  // A tap outside the body does nothing, and nothing below the dialog gets it either.
  app.Tap({20, 20});
  EXPECT_TRUE(panel->Shown());
  EXPECT_EQ(cancelled, 0);

  Ask({"Да"}, "Отмена", true);
  EXPECT_EQ(listeners(), (std::pair<std::size_t, std::size_t>{1, 1}));
  app.Tap({20, 20});
  EXPECT_FALSE(panel->Shown());
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(answered.empty());
}

TEST_F(AskPanelTest, ReplacedQuestionsButtonsAreGoneAndNeverAnswer) {
  Ask({"A", "B", "C"});
  // A handle turns false once its node is destroyed, so it can still be tested after the step,
  // where a plain reference would dangle.
  engine::Handle<engine::Node> old = panel->buttons[0];
  panel->SetAskPanel([this](int i) { answered.push_back(100 + i); }, nullptr, "Новый", "", {"X"});
  // The old button is switched off at once but destroyed only at the end of the frame, so this
  // check has to come before the step.
  EXPECT_FALSE(old->activeSelf());
  Step(0.05);
  EXPECT_FALSE(old) << "destroyed at the end of the frame";
  Tap(*panel->GetButton(0));
  EXPECT_EQ(answered, std::vector<int>{100});
}

TEST_F(AskPanelTest, ButtonsLookLikeTheTemplateAsAThemeLeftIt) {
  auto* plate = panel->butobj->Find("plate")->GetComponent<engine::Image>();
  // The template is recoloured before the question is asked, so the buttons must take their look
  // from it at that time.
  plate->SetColor(engine::Color::Bytes(243, 156, 18));
  Ask({"Да"});
  for (auto& b : panel->buttons)
    EXPECT_EQ(b->Find("plate")->GetComponent<engine::Image>()->color(), plate->color());
}

TEST_F(AskPanelTest, HideByTagOnlyClosesThatQuestionAndAlwaysResetsTheTag) {
  Ask({"Да"});
  // Ask tags its question None, so hiding by Help does not match and leaves it open.
  panel->Hide(AskPanel::AskPhase::Help);
  EXPECT_TRUE(panel->Shown());
  panel->SetAskPanel(nullptr, nullptr, "?", "OK", {}, AskPanel::AskPhase::Help);
  panel->Hide(AskPanel::AskPhase::Help);
  EXPECT_FALSE(panel->Shown());
  EXPECT_EQ(panel->askPhasestate, AskPanel::AskPhase::None);
}

TEST_F(AskPanelTest, WaitingViewCountsJoinedSeatsAndNamesThem) {
  panel->SetAskPanel(
      nullptr, [this] { ++cancelled; }, "Ожидание игроков...", "Отмена", {},
      AskPanel::AskPhase::None, false);
  // The card belongs to the question already on show, so this comes after SetAskPanel.
  panel->ShowWithPlayers();
  Step(0.05);
  GameGUITable& card = *panel->gameGUITable;
  EXPECT_TRUE(card.node().activeInHierarchy());
  EXPECT_TRUE(card.AwaitinIndicator->activeSelf());

  // Four seats, two of them with the netindex "none". Those count in the total but not as joined,
  // which gives "2/4", and their empty names leave no stray comma in the list.
  GameState game;
  const char* ids[] = {"17", "none", "42", "none"};
  const char* names[] = {"Анна", "", "Bob", ""};
  for (int i = 0; i < 4; ++i) {
    auto p = New<Player>();
    p->netdatalogin->netindex = ids[i];
    p->dataplayer->playername = names[i];
    game.players->playerslist.push_back(p);
  }
  game.gameSettings->indexuseweapon = 1;
  card.SetPlayers(game);
  EXPECT_EQ(card.nameplayers->text(), "Анна, Bob");
  EXPECT_EQ(card.iconTypeGameController->playercount->text(), "2/4");
  EXPECT_EQ(card.iconTypeGameController->fieldsize->text(), "10x10") << "the field size";
  EXPECT_EQ(card.iconTypeGameController->weapons->text(), "Классика") << "the weapon set";
  // Two seats are still free, yet filling in the players is enough to end the waiting indicator.
  EXPECT_FALSE(card.AwaitinIndicator->activeSelf());
  EXPECT_FALSE(card.timer->node().activeSelf());

  card.SetBGImageAlpha(0.4f);
  EXPECT_FLOAT_EQ(card.bgimage->color().a, 0.4f);
  // Only the cancel button closes the waiting view.
  app.Tap({20, 20});
  EXPECT_TRUE(panel->Shown());
  // The question has no answers, so button 0 is the cancel.
  Tap(*panel->GetButton(0));
  EXPECT_EQ(cancelled, 1);
}

TEST(IconTypeGameController, TurnTimeReadsAsMinutesAndSeconds) {
  // Both parts are padded to two digits, and whole minutes are carried over: 65 seconds are 1
  // minute and 5, "01:05".
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{0, "00:00"}, {9, "00:09"}, {30, "00:30"}, {65, "01:05"}, {600, "10:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(IconTypeGameController::TurnTimeText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace nf
