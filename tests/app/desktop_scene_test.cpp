// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop play of the whole game scene: a match and a fleet by keys alone, on a machine without a
// touch screen (so neither the finger calibration nor the zoom question comes up).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene_fixture.h"
#include "battle/battle_keys.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/tap_controller.h"
#include "core/save_controller.h"
#include "engine/key_focus.h"
#include "menus/menu_state_ships.h"
#include "platform/device.h"
#include "platform/services.h"
#include "rules/ships_controller.h"

namespace nf::testing {
namespace {

class Desktop : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    dynamic_cast<platform::FixedDevice&>(platform::Services::Device()).touchScreen = false;
  }
  std::string Saved() {
    return platform::Services::Store().GetString(SaveController::SlotKey(GameType::Single));
  }
  engine::KeyFocus& Focus() { return *app->canvas().GetComponentInChildren<engine::KeyFocus>(); }
  BattleKeys& Keys() { return *app->canvas().GetComponentInChildren<BattleKeys>(); }
  void Key(const std::string& name, bool shift = false) {
    app->Key(name, shift);
    app->Step(1.0 / 60);
  }
  // Presses Tab until the control at `path` holds the focus, then Enter.
  void Choose(const std::string& path) {
    engine::Node* target = Find(path);
    ASSERT_NE(target, nullptr) << path << " is not shown";
    for (int i = 0; i < 80 && Focus().focused() != target; ++i) Key("Tab");
    ASSERT_EQ(Focus().focused(), target) << "Tab never reached " << path;
    Key("Return");
  }
  // Moves the battle cursor onto a cell of sea `sea` with Tab and the arrows.
  void AimWithKeys(int sea, int cell) {
    if (Keys().fieldindex < 0 || !Keys().CursorNode() || !Keys().CursorNode()->activeSelf())
      Key("Right");  // the first key shows the cursor where it stands
    for (int i = 0; i < 10 && Keys().fieldindex != sea; ++i) Key("Tab");
    ASSERT_EQ(Keys().fieldindex, sea);
    const int size = Sea(sea)->fieldsize;
    while (Keys().cellindex % size < cell % size) Key("Right");
    while (Keys().cellindex % size > cell % size) Key("Left");
    while (Keys().cellindex / size < cell / size) Key("Down");
    while (Keys().cellindex / size > cell / size) Key("Up");
    ASSERT_EQ(Keys().cellindex, cell);
  }
};

TEST_F(Desktop, ASingleMatchIsPlayedToTheEndByKeysAlone) {
  Choose("MenuMain/button_single");
  Choose("MenuGameSettings/content/button_start");
  EXPECT_FALSE(Visible("content/button_cancel")) << "no zoom question on a desktop";
  ASSERT_TRUE(WaitForHumanTurn());

  // The first key draws the cursor on the first sea one may fire at; the drawn cell is the one
  // the cursor names.
  Key("Down");
  ASSERT_EQ(Keys().fieldindex, 1);
  ASSERT_NE(Keys().CursorNode(), nullptr);
  EXPECT_TRUE(Keys().CursorNode()->activeInHierarchy());
  const engine::Vec2 drawn = Keys().CursorNode()->rectTransform().ScreenRect().center();
  const engine::Vec2 cell = CellPoint(1, Keys().cellindex);
  EXPECT_NEAR(drawn.x, cell.x, 1.0f);
  EXPECT_NEAR(drawn.y, cell.y, 1.0f);

  // Every shot at a deck is one history entry; a hit keeps the turn, so the human sinks the whole
  // fleet key by key.
  int shots = 0;
  while (DeckCell(1) >= 0 && shots < 40) {
    ASSERT_TRUE(WaitForHumanTurn()) << "after " << shots << " shots";
    const int deck = DeckCell(1);
    const std::size_t before = State().historylist.size();
    const std::string saved = Saved();
    AimWithKeys(1, deck);
    Key("Return");
    ++shots;
    ASSERT_EQ(State().historylist.size(), before + 1) << "shot " << shots;
    EXPECT_NE(Saved(), saved) << "shot " << shots << " is saved as any shot is";
    EXPECT_EQ(State().historylist.back().fieldindex, 1);
    ASSERT_EQ(State().historylist.back().cellslist.size(), 1u);
    EXPECT_EQ(State().historylist.back().cellslist[0].index, deck);
    app->Step(0.3);
  }
  EXPECT_EQ(shots, 20) << "twenty decks, twenty shots";
  ASSERT_TRUE(StepUntil([&] { return Visible("MenuScore/ResultScoreText"); }, 20));
  EXPECT_EQ(TextOf("MenuScore/ResultScoreText"), "You won!");

  // And back to the main menu by keys: the menu, its exit, the question's answer.
  Choose("MenuScore/button_menu");
  Choose("PanelSubmenu/body/button_ExitToMenu");
  if (Visible("content/button_answer_0")) Choose("content/button_answer_0");
  EXPECT_TRUE(Visible("MenuMain/button_single"));
}

