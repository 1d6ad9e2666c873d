// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen shown read-only, driven from outside: no input reaches the match, the save or
// the wallet, and closing it gives the hub its own match back.
#include "battle/read_only_battle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/scene_fixture.h"
#include "battle/action_gui_button.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_ships_controller.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "core/save_controller.h"
#include "flow/server_controller.h"
#include "platform/json_form.h"
#include "platform/services.h"
#include "rules/strike_charge.h"

namespace nf::testing {
namespace {

class ReadOnlyView : public SceneFixture {
 protected:
  ReadOnlyBattle& View() { return *scene->readOnlyBattle; }
  int ShownShips(int sea) {
    int shown = 0;
    for (const auto& ship : Sea(sea)->gUIShipsController->shipslist)
      if (ship && ship->node().activeInHierarchy()) ++shown;
    return shown;
  }
  // The marks a sea's grid shows, as cell results.
  std::vector<int> Marks(int sea) {
    std::vector<int> marks;
    for (const auto& cell : Sea(sea)->cellslist) marks.push_back(cell ? cell->cell.result : -9);
    return marks;
  }
  static std::string SaveSlot() {
    return platform::Services::Store().GetString(SaveController::SlotKey(GameType::Single));
  }
  // A robot match on the human's turn, one shot into it, with coins in the wallet.
  void MatchOnTheHumansTurn() {
    StartFromMenu("button_single", 3);
    ASSERT_TRUE(WaitForHumanTurn());
    StrikeCharge::InOutCoin(40);
    beforeHit = platform::json::DeepCopy(State());
    const int deck = DeckCell(1);
    Drag(CellPoint(1, deck), CellPoint(1, deck));
    ASSERT_EQ(State().historylist.size(), beforeHit.historylist.size() + 1);
    ASSERT_TRUE(WaitForHumanTurn());
  }
  GameState beforeHit;
};

TEST_F(ReadOnlyView, NoInputChangesTheMatchTheSaveOrTheWalletAndClosingGivesTheMatchBack) {
  MatchOnTheHumansTurn();
  const Ref<GameState> live = Core().gameState;
  const std::string liveText = platform::json::ToText(*live);
  const std::string slot = SaveSlot();
  ASSERT_FALSE(slot.empty());
  const int coins = StrikeCharge::WalletCoins();

  // The worst case: the state on view is the human's open turn of a robot match.
  const GameState viewed = platform::json::DeepCopy(*live);
  ASSERT_TRUE(View().Open(viewed));
  EXPECT_NE(Core().gameState, live);
  for (int sea = 0; sea < 3; ++sea) EXPECT_EQ(ShownShips(sea), 10) << "sea " << sea;
  EXPECT_TRUE(Visible("ReadOnlyBattle/controls"));
  EXPECT_FALSE(Visible("ActionGUIButton/ButtonContainer/button_menu"));

  const int deck = DeckCell(1);
  const auto menuPoint = scene->actionGUIButton->button_menu->rectTransform().ScreenRect().center();
  const struct {
    const char* what;
    std::function<void()> attempt;
  } cases[] = {
      {"a finger on an enemy deck", [&] { Drag(CellPoint(1, deck), CellPoint(1, deck)); }},
      {"a mouse click on an enemy deck",
       [&] {
         app->PointerDown(CellPoint(1, deck));
         app->PointerUp();
       }},
      {"the keys that aim, choose and fire",
       [&] {
         for (const char* key : {"Right", "Down", "Tab", "Return", "Space", "2", "S", "Escape"})
           app->Key(key);
       }},
      {"a tap where the menu button is", [&] { app->Tap(menuPoint); }},
      {"a tap on a badge",
       [&] {
         auto* badge = scene->guiController->gUIPlacePlayers->GetPlayerGui(1);
         app->Tap(badge->PlayerIcon->rectTransform().ScreenRect().center());
       }},
      {"the action bar told to end a shot", [&] { scene->actionGUIButton->ActionSetTurn(); }},
      {"the flow told to resolve a paid strike",
       [&] {
         GameHistory entry;
         entry.playerindex = 0;
         entry.fieldindex = 1;
         entry.enver = 4;
         for (int c = 90; c < 100; ++c) entry.cellslist.push_back(Cell{c, -1});
         ServerController::Of(Core()).ServerSendShot(entry);
       }},
      {"the flow told to send the turn", [&] { ServerController::Of(Core()).ServerSendTurn(); }},
      {"the save told to save and erase",
       [&] {
         Core().saveController.GameStateAddSave();
         Core().saveController.GameStateErase();
       }},
  };
  const std::string viewedText = platform::json::ToText(viewed);
  for (const auto& c : cases) {
    c.attempt();
    app->Step(1.0);
    EXPECT_EQ(platform::json::ToText(State()), viewedText) << c.what;
    EXPECT_EQ(SaveSlot(), slot) << c.what;
    EXPECT_EQ(StrikeCharge::WalletCoins(), coins) << c.what;
    EXPECT_FALSE(scene->inMatchMenu->activeInHierarchy()) << c.what;
    EXPECT_FALSE(scene->guiController->gUIPanelSelectStrike->Shown()) << c.what;
  }

  View().Close();
  EXPECT_EQ(Core().gameState, live);
  EXPECT_EQ(platform::json::ToText(*live), liveText);
  EXPECT_FALSE(Core().flagslocal.viewonly);
  EXPECT_FALSE(Visible("ReadOnlyBattle/controls"));
  // The match plays on from where it was: the human's shot is taken and saved.
  ASSERT_TRUE(WaitForHumanTurn());
  const std::size_t shots = State().historylist.size();
  Drag(CellPoint(1, deck), CellPoint(1, deck));
  EXPECT_EQ(State().historylist.size(), shots + 1);
  EXPECT_NE(SaveSlot(), slot);
}

TEST_F(ReadOnlyView, ShowsEachStateItIsGivenAndRefusesOneThatIsNoMatch) {
  MatchOnTheHumansTurn();
  // Two states of one match: before the human's hit and after it.
  const GameState after = platform::json::DeepCopy(State());
  const GameState& before = beforeHit;
  ASSERT_TRUE(View().Open(before));
  const auto marksBefore = Marks(1);
  ASSERT_TRUE(View().Show(after, true));
  const auto& hit = after.historylist.back();
  const auto marksAfter = Marks(hit.fieldindex);
  EXPECT_EQ(marksAfter[static_cast<std::size_t>(hit.cellslist[0].index)], ShootType::hit);
  // A step back is drawn afresh: the newer mark is gone.
  ASSERT_TRUE(View().Show(before, false));
  EXPECT_EQ(Marks(1), marksBefore);

  // A table with a seat too many, or cells outside the sea, is no match: the view keeps its own.
  GameState broken = platform::json::DeepCopy(after);
  broken.players->playerslist.push_back(New<Player>());
  EXPECT_FALSE(View().Show(broken, true));
  GameState outside = platform::json::DeepCopy(after);
  outside.historylist.back().cellslist[0].index = 100;
  EXPECT_FALSE(View().Show(outside, true));
  EXPECT_EQ(platform::json::ToText(State()), platform::json::ToText(before));
  View().Close();
  EXPECT_FALSE(View().Open(broken));
  EXPECT_FALSE(View().IsOpen());
}

}  // namespace
}  // namespace nf::testing
