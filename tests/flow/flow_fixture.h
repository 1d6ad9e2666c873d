// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the match-flow tests: fresh singletons and stores, the rule controllers, a
// headless app on a virtual clock with the match screen's GameController on it, and a battle
// screen that writes down what the flow asks of it, each call with the virtual time it came at.
// Its turn opening starts the turn timer as the players bar does, so timed turns run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "engine/app.h"
#include "engine/time.h"
#include "flow/battle_view.h"
#include "flow/game_controller.h"
#include "flow/match_setup.h"
#include "flow/menu_routes.h"
#include "flow/server_controller.h"
#include "rules/rules_build.h"
#include "text/localization.h"

namespace nf::testing {

struct Call {
  double time;
  std::string what;
  std::string text;
};

class CallLog {
 public:
  std::vector<Call> calls;
  void Add(std::string what, std::string text = {}) {
    calls.push_back({engine::Time::time(), std::move(what), std::move(text)});
  }
  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> out;
    for (const auto& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  int Count(const std::string& what) const { return static_cast<int>(Of(what).size()); }
  // The first call of that kind with that text, or none.
  const Call* Find(const std::string& what, const std::string& text) const {
    for (const auto& c : calls)
      if (c.what == what && c.text == text) return &c;
    return nullptr;
  }
};

class RecordingView : public BattleView {
 public:
  explicit RecordingView(CallLog& log) : log_(log) {}
  GameController* game = nullptr;
  // Opens timed turns: the timer is set to the match's turn time and started.
  bool startTurnTimer = true;

  void ActionSetGUIBeginGame() override { log_.Add("begin"); }
  void UpdateGUIGame() override { log_.Add("update"); }
  void HideAllPanels() override { log_.Add("hidepanels"); }
  void SetOpenPlayer() override {
    auto& core = CoreController::CoreBuild();
    log_.Add("open", std::to_string(core.gameState->gameTurn->playerturnindex));
    if (game && startTurnTimer) {
      game->Timer().SetSecondsTimer(core.gameState->gameSettings->CountTimer());
      game->Timer().StarTimer();
    }
  }
  void UpdateIconsPlayers() override { log_.Add("icons"); }
  void UpdateScorePlayers() override { log_.Add("scores"); }
  void ClearMarkTurns() override { log_.Add("clearmarks"); }
  void HidePanelNextPlayer() override { log_.Add("hidenext"); }
  void DefaultStrike() override { log_.Add("defaultstrike"); }
  void ClearTarget() override { log_.Add("cleartarget"); }
  void ShowAttackField() override { log_.Add("attackfield"); }
  void UpdateFields() override { log_.Add("fields"); }
  void ShowAllShips() override { log_.Add("allships"); }
  void SetTimerText(const std::string& timer, const engine::Color& color) override {
    log_.Add("timer", timer);
    timerColor = color;
  }
  void SetTimerColor(const engine::Color& color) override {
    log_.Add("timercolor", color == engine::Color{1, 0, 0, 1} ? "red" : "other");
    timerColor = color;
  }
  engine::Color TimerDefaultColor() const override { return {0.5f, 0.5f, 0.5f, 1}; }
  void SetTextLevel(const std::string& text) override { log_.Add("label", text); }
  void ShowChat(const std::string& text, int seat) override {
    log_.Add("chat", std::to_string(seat) + ":" + text);
  }

  engine::Color timerColor;

 private:
  CallLog& log_;
};

class RecordingRoutes : public MenuRoutes {
 public:
  explicit RecordingRoutes(CallLog& log) : log_(log) {}
  void ShowMenuToMenuMain() override { log_.Add("menumain"); }
  void CloseMenuToPlay() override { log_.Add("closemenus"); }
  void ShowPlayAgainButton(bool show) override { log_.Add("playagain", show ? "on" : "off"); }
  void ShowInGameSubmenu() override { log_.Add("submenu"); }
  void ShowScoreBoardInGame(const BestPlayers& result, double delay) override {
    log_.Add("scoreboard", result.title);
    board = result;
    boardDelay = delay;
  }
  void ShowScorePanel() override { log_.Add("scorepanel"); }
  void UpdateStatistics() override { log_.Add("statistics"); }
  void HideStatistics() override { log_.Add("hidestatistics"); }
  void ShowCalibration() override { log_.Add("calibration"); }
  void FocusField(bool on) override { log_.Add("focusfield", on ? "on" : "off"); }
  void ShowOnlineScreen() override { log_.Add("online"); }
  void ShowLocalStatistics(int fieldsize) override {
    log_.Add("ownstatistics", std::to_string(fieldsize));
  }

  BestPlayers board;
  double boardDelay = 0;

 private:
  CallLog& log_;
};

// The action bar as far as the flow drives it: taps, the select-strike button, passes.
class RecordingActions : public BattleActions {
 public:
  explicit RecordingActions(CallLog& log) : log_(log) {}
  bool tapsOn = false;
  void SetActiveTap(bool active) override {
    tapsOn = active;
    log_.Add("taps", active ? "on" : "off");
  }
  void OpenButtonPlayer() override { log_.Add("buttonon"); }
  void HideInGame() override { log_.Add("buttonoff"); }
  void ShowResultButton(bool show) override { log_.Add("resultbutton", show ? "on" : "off"); }
  void Pass() override { log_.Add("pass"); }
  void NetPass() override { log_.Add("netpass"); }
  void ActionSetTurn() override { log_.Add("setturn"); }

 private:
  CallLog& log_;
};

class FlowFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Build();
  }
  // The application closed and opened again: the stores stay, everything else is made afresh.
  void Restart() {
    app.reset();
    setup.reset();
    CoreController::Reset();
    CoreConfigController::Reset();
    CoreStoreController::Reset();
    log.calls.clear();
    Build();
  }
  void Build() {
    RulesBuild(Core());
    Localization::selectlang = Localization::kEnglish;
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(540, 960));
    game = &app->canvas().AddChild("GameController").AddComponent<GameController>();
    game->guiController = &view;
    game->menuController = &routes;
    game->actionController = &actions;
    view.game = game;
    setup = std::make_unique<MatchSetup>();
    setup->gameController = game;
    setup->menuController = &routes;
  }
  // The scene goes before the hub it talks to.
  void TearDown() override {
    app.reset();
    setup.reset();
    CoreFixture::TearDown();
  }

  // The settings of `gametype` for `seats` seats and a turn time index (timerlist) as the
  // match's, as the setup screen leaves them.
  void Settings(int gametype, int seats, int timerindex) {
    auto settings = Config().TransferGameSettingsByTypeGame(gametype);
    settings->indexcountplayers = seats - 2;
    settings->indextimerstarted = timerindex;
    Core().gameState->gameSettings = settings;
  }

  // A new match started as the setup screen starts it.
  void Start(int gametype, int seats, int timerindex) {
    Settings(gametype, seats, timerindex);
    setup->DropCountsGame();
    setup->PrepareGame();
    setup->ActionStartSettingGame();
  }

  GameTurn& Turn() { return *Core().gameState->gameTurn; }

  std::unique_ptr<engine::App> app;
  CallLog log;
  RecordingView view{log};
  RecordingRoutes routes{log};
  RecordingActions actions{log};
  GameController* game = nullptr;
  std::unique_ptr<MatchSetup> setup;
};

}  // namespace nf::testing
