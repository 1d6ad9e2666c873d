// SPDX-License-Identifier: GPL-3.0-or-later
// The fleet arrangement screen: every human of a Friend match arranges in turn with nothing
// remembered; in a Single match the arrangement is remembered or dropped by the two switches; a
// tap on a ship turns it through the screen's own tap source.
#include <gtest/gtest.h>

#include "battle/gui_field.h"
#include "battle/gui_ship.h"
#include "battle/gui_ships_controller.h"
#include "battle/tap_controller.h"
#include "core/enums.h"
#include "menus_fixture.h"
#include "rules/fields_controller.h"
#include "rules/ships_controller.h"

namespace nf::testing {
namespace {

class StateShips : public MenusFixture {
 protected:
  // Opens the setup screen of `gametype` with `players` seats, then the arrangement screen.
  void OpenArrangement(int gametype, int players) {
    Config().TransferGameSettingsByTypeGame(gametype)->indexcountplayers = players - 2;
    Tap(gametype == GameType::Friend ? "MenuMain/button_friends" : "MenuMain/button_single");
    Tap("content/button_stateships");
  }
  Ref<DataField> ShownField() { return Ships().gUIField->gUIShipsController->dataField; }
};

TEST_F(StateShips, FriendMatchOfThreeArrangesEachPlayerWithRememberHidden) {
  Config().configSystem.playernames = {"Anna", "Boris", "Vera"};
  OpenArrangement(GameType::Friend, 3);
  ASSERT_NE(Visible("MenuStateShips/button_ok"), nullptr);
  EXPECT_EQ(Visible("MenuStateShips/button_member"), nullptr) << "nothing is remembered";
  EXPECT_NE(Visible("MenuStateShips/button_random"), nullptr);
  EXPECT_TRUE(Ships().button_random->isOn());

  const char* names[] = {"Anna", "Boris", "Vera"};
  for (int i = 0; i < 3; ++i) {
    // Between two arrangements the device is handed over behind an opaque cover: the next
    // friend's fleet shows only after "I'm ready", and nothing moves while it covers the sea.
    EXPECT_EQ(Visible("MenuStateShips/handover") != nullptr, i > 0) << "player " << i;
    if (i > 0) {
      EXPECT_EQ(Ships().handoverlabel->text(),
                std::string("Player ") + names[i] + ", take the device");
      EXPECT_FALSE(Ships().tapController->tapActive);
      Tap("MenuStateShips/handover/button_ready");
      EXPECT_EQ(Visible("MenuStateShips/handover"), nullptr);
      EXPECT_TRUE(Ships().tapController->tapActive);
    }
    EXPECT_EQ(Ships().countnext, i);
    EXPECT_EQ(ShownField(), Core().fieldsController->GetFieldByIndex(i)) << "player " << i;
    EXPECT_EQ(Ships().playername->text(), names[i]);
    EXPECT_EQ(Ships().gUIField->gUIShipsController->shipslist.size(), 10u);
    Tap("MenuStateShips/button_ok");
  }
  EXPECT_EQ(Visible("MenuStateShips"), nullptr);
  EXPECT_NE(Visible("MenuGameSettings/content/button_start"), nullptr) << "back to the setup";
  EXPECT_FALSE(Store().HasKey("shipslocal_Friend_0"));
}

TEST_F(StateShips, SingleMatchSkipsTheRobotsAndRemembersOnlyWhenAsked) {
  OpenArrangement(GameType::Single, 3);
  EXPECT_TRUE(Ships().button_random->isOn());
  EXPECT_FALSE(Ships().button_member->isOn());
  ASSERT_NE(Visible("button_member/indicator"), nullptr) << "the fleet is not remembered";
  EXPECT_FALSE(Core().shipsController->ShipsLocalCheck());

  Tap("MenuStateShips/button_member");
  EXPECT_TRUE(Core().shipsController->ShipsLocalCheck());
  EXPECT_TRUE(Ships().button_member->isOn());
  EXPECT_FALSE(Ships().button_random->isOn());
  EXPECT_EQ(Visible("button_member/indicator"), nullptr);

  // A new random fleet drops the remembered one at once.
  const auto before = platform::json::ToText(*ShownField());
  Tap("MenuStateShips/button_random");
  EXPECT_FALSE(Core().shipsController->ShipsLocalCheck());
  EXPECT_NE(platform::json::ToText(*ShownField()), before);
  EXPECT_TRUE(Core().shipsController->IsFleetValid(ShownField()->shipslist));

  // Remembered again, then confirmed: the robots are skipped and the screen closes.
  Tap("MenuStateShips/button_member");
  const auto remembered = platform::json::ToText(*ShownField());
  ASSERT_NE(Visible("button_stateships/indicator_but_state"), nullptr);
  Tap("MenuStateShips/button_ok");
  EXPECT_EQ(Visible("MenuStateShips"), nullptr);
  EXPECT_TRUE(Core().shipsController->ShipsLocalCheck());
  EXPECT_EQ(Visible("button_stateships/indicator_but_state"), nullptr) << "the mark goes at once";

  // The next visit shows the remembered fleet with the remember switch on.
  Tap("content/button_stateships");
  EXPECT_TRUE(Ships().button_member->isOn());
  EXPECT_EQ(Visible("button_member/indicator"), nullptr);
  EXPECT_EQ(platform::json::ToText(*ShownField()), remembered);
}

TEST_F(StateShips, ATapOnAShipTurnsItAndKeepsTheFleetLegal) {
  OpenArrangement(GameType::Single, 2);
  auto& view = *Ships().gUIField->gUIShipsController;
  app.Step(1.0);  // the ships glide to their cells
  // The four-decker: a tap on its first deck turns it about that deck.
  GUIShip& ship = *view.shipslist[0];
  const Ship before = ShownField()->shipslist[0];
  const auto& snap = Ships().gUIField->GetSnapPointCellByIndexPlace(before.decks[0].index);
  app.Tap(snap.snappoint);
  app.Step(0.5);
  const Ship& after = ShownField()->shipslist[0];
  EXPECT_TRUE(after.direct != before.direct || after.decks[0].index != before.decks[0].index)
      << "the ship did not move";
  EXPECT_TRUE(Core().shipsController->IsFleetValid(ShownField()->shipslist));
  EXPECT_EQ(ship.dataship.direct, after.direct) << "the picture follows the record";
}

}  // namespace
}  // namespace nf::testing