TEST_F(Desktop, KeysPickTheStrikeKindOpenThePanelAndTheMenu) {
  Choose("MenuMain/button_single");
  Choose("MenuGameSettings/content/button_start");
  ASSERT_TRUE(WaitForHumanTurn());
  Core().gameState->players->playerslist[0]->datagamescore->bonuscoins = 10;
  Key("4");
  EXPECT_EQ(scene->guiController->gUIStrike->RegionStrike().index, 3);
  // The cursor's preview shows the kind's cells before anything is fired.
  Key("Right");
  EXPECT_EQ(scene->guiController->gUIStrike->preshootslist.size(), 16u) << "the 4 x 4";
  EXPECT_TRUE(State().historylist.empty());
  Key("S");
  EXPECT_TRUE(Visible("GUIPanelSelectStrike/scrollRect/content/button_strike_0"));
  Key("Escape");
  EXPECT_FALSE(Visible("GUIPanelSelectStrike/scrollRect/content/button_strike_0"));
  Key("Escape");
  EXPECT_TRUE(Visible("PanelSubmenu/body/button_resume"));
  Key("Escape");
  EXPECT_FALSE(Visible("PanelSubmenu/body/button_resume")) << "Escape goes back to the battle";
}

TEST_F(Desktop, AFleetIsArrangedByKeys) {
  Choose("MenuMain/button_single");
  Choose("MenuGameSettings/content/button_stateships");
  ASSERT_TRUE(Visible("MenuStateShips/button_ok"));
  auto& menu = *app->canvas().GetComponentInChildren<MenuStateShips>();
  DataField& sea = *menu.gUIField->gUIShipsController->dataField;
  auto& rules = *Core().shipsController;
  auto start = [&](int ship) {
    return sea.shipslist[static_cast<std::size_t>(ship)].decks[0].index;
  };

  // Tab picks the ships in turn; the arrows move the picked one to a place it may stand.
  Key("Tab");
  Key("Tab");
  ASSERT_EQ(menu.keyship, 1);
  bool moved = false;
  const struct {
    const char* key;
    int dx, dy;
  } arrows[] = {{"Right", 1, 0}, {"Left", -1, 0}, {"Down", 0, 1}, {"Up", 0, -1}};
  for (const auto& a : arrows) {
    const int at = start(1);
    Key(a.key);
    if (start(1) == at) continue;
    moved = true;
    const int dx = start(1) % 10 - at % 10, dy = start(1) / 10 - at / 10;
    EXPECT_EQ(dx * a.dy, 0) << a.key << ": straight along the arrow";
    EXPECT_EQ(dy * a.dx, 0) << a.key;
    EXPECT_GT(dx * a.dx + dy * a.dy, 0) << a.key << ": the arrow's way";
  }
  EXPECT_TRUE(moved);
  // R turns the picked ship where it may stand turned, and leaves it be where it may not.
  for (int ship = 0; ship < static_cast<int>(sea.shipslist.size()); ++ship) {
    Ship turned = sea.shipslist[static_cast<std::size_t>(ship)];
    if (turned.decks.size() < 2) continue;
    const Ship was = turned;
    turned.direct = 1 - turned.direct;
    const bool fits = rules.SetStandShip(turned, sea, {start(ship) % 10, start(ship) / 10});
    while (menu.keyship != ship) Key("Tab");
    Key("R");
    EXPECT_EQ(sea.shipslist[static_cast<std::size_t>(ship)].direct,
              fits ? turned.direct : was.direct)
        << "ship " << ship;
  }
  for (const auto& ship : sea.shipslist) EXPECT_TRUE(rules.CheckStandShip(ship, sea));

  // Enter accepts: the setup screen is back, and the match starts with this very fleet.
  std::vector<int> arranged;
  for (const auto& ship : sea.shipslist)
    for (const auto& deck : ship.decks) arranged.push_back(deck.index);
  Key("Return");
  EXPECT_FALSE(Visible("MenuStateShips/button_ok"));
  Choose("MenuGameSettings/content/button_start");
  ASSERT_TRUE(WaitForHumanTurn());
  std::vector<int> played;
  for (const auto& ship : State().dataField[0]->shipslist)
    for (const auto& deck : ship.decks) played.push_back(deck.index);
  EXPECT_EQ(played, arranged);
}

