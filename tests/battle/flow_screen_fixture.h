// SPDX-License-Identifier: GPL-3.0-or-later
// The battle screen wired as the game wires it (seas with their tap sources, targeting, badges,
// status line, hand-over panel, action bar, the match screen with its timer), without the menus,
// on a headless app of 1080 x 1920 pixels and a virtual clock. Matches are started as the setup
// screen starts them, and fingers are put on the screen by cell.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/action_controller.h"
#include "battle/action_gui_button.h"
#include "battle/gui_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/tap_controller.h"
#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "flow/game_controller.h"
#include "flow/match_setup.h"
#include "flow/menu_routes.h"
#include "flow/server_controller.h"
#include "rules/history_controller.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "text/localization.h"

namespace nf::testing {

// The menus as far as a match reaches them: it counts what it was asked.
class CountingRoutes : public MenuRoutes {
 public:
  int mainmenu = 0, scoreboards = 0, submenus = 0, scorepanels = 0;
  BestPlayers board;
  void ShowMenuToMenuMain() override { ++mainmenu; }
  void CloseMenuToPlay() override {}
  void ShowPlayAgainButton(bool) override {}
  void ShowInGameSubmenu() override { ++submenus; }
  void ShowScoreBoardInGame(const BestPlayers& result, double) override {
    ++scoreboards;
    board = result;
  }
  void ShowScorePanel() override { ++scorepanels; }
  void UpdateStatistics() override {}
  void HideStatistics() override {}
  void ShowCalibration() override {}
  void FocusField(bool) override {}
};

class FlowScreen : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RulesBuild(Core());
    Localization::selectlang = Localization::kEnglish;
    engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(1080, 1920));
    Build(app->canvas());
    setup = std::make_unique<MatchSetup>();
    setup->gameController = game;
    setup->menuController = &routes;
  }
  void TearDown() override {
    app.reset();
    setup.reset();
    CoreFixture::TearDown();
  }

  void Build(engine::Node& canvas) {
    engine::Node& panel = canvas.AddChild("PanelGame");
    panel.rectTransform().Stretch();
    fields = &MakeGuiFieldController(panel);
    status = &MakeGUIPointTimer(panel);
    strike = &MakeGuiStrike(panel);
    taps = &MakeActionController(panel);
    bar = &MakeActionGUIButton(panel);
    select = &MakeGuiPanelSelectStrike(panel);
    next = &MakeGUIPanelNextPlayer(panel);
    places = &panel.AddChild("GUIPlacePlayers").AddComponent<GUIPlacePlayers>();
    game = &panel.AddChild("GameController").AddComponent<GameController>();
    gui = &panel.AddChild("GuiController").AddComponent<GuiController>();

    gui->PanelGame = panel;
    gui->gUIStrike = strike;
    gui->gUIFieldController = fields;
    gui->gUIPlacePlayers = places;
    gui->gUIPanelSelectStrike = select;
    gui->gUIPanelNextPlayer = next;
    gui->gUIPointTimer = status;
    gui->actionGUIButton = bar;
    gui->menuController = &routes;
    gui->ButtonContainer = bar->ButtonContainer;
    ActionController* t = taps;
    gui->prepareAction = [t] { t->PrepareAction(); };

    places->guiController = gui;
    places->gUIFieldController = fields;
    places->gUIPointTimer = status;
    places->gUIPanelNextPlayer = next;
    places->gUIPanelSelectStrike = select;
    places->actionController = bar;
    GameController* g = game;
    ActionGUIButton* b = bar;
    places->timer = [g]() -> TimerControllerComponent* { return &g->Timer(); };
    places->openChipPlayer = [g] { g->ActionOpenChipPlayer(); };
    places->robotShot = [b](const Logic::LogicToken& choice, double delay) {
      b->StartRobotShot(choice, delay);
    };
    next->onOpenChipPlayer = places->openChipPlayer;

    game->guiController = gui;
    game->menuController = &routes;
    game->actionController = bar;

    bar->guiController = gui;
    bar->menuController = &routes;
    bar->gameController = game;
    bar->actionController = taps;
    bar->gUIStrike = strike;
    bar->gUIPanelSelectStrike = select;
    taps->gUIFieldController = fields;
    taps->gUIStrike = strike;

    fields->gUIStrike = strike;
    fields->onFieldMade = [t](GUIField& field) {
      auto& tap = field.node().AddComponent<TapController>();
      tap.type = TapType::Shoot;
      tap.fieldindex = field.fieldindex;
      field.tapController = tap;
      t->Connect(tap);
      field.playerGUI = MakePlayerGUI(field.node());
    };
    fields->onChangeField = [t](GUIField* field) { t->gUIField = field; };
    fields->onShowActionPanel = [b](bool show) { b->ShowPanel(show); };
    strike->gUIFieldController = fields;
    strike->gUIPanelSelectStrike = select;
    GuiController* screen = gui;
    strike->setTextLevel = [screen](const std::string& text) { screen->SetTextLevel(text); };
    strike->onShotEnded = [b] { b->ActionSetTurn(); };
    select->onSelectionChanged = [b] { b->UpdateSelectStrikeButton(); };
    gui->AlignGamePanels();
  }

  // A new match as the setup screen starts it; `timerindex` into the turn times (1: 15 s).
  void Start(int gametype, int seats, int timerindex = 1) {
    auto settings = Config().TransferGameSettingsByTypeGame(gametype);
    settings->indexcountplayers = seats - 2;
    settings->indextimerstarted = timerindex;
    Core().gameState->gameSettings = settings;
    setup->DropCountsGame();
    setup->PrepareGame();
    setup->ActionStartSettingGame();
  }
  // Runs the starting countdown and opens the first turn on `seat`.
  void StartOnSeat(int gametype, int seats, int seat, int timerindex = 1) {
    Start(gametype, seats, timerindex);
    Turn().playerturnindex = seat;
    app->Step(4.2);
  }

  GameTurn& Turn() { return *Core().gameState->gameTurn; }
  std::vector<GameHistory>& History() { return Core().gameState->historylist; }
  DataField& Sea(int i) { return *Core().gameState->dataField[i]; }

  // The screen point at the centre of cell `cell` of sea `sea`.
  engine::Vec2 CellPoint(int sea, int cell) {
    return fields->GetGuiFieldByIndex(sea)->GetSnapPointCellByIndexPlace(cell).snappoint;
  }
  // A cell of sea `sea` holding a deck (hit = true) or open water next to no deck (false).
  int CellOf(int sea, bool deck) {
    std::vector<bool> isdeck(100, false);
    for (const auto& ship : Sea(sea).shipslist)
      for (const auto& d : ship.decks)
        if (d.index >= 0) isdeck[d.index] = true;
    for (int c = 0; c < 100; ++c)
      if (isdeck[c] == deck) return c;
    return -1;
  }
  // A press and a release at one point, a frame apart.
  void TapAt(engine::Vec2 p) {
    app->PointerDown(p, 0);
    app->Step(1.0 / 60);
    app->PointerUp(0);
    app->Step(1.0 / 60);
  }
  std::string TurnLabel() const { return status->levelcpu ? status->levelcpu->plainText() : ""; }

  std::unique_ptr<engine::App> app;
  std::unique_ptr<MatchSetup> setup;
  CountingRoutes routes;
  GUIFieldController* fields = nullptr;
  GUIPointTimer* status = nullptr;
  GUIStrike* strike = nullptr;
  ActionController* taps = nullptr;
  ActionGUIButton* bar = nullptr;
  GUIPanelSelectStrike* select = nullptr;
  GUIPanelNextPlayer* next = nullptr;
  GUIPlacePlayers* places = nullptr;
  GameController* game = nullptr;
  GuiController* gui = nullptr;
};

}  // namespace nf::testing
