// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scene_fixture.h"

#include <set>

#include "battle/tap_controller.h"
#include "commerce/count_access.h"
#include "engine/dropdown.h"

namespace nf::testing {

namespace {

// Picks cells for tests to fire at and brings a match from the main menu to the human's turn. The
// cell pickers keep nothing between calls: each rebuilds the fired cells of a sea from the shot
// history and the deck cells from its ship list. Starting a match goes through taps on shown
// controls, and the wait then steps the virtual clock until the first opponent's sea accepts taps.
std::set<int> FiredAt(const GameState& state, int sea) {
  std::set<int> cells;
  for (const auto& entry : state.historylist)
    if (entry.fieldindex == sea)
      for (const auto& cell : entry.cellslist) cells.insert(cell.index);
  return cells;
}

std::set<int> Decks(const GameState& state, int sea) {
  std::set<int> decks;
  for (const auto& ship : state.dataField[static_cast<std::size_t>(sea)]->shipslist)
    for (const auto& deck : ship.decks) decks.insert(deck.index);
  return decks;
}

}  // namespace

// The sets are ordered, so the lowest unfired deck index is returned; -1 means every deck of the
// sea has been fired at.
int SceneFixture::DeckCell(int sea) const {
  const auto fired = FiredAt(*Core().gameState, sea);
  for (int deck : Decks(*Core().gameState, sea))
    if (!fired.count(deck)) return deck;
  return -1;
}

int SceneFixture::WaterCell(int sea) const {
  const auto fired = FiredAt(*Core().gameState, sea);
  const auto decks = Decks(*Core().gameState, sea);
  for (int cell = 0; cell < 100; ++cell) {
    if (fired.count(cell)) continue;
    bool near = false;
    for (int dr = -1; dr <= 1 && !near; ++dr)
      for (int dc = -1; dc <= 1 && !near; ++dc) {
        // Row and column are bounded separately so that a row's end does not wrap: right of cell 9
        // is r = 0, c = 10, which would otherwise count as cell 10, the start of the next row.
        const int r = cell / 10 + dr, c = cell % 10 + dc;
        if (r >= 0 && r < 10 && c >= 0 && c < 10 && decks.count(r * 10 + c)) near = true;
      }
    if (!near) return cell;
  }
  return -1;
}

void SceneFixture::StartFromMenu(const std::string& button, int seats, bool answerZoomQuestion) {
  // The touch calibration that the first match setup ever opens counts as seen.
  CountAccess::notShow("showcalibrate", 1);
  Tap("MenuMain/" + button);
  // A saved match of this type is not continued: a new one is set up.
  if (Visible("content/button_answer_1")) Tap("content/button_answer_1");
  engine::Node* players = Find("MenuGameSettings/content/dropdown_countplayers/dropdown");
  ASSERT_NE(players, nullptr) << "the setup screen is not shown";
  // The list begins at two seats, so three seats is entry 1; the label is compared after a step to
  // prove it.
  players->GetComponent<engine::Dropdown>()->SetValue(seats - 2);
  app->Step(1.0 / 60);
  ASSERT_EQ(TextOf("content/dropdown_countplayers/dropdown"), std::to_string(seats));
  Tap("MenuGameSettings/content/button_start");
  // The first match ever asks whether the seas should zoom; this answer keeps them still.
  if (answerZoomQuestion && Visible("content/button_cancel")) Tap("content/button_cancel");
}

bool SceneFixture::WaitForHumanTurn(double limit) {
  return StepUntil(
      [this] {
        // Polled at every step, so a sea or tap controller that does not exist yet must count as
        // "not ready".
        GUIField* other = Sea(1);
        return Phase() >= 2 && Turn() == 0 && other && other->tapController &&
               other->tapController->tapActive;
      },
      limit);
}

}  // namespace nf::testing