// In a landscape window the seas take the width: nine seats at 1920 x 1080 lie in more columns,
// each sea at least half as wide again as in the square grid of the portrait screen, all inside
// their place and none over another; the waves span the window.
TEST_F(Desktop, ALandscapeWindowGivesNineSeasTheWidth) {
  app->Resize(1920, 1080);
  app->Step(0.1);
  StartFromMenu("button_single", 9);
  ASSERT_TRUE(WaitForHumanTurn());
  auto& fields = *scene->guiController->gUIFieldController;
  const engine::Rect place = fields.PlaceFields->rectTransform().ScreenRect();
  ASSERT_GT(place.width, place.height);
  const float k = place.width / fields.PlaceFields->rectTransform().size().x;  // pixels per unit
  int columns = 0, rows = 0;
  GUIFieldController::GridOf(9, columns, rows);
  const float square = std::min(place.width / (columns * GUIField::regionwidth * k),
                                place.height / (rows * GUIField::regionheight * k)) *
                       GUIField::regionwidth * k;
  std::vector<engine::Rect> seas;
  for (int i = 0; i < 9; ++i) {
    const engine::Rect r = Sea(i)->rectTransform().ScreenRect();
    EXPECT_GE(r.width, 1.5f * square - 0.5f) << "sea " << i;  // half a pixel for the rounding
    EXPECT_GE(r.x, place.x - 1) << "sea " << i;
    EXPECT_LE(r.x + r.width, place.x + place.width + 1) << "sea " << i;
    EXPECT_GE(r.y, place.y - 1) << "sea " << i;
    EXPECT_LE(r.y + r.height, place.y + place.height + 1) << "sea " << i;
    for (const auto& other : seas)
      EXPECT_FALSE(r.x + 1 < other.x + other.width && other.x + 1 < r.x + r.width &&
                   r.y + 1 < other.y + other.height && other.y + 1 < r.y + r.height)
          << "sea " << i << " overlaps another";
    seas.push_back(r);
  }
  const engine::Rect wave = Find("GUIEnvController/wave")->rectTransform().ScreenRect();
  EXPECT_LE(wave.x, 0);
  EXPECT_GE(wave.x + wave.width, 1920);

  // Back to portrait, the square grid returns.
  app->Resize(1080, 1920);
  app->Step(0.1);
  EXPECT_NEAR(Sea(3)->rectTransform().ScreenRect().center().x,
              Sea(0)->rectTransform().ScreenRect().center().x, 1.0f)
      << "three columns again";
}

// A match among friends by keys alone: the hand-over panel after a miss takes Enter too.
TEST_F(Desktop, AFriendMatchIsPlayedToTheEndByKeysAlone) {
  Choose("MenuMain/button_friends");
  Choose("MenuGameSettings/content/button_start");
  auto ready = [&] { return Visible("GUIPanelNextPlayer/button_closepanel"); };
  auto open = [&](int sea) { return Sea(sea) && Sea(sea)->tapController->tapActive; };
  // Each friend first misses once, so the device is handed over twice; then seat 0 sinks seat
  // 1's whole fleet.
  int misses = 0, shots = 0;
  while (DeckCell(1) >= 0 && shots < 40) {
    ASSERT_TRUE(StepUntil([&] { return ready() || open(0) || open(1); }, 30));
    if (ready()) {
      Key("Return");  // the frame on "I'm ready"
      Key("Return");
      continue;
    }
    const int seat = Turn();
    const int target = 1 - seat;
    const int cell = misses < 2 ? WaterCell(target) : DeckCell(target);
    const std::size_t before = State().historylist.size();
    AimWithKeys(target, cell);
    Key("Return");
    ++shots;
    ASSERT_EQ(State().historylist.size(), before + 1);
    EXPECT_EQ(State().historylist.back().playerindex, seat);
    EXPECT_EQ(State().historylist.back().cellslist.at(0).index, cell);
    if (misses < 2) ++misses;
    app->Step(0.3);
  }
  EXPECT_EQ(misses, 2);
  ASSERT_TRUE(StepUntil([&] { return Visible("MenuScore/ResultScoreText"); }, 20));
}

// The mouse alone: clicks on the controls, and a click on a cell fires at exactly that cell.
TEST_F(Desktop, ASingleMatchIsPlayedToTheEndWithTheMouseAlone) {
  auto click = [&](engine::Vec2 p) {
    app->PointerMove(p, -1);
    app->PointerDown(p, -1);
    app->Step(1.0 / 60);
    app->PointerUp(-1);
    app->Step(1.0 / 60);
  };
  auto clickOn = [&](const std::string& path) {
    engine::Node* n = Find(path);
    ASSERT_NE(n, nullptr) << path;
    click(n->rectTransform().ScreenRect().center());
  };
  clickOn("MenuMain/button_single");
  clickOn("MenuGameSettings/content/button_start");
  int shots = 0;
  while (DeckCell(1) >= 0 && shots < 40) {
    ASSERT_TRUE(WaitForHumanTurn());
    const int deck = DeckCell(1);
    const std::size_t before = State().historylist.size();
    // Not the cell's centre: a quarter cell off, where a finger's settling would matter.
    const float w = std::abs(CellPoint(1, 1).x - CellPoint(1, 0).x);
    click(CellPoint(1, deck) + engine::Vec2{w * 0.3f, -w * 0.3f});
    ++shots;
    ASSERT_EQ(State().historylist.size(), before + 1);
    EXPECT_EQ(State().historylist.back().cellslist.at(0).index, deck);
    app->Step(0.3);
  }
  EXPECT_EQ(shots, 20);
  ASSERT_TRUE(StepUntil([&] { return Visible("MenuScore/ResultScoreText"); }, 20));
  clickOn("MenuScore/button_menu");
  clickOn("PanelSubmenu/body/button_ExitToMenu");
  if (Visible("content/button_answer_0")) clickOn("content/button_answer_0");
  EXPECT_TRUE(Visible("MenuMain/button_single"));
}

// Arranging with the mouse: the dragged ship lands exactly two rows lower (no cell lost to a
// finger's settling), and the right button or the wheel turns a ship where it may stand turned.
TEST_F(Desktop, TheMouseDragsAndTurnsShipsExactly) {
  Choose("MenuMain/button_single");
  Choose("MenuGameSettings/content/button_stateships");
  app->Step(1);  // the ships sail to their places
  auto& menu = *app->canvas().GetComponentInChildren<MenuStateShips>();
  GUIField& field = *menu.gUIField;
  DataField& sea = *field.gUIShipsController->dataField;
  auto& rules = *Core().shipsController;
  auto start = [&](int ship) {
    return sea.shipslist[static_cast<std::size_t>(ship)].decks[0].index;
  };
  auto point = [&](int cell) { return field.GetSnapPointCellByIndexPlace(cell).snappoint; };
  // Where a ship may stand moved or turned, by the rules themselves.
  auto fitsAt = [&](int ship, int cell, int direct) {
    Ship copy = sea.shipslist[static_cast<std::size_t>(ship)];
    copy.direct = direct;
    return rules.SetStandShip(copy, sea, {cell % 10, cell / 10});
  };

  int mover = -1;
  for (int i = 0; i < static_cast<int>(sea.shipslist.size()) && mover < 0; ++i)
    if (start(i) + 20 < 100 && fitsAt(i, start(i) + 20, sea.shipslist[i].direct)) mover = i;
  ASSERT_GE(mover, 0);
  const int from = start(mover);
  app->PointerMove(point(from), -1);
  app->Step(1.0 / 60);
  EXPECT_EQ(app->events().cursorShape(), engine::CursorShape::Hand) << "a hand over a ship";
  app->PointerDown(point(from), -1);
  for (int step = 1; step <= 4; ++step) {
    app->PointerMove(point(from) + (point(from + 20) - point(from)) * (step / 4.0f), -1);
    app->Step(1.0 / 60);
  }
  app->PointerUp(-1);
  app->Step(1);
  EXPECT_EQ(start(mover), from + 20);

  const struct {
    const char* how;
    bool wheel;
  } turns[] = {{"right click", false}, {"wheel", true}};
  for (const auto& t : turns) {
    int turner = -1;
    for (int i = 0; i < static_cast<int>(sea.shipslist.size()) && turner < 0; ++i)
      if (sea.shipslist[i].decks.size() > 1 && fitsAt(i, start(i), 1 - sea.shipslist[i].direct))
        turner = i;
    ASSERT_GE(turner, 0) << t.how;
    const int direct = sea.shipslist[static_cast<std::size_t>(turner)].direct;
    t.wheel ? app->events().Scroll(point(start(turner)), {0, 1})
            : app->events().SecondaryClick(point(start(turner)));
    app->Step(1.0 / 60);
    EXPECT_EQ(sea.shipslist[static_cast<std::size_t>(turner)].direct, 1 - direct) << t.how;
  }
  for (const auto& ship : sea.shipslist) EXPECT_TRUE(rules.CheckStandShip(ship, sea));
}

}  // namespace
}  // namespace nf::testing
