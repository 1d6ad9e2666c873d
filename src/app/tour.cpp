// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tour.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "app/game_scene.h"
#include "app/tour_server.h"
#include "battle/gui_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "battle/tap_controller.h"
#include "commerce/count_access.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/dropdown.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/script_runner.h"
#include "engine/scroll_rect.h"
#include "flow/game_controller.h"
#include "menus/menu_controller.h"
#include "menus/menu_shop.h"
#include "menus/menu_statistics.h"
#include "online/menu_online.h"
#include "online/net_controller.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "rules/logic.h"
#include "rules/strike_charge.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/popup_message.h"

namespace nf {

namespace {

using engine::Vec2;

// The answers of the question dialog.
const std::string kAsk = "AskPanel/imageBG/list/viewport/content/";

// One picture of the tour: its file name (after the number), what it shows, and how the tour
// gets there from wherever the stop before it left the game.
struct Stop {
  const char* file;
  const char* what;
  std::function<bool(class Tour&)> go;
};

class Tour {
 public:
  Tour(engine::App& app, GameScene& scene, const TourOptions& options)
      : app_(app), scene_(scene), options_(options) {}

  // Why the last step failed.
  std::string error;

  bool Fail(const std::string& why) {
    error = why;
    return false;
  }

  // --- Looking and tapping, as a player does. ---------------------------------------------

  engine::Node* Find(const std::string& path) const {
    engine::ScriptRunner runner(app_);
    return runner.FindVisible(path);
  }
  bool Shown(const std::string& path) const { return Find(path) != nullptr; }

  // Scrolls the list holding `node` so that the node is in the middle of the list's view.
  void Reveal(engine::Node& node) {
    auto* scroll = node.GetComponentInParent<engine::ScrollRect>();
    if (!scroll || !scroll->vertical() || !scroll->content()) return;
    const engine::Rect view = scroll->node().rectTransform().ScreenRect();
    const engine::Rect rect = node.rectTransform().ScreenRect();
    if (rect.y >= view.y && rect.y + rect.height <= view.y + view.height) return;
    const float scale = app_.canvasComponent().scaleFactor();
    auto& content = scroll->content()->rectTransform();
    const Vec2 at = content.anchoredPosition();
    content.SetAnchoredPosition({at.x, at.y + (view.center().y - rect.center().y) / scale});
    app_.Step(0.05);
  }

  // Presses and releases at the centre of a shown control, then lets the screen settle.
  bool Tap(const std::string& path, double settle = 0.6) {
    engine::Node* n = Find(path);
    if (!n) return Fail(path + " is not on screen");
    Reveal(*n);
    app_.Tap(n->rectTransform().ScreenRect().center());
    app_.Step(settle);
    return true;
  }
  bool TapIfShown(const std::string& path) { return !Shown(path) || Tap(path); }

  bool Expect(const std::string& path) {
    if (!Shown(path)) return Fail(path + " is not on screen");
    return true;
  }

  void Wait(double seconds) { app_.Step(seconds); }

  bool StepUntil(const std::function<bool()>& done, double limit, double step = 0.1) {
    for (double t = 0; t <= limit; t += step) {
      if (done()) return true;
      app_.Step(step);
    }
    return done();
  }

  // The game server answers on the wall clock, not on the tour's: these run the game's clock at
  // the wall clock's pace, frame by frame, until `done` holds or `limit` seconds have passed.
  bool LiveUntil(const std::function<bool()>& done, double limit) {
    constexpr double kFrame = 1.0 / 60;
    const auto start = std::chrono::steady_clock::now();
    double stepped = 0;
    for (;;) {
      if (done()) return true;
      const double now =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (now >= limit) return done();
      if (now - stepped >= kFrame) {
        app_.Step(now - stepped, kFrame);
        stepped = now;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
    }
  }
  void LiveWait(double seconds) {
    LiveUntil([] { return false; }, seconds);
  }
  // Taps and lets the screen settle on the wall clock.
  bool LiveTap(const std::string& path, double settle = 0.6) {
    return Tap(path, 0) && (LiveWait(settle), true);
  }

  // The tour's game server, when there is one, and the game the tour made there.
  TourServer* server = nullptr;
  std::string ownGame;

  // --- The match. -----------------------------------------------------------------------

  static CoreController& Core() { return CoreController::CoreBuild(); }
  GameState& State() { return *Core().gameState; }
  int Phase() { return State().gameTurn->gameturnindex; }
  int Turn() { return State().gameTurn->playerturnindex; }
  bool Finished() { return State().gameTurn->gameFinishStatus.finishgame != 0; }

  GUIField* Sea(int index) const {
    return scene_.guiController->gUIFieldController->GetGuiFieldByIndex(index);
  }
  Vec2 CellPoint(int sea, int cell) {
    return Sea(sea)->GetSnapPointCellByIndexPlace(cell).snappoint;
  }

  std::set<int> FiredAt(int sea) {
    std::set<int> cells;
    for (const auto& entry : State().historylist)
      if (entry.fieldindex == sea)
        for (const auto& cell : entry.cellslist) cells.insert(cell.index);
    return cells;
  }
  const std::vector<Ship>& Ships(int sea) {
    return State().dataField[static_cast<std::size_t>(sea)]->shipslist;
  }
  std::set<int> Decks(int sea) {
    std::set<int> decks;
    for (const auto& ship : Ships(sea))
      for (const auto& deck : ship.decks) decks.insert(deck.index);
    return decks;
  }
  // A cell of open water next to no deck that nobody fired at.
  int WaterCell(int sea) {
    const auto fired = FiredAt(sea);
    const auto decks = Decks(sea);
    for (int k = 0; k < 100; ++k) {
      const int cell = (k * 37 + 11) % 100;  // spread over the sea, not along the top row
      if (fired.count(cell)) continue;
      bool near = false;
      for (int dr = -1; dr <= 1 && !near; ++dr)
        for (int dc = -1; dc <= 1 && !near; ++dc) {
          const int r = cell / 10 + dr, c = cell % 10 + dc;
          if (r >= 0 && r < 10 && c >= 0 && c < 10 && decks.count(r * 10 + c)) near = true;
        }
      if (!near) return cell;
    }
    return -1;
  }

  bool HumanTurn() {
    GUIField* other = Sea(1);
    return Phase() >= 2 && Turn() == 0 && !Finished() && other && other->tapController &&
           other->tapController->tapActive;
  }
  bool WaitForHumanTurn(double limit = 240) {
    if (!StepUntil([this] { return HumanTurn() || Finished(); }, limit, 0.25))
      return Fail("the human seat never got the turn");
    return true;
  }
  // The messages of the turn's start leave by themselves (the turn time is long enough).
  void WaitForQuiet() {
    StepUntil([this] { return !Shown("PopupMessage/content/prefTextPopup"); }, 6, 0.25);
  }

  // A finger goes down on a sea, moves to the cell (past the tap source's jitter) and lifts.
  void Drag(Vec2 from, Vec2 to, bool release = true) {
    const Vec2 jitter{12, 0};
    app_.PointerDown(from, 0);
    app_.Step(1.0 / 60);
    app_.PointerMove(from + jitter, 0);
    app_.PointerMove(from + jitter, 0);
    for (int i = 1; i <= 8; ++i) {
      const float k = static_cast<float>(i) / 8.f;
      app_.PointerMove(from + jitter + (to - from) * k, 0);
      app_.Step(1.0 / 60);
    }
    if (!release) return;
    app_.PointerUp(0);
    app_.Step(1.0 / 60);
  }
  // Fires the selected strike at a cell of a sea and lets the shot's effects play.
  bool Fire(int sea, int cell, double settle = 1.2) {
    if (cell < 0) return Fail("no cell left to fire at on sea " + std::to_string(sea));
    const std::size_t before = State().historylist.size();
    Drag(CellPoint(sea, cell == 0 ? 99 : 0), CellPoint(sea, cell));
    if (State().historylist.size() == before)
      return Fail("a shot at cell " + std::to_string(cell) + " of sea " + std::to_string(sea) +
                  " fired nothing");
    Wait(settle);
    return true;
  }

  // The human sinks a one-deck ship of `sea`, wounds a bigger one, then misses: the seas show
  // every mark and the turn goes round the robots.
  bool PlayOpeningShots(int sea) {
    if (!WaitForHumanTurn()) return false;
    // Ships nobody has hit yet.
    int small = -1, wound = -1;
    for (const auto& ship : Ships(sea)) {
      if (ship.life < static_cast<int>(ship.decks.size())) continue;
      if (ship.decks.size() == 1 && small < 0) small = ship.decks[0].index;
      if (ship.decks.size() >= 3 && wound < 0) wound = ship.decks[1].index;
    }
    for (int deck : {small, wound}) {
      if (deck < 0) continue;
      if (!Fire(sea, deck)) return false;
      if (!HumanTurn()) return Fail("a hit did not keep the turn");
    }
    return Fire(sea, WaterCell(sea));
  }

  // The robot of seat 1 fires at `deck` of the human's sea through its own shot, in place of the
  // choice it was about to make.
  bool RobotHits(int deck) {
    if (Core().logic) Core().logic->StopLogic();
    GameHistory shot;
    shot.playerindex = 1;
    shot.fieldindex = 0;
    shot.cellslist.push_back(Cell{deck, -1});
    if (!scene_.guiController->gUIStrike->RobotShoot(shot).fired)
      return Fail("the robot's shot at deck " + std::to_string(deck) + " fired nothing");
    return true;
  }

  // Sinks every ship of every robot, one deck after the other (a hit keeps the turn).
  bool SinkEverything() {
    if (!WaitForHumanTurn()) return false;
    const int seats = static_cast<int>(State().dataField.size());
    for (int sea = 1; sea < seats && !Finished(); ++sea) {
      const auto fired = FiredAt(sea);
      for (int deck : Decks(sea)) {
        if (Finished()) break;
        if (fired.count(deck)) continue;
        if (!HumanTurn() && !WaitForHumanTurn()) return false;
        if (!Fire(sea, deck, 0.3)) return false;
      }
    }
    if (!StepUntil([this] { return Finished(); }, 10, 0.05)) return Fail("the match did not end");
    return true;
  }

  // Starts a match from the main menu: the match button, a new match instead of a saved one,
  // the seat count on the setup screen and its start button. The question the first match ever
  // asks (whether the seas zoom) is left open.
  bool BeginMatch(const std::string& button, int seats, std::uint64_t seed) {
    if (!Home()) return false;
    platform::Random::Seed(options_.seed + seed);
    if (!Tap("MenuMain/" + button)) return false;
    if (Shown(kAsk + "button_answer_1") && !Tap(kAsk + "button_answer_1")) return false;
    engine::Node* players = Find("MenuGameSettings/content/dropdown_countplayers/dropdown");
    if (!players) return Fail("the setup screen is not shown");
    players->GetComponent<engine::Dropdown>()->SetValue(seats - 2);
    Wait(0.1);
    return Tap("MenuGameSettings/content/button_start");
  }
  // The zoom question answered so that the seas keep still, and the countdown begun.
  bool MatchStarted() {
    if (Shown(kAsk + "button_cancel") && !Tap(kAsk + "button_cancel")) return false;
    if (!StepUntil([this] { return Phase() >= 1; }, 5)) return Fail("the match did not start");
    return true;
  }
  bool StartMatch(const std::string& button, int seats, std::uint64_t seed) {
    return BeginMatch(button, seats, seed) && MatchStarted();
  }

  // Back to the main menu from anywhere: questions and popups closed, the screens over the
  // menu closed with their own close buttons, a match left (its save stays for resuming).
  bool Home() {
    if (auto* ask = AskPanel::Instance()) ask->Hide();
    if (auto* popups = PopupMessage::Instance()) popups->FastClear();
    MenuController& menus = *scene_.menus;
    // Top first: the overlay's screens lie over the menu layer's.
    const engine::Handle<MonoPanel>* screens[] = {&menus.menuStatistics, &menus.menuTouchCalibrate,
                                                  &menus.menuScore,      &menus.menuShop,
                                                  &menus.menuNameEdit,   &menus.menuConfigSystem};
    for (int round = 0; round < 12; ++round) {
      MonoPanel* open = nullptr;
      for (const auto* screen : screens)
        if (*screen && (*screen)->PanelShown()) {
          open = screen->get();
          break;
        }
      if (!open) break;
      engine::Node* close = nullptr;
      for (const char* name : {"button_closepanel", "body/button_closepanel", "but_ok"})
        if (!close) close = open->Panel->Find(name);
      engine::Node* hit =
          close ? app_.events().Raycast(close->rectTransform().ScreenRect().center()) : nullptr;
      if (hit && (hit == close || hit->IsChildOf(close))) {
        app_.Tap(close->rectTransform().ScreenRect().center());
        app_.Step(0.3);
      } else {
        open->ActionHidePanel();
      }
    }
    if (scene_.gameController && Phase() >= 1 && !Finished() && !Shown("MenuMain/button_single"))
      scene_.gameController->ActionForEnd();
    menus.ShowMenuToMenuMain();
    Wait(0.8);
    // Messages of the match just left leave by themselves, as they do for a player.
    StepUntil([this] { return !Shown("PopupMessage/content/prefTextPopup"); }, 10, 0.25);
    return Expect("MenuMain/button_single");
  }

  // --- Pictures. --------------------------------------------------------------------------

  bool Shoot(const Stop& stop, int number) {
    std::ostringstream name;
    name << std::setw(2) << std::setfill('0') << number << "_" << stop.file << ".png";
    TourShot shot{name.str(), stop.what, {}};
    std::string why;
    if (!app_.Screenshot(options_.dir / shot.file, &why))
      return Fail("cannot write " + shot.file + ": " + why);
    // Checked as drawn: a text shrinks to fit at the pixel size it is drawn at.
    shot.problems = CheckLayout(app_);
    for (auto& p : CheckContrast(app_, (options_.dir / shot.file).string()))
      shot.problems.push_back(std::move(p));
    if (options_.dumpTrees) {
      engine::ScriptRunner runner(app_);
      std::ofstream(options_.dir / (shot.file + ".json")) << runner.Dump();
    }
    shots.push_back(std::move(shot));
    return true;
  }

  engine::App& app() { return app_; }
  GameScene& scene() { return scene_; }
  int language() const { return options_.language; }
  std::vector<TourShot> shots;

 private:
  engine::App& app_;
  GameScene& scene_;
  const TourOptions& options_;
};

// --- The stops that take more than one line. ----------------------------------------------

bool OpenSettings(Tour& t) {
  return t.Home() && t.Tap("MenuMain/button_config");
}

bool ScrollSettingsDown(Tour& t) {
  engine::Node* list = t.Find("MenuConfigSystem/list");
  auto* scroll = list ? list->GetComponentInChildren<engine::ScrollRect>(true) : nullptr;
  if (!scroll) scroll = list ? list->GetComponent<engine::ScrollRect>() : nullptr;
  if (!scroll) return t.Fail("the settings list does not scroll");
  scroll->SetVerticalNormalizedPosition(0);
  t.Wait(0.3);
  return true;
}

bool OpenShop(Tour& t) {
  return t.Home() && t.Tap("MenuMain/button_shop");
}

bool AdvertQuestion(Tour& t) {
  // The question before a rewarded advert; this build has no advertising provider, so the
  // button that asks it never becomes active: the shop's own operation asks it.
  auto* shop = t.scene().menus->menuShop.get();
  auto* menuShop = dynamic_cast<MenuShop*>(shop);
  if (!menuShop) return t.Fail("the shop is not on the scene");
  menuShop->AskAdsShow();
  t.Wait(0.6);
  return t.Expect(kAsk + "button_cancel");
}

bool OpenSetup(Tour& t) {
  return t.Home() && t.Tap("MenuMain/button_single") &&
         t.Expect("MenuGameSettings/content/button_start");
}

// The robot's level on the setup screen of a robot match, its list open.
bool SetupRobotLevel(Tour& t) {
  return OpenSetup(t) && t.Tap("MenuGameSettings/content/dropdown_levelbot/dropdown");
}

bool OpenArrangement(Tour& t) {
  return OpenSetup(t) && t.Tap("MenuGameSettings/content/button_stateships") &&
         t.Expect("MenuStateShips/button_ok");
}

// Among friends each arranges in turn; between two of them the device is handed over.
bool ArrangementHandOver(Tour& t) {
  return t.Home() && t.Tap("MenuMain/button_friends") &&
         t.Tap("MenuGameSettings/content/button_stateships") && t.Tap("MenuStateShips/button_ok") &&
         t.Expect("MenuStateShips/handover/button_ready");
}

bool OpenGuide(Tour& t, int page) {
  if (!t.Home() || !t.Tap("MenuMain/button_tutorial")) return false;
  for (int i = 0; i < page; ++i)
    if (!t.Tap("MenuGuide/button_next")) return false;
  return t.Expect("MenuGuide/button_next");
}

// The first match ever asks whether the seas should zoom onto a pressed sea.
bool ZoomQuestion(Tour& t) {
  return t.BeginMatch("button_single", 2, 21) && t.Expect(kAsk + "button_cancel");
}

// The 2-seat match: the opening shots (a ship sunk, one wounded, a miss), then the robot's reply.
bool Battle2(Tour& t) {
  if (!t.MatchStarted() || !t.PlayOpeningShots(1) || !t.WaitForHumanTurn()) return false;
  t.WaitForQuiet();
  return true;
}

bool StrikePanel(Tour& t) {
  if (!t.HumanTurn() && !t.WaitForHumanTurn()) return false;
  return t.Tap("ActionGUIButton/ButtonContainer/button_selectstrike") &&
         t.Expect("GUIPanelSelectStrike");
}

bool NotEnoughCoins(Tour& t) {
  // The 4x4 costs more than the bonus coins of the match with an empty wallet.
  return t.Tap("GUIPanelSelectStrike/scrollRect/content/button_strike_3") &&
         t.Expect(kAsk + "button_cancel");
}

bool ShopInMatch(Tour& t) {
  // "Buy" opens the shop over the battle; the daily gift is taken there.
  if (!t.Tap(kAsk + "button_answer_0") || !t.Expect("MenuShop/CoinTextShop")) return false;
  if (!t.Tap("MenuShop/button_reward")) return false;
  t.Wait(1.5);
  return true;
}

bool AimStrike(Tour& t) {
  // Closing the shop goes back to the strike panel of the same turn. More coins for the wallet
  // (one gift a day does not pay for the whole tour), then the 3x3 is picked and held over the
  // robot's sea without letting go.
  if (!t.Tap("MenuShop/button_closepanel")) return false;
  StrikeCharge::InOutCoin(20);
  if (!t.Shown("GUIPanelSelectStrike/scrollRect/content/button_strike_2") &&
      !t.Tap("ActionGUIButton/ButtonContainer/button_selectstrike"))
    return false;
  if (!t.Tap("GUIPanelSelectStrike/scrollRect/content/button_strike_2")) return false;
  if (t.Shown("GUIPanelSelectStrike/scrollRect/content/button_strike_2"))
    return t.Fail("the strike panel stayed open after a strike was picked");
  t.Drag(t.CellPoint(1, 0), t.CellPoint(1, 44), false);
  t.Wait(0.2);
  return true;
}

bool FireAimedStrike(Tour& t) {
  t.app().PointerUp(0);
  t.Wait(1.5);
  return true;
}

// The robot's reply to a miss hits one of the human's bigger ships: the hit shows over the ship's
// picture on the human's own sea.
bool OwnShipHit(Tour& t) {
  if (!t.HumanTurn() && !t.WaitForHumanTurn()) return false;
  if (!t.Fire(1, t.WaterCell(1), 0.3)) return false;
  if (!t.StepUntil([&t] { return t.Turn() == 1 || t.Finished(); }, 5) || t.Finished())
    return t.Fail("the robot never got the turn");
  const auto fired = t.FiredAt(0);
  int deck = -1;
  for (const auto& ship : t.Ships(0))
    if (ship.decks.size() >= 3 && deck < 0)
      for (const auto& d : ship.decks)
        if (!fired.count(d.index)) {
          deck = d.index;
          break;
        }
  if (deck < 0) return t.Fail("no deck of a big ship left to hit");
  if (!t.RobotHits(deck)) return false;
  t.Wait(1.0);
  return true;
}

bool PopupStack(Tour& t) {
  auto* popups = PopupMessage::Instance();
  if (!popups) return t.Fail("no popup layer");
  const bool ru = t.language() == 0;
  popups->SetTextFast(ru ? "Корабль потоплен" : "Ship sunk");
  popups->SetTextFast(LocalizationText::index39());
  popups->SetTextFast(ru ? "Два бонусных монеты за бой" : "Two bonus coins for the battle", 2);
  popups->SetOnceFastText(ru ? "Коснитесь моря, чтобы прицелиться, отпустите, чтобы выстрелить"
                             : "Touch a sea to aim, let go to fire");
  t.Wait(0.5);
  return true;
}

bool SpeechBubble(Tour& t) {
  PlayerGUI* badge = t.scene().guiController->gUIPlacePlayers->GetPlayerGui(1);
  auto* popups = PopupMessage::Instance();
  if (!badge || !popups) return t.Fail("no badge of seat 1 or no popup layer");
  const auto phrases = LocalizationText::index100();
  popups->SetNetMessage(phrases.empty() ? "!" : phrases[phrases.size() / 2], badge->node());
  t.Wait(0.5);
  return true;
}

bool InMatchMenu(Tour& t) {
  if (auto* popups = PopupMessage::Instance()) popups->FastClear();
  return t.Tap("ActionGUIButton/ButtonContainer/button_menu") &&
         t.Expect("PanelSubmenu/body/button_ExitToMenu");
}

bool LeaveQuestion(Tour& t) {
  return t.Tap("PanelSubmenu/body/button_ExitToMenu") && t.Expect(kAsk + "button_cancel");
}

bool BadgeStatistics(Tour& t) {
  if (!t.Tap(kAsk + "button_cancel")) return false;
  t.TapIfShown("PanelSubmenu/body/button_resume");
  // A tap on a badge does not open the panel yet (that belongs to the online player menu), so
  // the panel's own operation shows the robot of seat 1 as that tap will.
  auto* stats = dynamic_cast<MenuStatistics*>(t.scene().menus->menuStatistics.get());
  if (!stats) return t.Fail("the statistics panel is not on the scene");
  stats->PlayerLogoClickShowStatistics(t.State().players->playerslist.at(1), 10, true);
  t.Wait(0.6);
  return t.Expect("MenuStatistics/body");
}

bool ResultLabel(Tour& t) {
  t.TapIfShown("MenuStatistics/body/button_closepanel");
  return t.SinkEverything();
}

bool ResultBoard(Tour& t) {
  if (!t.StepUntil([&t] { return t.Shown("MenuScore/button_menu"); }, 15))
    return t.Fail("the score board of the match did not open");
  t.Wait(1.5);
  return true;
}

// A match the human loses: the human misses, and the robot's shots go at the human's decks one
// after the other (a hit keeps its turn) until the last fleet is sunk, fired through the robot's
// own shot as its choice would be, so the seas and the result are those of a real defeat.
bool LostMatch(Tour& t) {
  if (!t.StartMatch("button_single", 2, 44) || !t.WaitForHumanTurn()) return false;
  if (!t.Fire(1, t.WaterCell(1), 0.3)) return false;
  for (int guard = 0; guard < 200 && !t.Finished(); ++guard) {
    if (!t.StepUntil([&t] { return t.Turn() == 1 || t.Finished(); }, 5))
      return t.Fail("the robot never got the turn");
    if (t.Finished()) break;
    const auto fired = t.FiredAt(0);
    int deck = -1;
    for (int d : t.Decks(0))
      if (!fired.count(d)) {
        deck = d;
        break;
      }
    if (deck < 0) break;
    if (!t.RobotHits(deck)) return false;
    t.Wait(0.3);
  }
  if (!t.StepUntil([&t] { return t.Shown("MenuScore/endbuttons/button_tomenu"); }, 15))
    return t.Fail("the score board of the lost match did not open");
  t.Wait(1.5);
  return true;
}

bool Countdown(Tour& t) {
  if (!t.StartMatch("button_single", 5, 55)) return false;
  t.Wait(1.1);
  return true;
}

bool Battle5(Tour& t) {
  if (!t.PlayOpeningShots(2) || !t.WaitForHumanTurn()) return false;
  if (!t.PlayOpeningShots(4) || !t.WaitForHumanTurn()) return false;
  t.WaitForQuiet();
  return true;
}

bool Battle9(Tour& t) {
  if (!t.StartMatch("button_single", 9, 99)) return false;
  if (!t.PlayOpeningShots(5)) return false;
  if (!t.WaitForHumanTurn()) return false;
  if (!t.PlayOpeningShots(8) || !t.WaitForHumanTurn()) return false;
  t.WaitForQuiet();
  return true;
}

// The window turned to landscape (a portrait window swaps its sides); the tour puts its own size
// back after the picture.
bool Landscape(Tour& t) {
  const Vec2 size = t.app().screenSize();
  if (size.y > size.x) t.app().Resize(static_cast<int>(size.y), static_cast<int>(size.x));
  t.Wait(0.5);
  return true;
}

bool HoverPreview(Tour& t) {
  if (!t.HumanTurn() && !t.WaitForHumanTurn()) return false;
  const int cell = t.WaterCell(1);
  if (cell < 0) return t.Fail("no open water left on sea 1");
  t.app().PointerMove(t.CellPoint(1, cell), -1);
  t.Wait(0.2);
  return true;
}

bool KeyboardCursor(Tour& t) {
  if (!t.HumanTurn() && !t.WaitForHumanTurn()) return false;
  t.app().PointerMove({2, 2}, -1);  // the mouse leaves the seas; the keys aim
  t.app().Key("Right");
  t.app().Key("Down");
  t.Wait(0.2);
  return true;
}

bool ResumeQuestion(Tour& t) {
  // The 9-seat match was left with its save: choosing the robot match again offers it.
  return t.Home() && t.Tap("MenuMain/button_single") && t.Expect(kAsk + "button_answer_1");
}

bool HandOver(Tour& t) {
  if (!t.StartMatch("button_friends", 3, 33)) return false;
  if (!t.StepUntil([&t] { return t.Shown("GUIPanelNextPlayer/button_closepanel"); }, 20))
    return t.Fail("the hand-over panel did not show");
  t.Wait(0.6);
  return true;
}

// The replay of the match just ended, opened from its score board and paused a few shots in.
bool ReplayMidMatch(Tour& t) {
  if (!t.Tap("MenuScore/endbuttons/button_replay") || !t.Expect("ReadOnlyBattle/controls/replay"))
    return false;
  t.Wait(6.2);
  return t.Tap("ReadOnlyBattle/controls/replay/buttons/button_play");
}

// Back from the replay to the board, to the main menu, the best players and their recent matches.
bool RecentMatches(Tour& t) {
  return t.Tap("ReadOnlyBattle/controls/replay/buttons/button_back") &&
         t.Tap("MenuScore/endbuttons/button_tomenu") && t.Home() &&
         t.Tap("MenuMain/button_topscorelocal") && t.Tap("MenuScore/button_recent") &&
         t.Expect("MenuRecentMatches/list/viewport/content/match_0");
}

bool BestPlayers(Tour& t) {
  return t.Home() && t.Tap("MenuMain/button_topscorelocal") && t.Expect("MenuScore");
}

bool ListStatistics(Tour& t) {
  // A tap on a player's picture in the list opens his statistics.
  return t.Tap("MenuScore/list/viewport/content/row_0/icon/PlayerIcon") &&
         t.Expect("MenuStatistics/body");
}

// The statistics of the device's player, with the record of the kept matches, in a theme.
bool ThemedStatistics(Tour& t) {
  return BestPlayers(t) && ListStatistics(t);
}

bool Theme(Tour& t, int index) {
  if (!OpenSettings(t)) return false;
  engine::Node* drop = t.Find("MenuConfigSystem/list/viewport/content/dropdown_theme");
  auto* dropdown = drop ? drop->GetComponentInChildren<engine::Dropdown>(true) : nullptr;
  if (!dropdown) return t.Fail("the theme choice is not on the settings screen");
  dropdown->SetValue(index);
  t.Wait(0.3);
  return t.Home();
}

// A short match in the theme just chosen: a few marks on the robot's sea.
bool ThemedBattle(Tour& t) {
  if (!t.StartMatch("button_single", 2, 77) || !t.PlayOpeningShots(1) || !t.WaitForHumanTurn())
    return false;
  t.WaitForQuiet();
  return true;
}

// A question in the theme just chosen: its answers and its cancel must read on its buttons.
bool ThemedDialog(Tour& t) {
  return OpenSettings(t) && t.Tap("MenuConfigSystem/list/viewport/content/button_Language") &&
         t.Expect(kAsk + "button_cancel");
}

// --- The online screens, against the tour's own game server. ---------------------------------

// The start of a device that makes an online game: from the main menu to its own open table.
const std::string kMakeAGame = R"(wait 0.5
tap MenuMain/button_online
wait 1
tap MenuTouchCalibrate/but_ok
wait-until button_makegame/Text "Make a game" 60
tap button_makegame
wait 0.5
tap content/button_start
)";

// The other device: it makes a game and waits in it; in the match the tour joins it sends the
// tour's player a chat line when its turn comes, and then waits for the match to end.
const std::string kOtherDevice =
    kMakeAGame + R"(expect-text AskPanel/imageBG/title "Waiting for players..."
wait-until GUIPointTimer/text_turn "Your turn" 600
wait 1
tap GUIField_1/PlayerGUI/PlayerIcon
wait 0.5
tap content/button_answer_1
wait 0.5
tap content/button_answer_0
wait-until GUIPointTimer/text_timer *** 600
)";

// The account the tour registers, confirms through the mailed link and signs in with.
const char* kMail = "admiral@example.org";
const char* kPassword = "harbour-lights-9";

MenuOnline* Online(Tour& t) {
  return dynamic_cast<MenuOnline*>(t.scene().menus->menuOnline.get());
}
MenuOnlineLogin* Login(Tour& t) {
  return dynamic_cast<MenuOnlineLogin*>(t.scene().menus->menuOnlineLogin.get());
}

// The seat of the other device in the online match.
int OtherSeat(Tour& t) {
  const std::string& me = Tour::Core().localplayer->netdatalogin->netindex;
  const auto& seats = t.State().players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i] && seats[i]->netdatalogin->netindex != me) return static_cast<int>(i);
  return -1;
}

// The row of the lobby that lists a game the tour did not make, once the lobby is no longer
// waiting for the server.
engine::Node* ListedRow(Tour& t) {
  MenuOnline* online = Online(t);
  if (!online || !online->PanelShown() || online->BlockShown() ||
      !t.Shown("MenuOnline/column/button_makegame"))
    return nullptr;
  for (const auto& row : online->plsgamelist)
    if (row && row->name() != "game_" + t.ownGame) return row.get();
  return nullptr;
}
bool LobbyListed(Tour& t) {
  return ListedRow(t) != nullptr;
}

// The tour's settings gain the server, the other device starts and makes its game, and the tour
// signs in as a guest on the online screen, whose lobby lists that game.
bool OnlineLobby(Tour& t) {
  if (!Theme(t, 0)) return false;
  platform::Settings settings = platform::Services::Settings();
  settings.Set(platform::Setting::kHost, t.server->Host());
  settings.Set(platform::Setting::kSecret, t.server->Secret());
  settings.Set(platform::Setting::kGameName, TourServer::kGameName);
  settings.Set(platform::Setting::kScoreName, TourServer::kScoreName);
  platform::Services::SetSettings(settings);
  if (!NetController::instant) return t.Fail("no online client on the scene");
  NetController::instant->Configure(platform::Services::Settings());
  std::error_code ec;
  const auto game = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string why;
  if (ec || !t.server->StartDevice(game, kOtherDevice, why))
    return t.Fail("the second device did not start: " + why);
  if (!t.Home() || !t.LiveTap("MenuMain/button_online")) return false;
  if (!t.LiveUntil([&t] { return LobbyListed(t); }, 90))
    return t.Fail("the lobby never listed the other device's game\n" + t.server->Tails());
  t.LiveWait(1.5);  // the avatars arrive
  return true;
}

// The tour makes a game of its own and waits for players.
bool OnlineWaiting(Tour& t) {
  if (!t.LiveTap("MenuOnline/column/button_makegame") ||
      !t.LiveTap("MenuGameSettings/content/button_start", 0.2))
    return false;
  if (!t.LiveUntil([&t] { return t.Shown(kAsk + "button_cancel"); }, 20))
    return t.Fail("the waiting view did not show");
  if (NetController::instant) t.ownGame = NetController::instant->game_id();
  t.LiveWait(2.5);
  return true;
}

// The tour's own game closed, it joins the other device's; whoever opens fire, the other
// device's chat line comes when its turn does, shown at its badge.
bool OnlineMatchChat(Tour& t) {
  // Cancelling the wait leaves the setup screen of the game; its back button returns online.
  if (!t.LiveTap(kAsk + "button_cancel") || !t.LiveTap("MenuGameSettings/button_back"))
    return false;
  if (!t.LiveUntil([&t] { return LobbyListed(t); }, 30))
    return t.Fail("the lobby did not list the other device's game again");
  t.LiveWait(1.0);  // the fresh row settles in its place, as a player's finger waits for it
  engine::Node* row = ListedRow(t);
  if (!row || !t.LiveTap(row->name())) return false;
  if (!t.LiveUntil([&t] { return t.Phase() >= 2 && OtherSeat(t) >= 0; }, 60))
    return t.Fail("the online match did not start\n" + t.server->Tails());
  const int other = OtherSeat(t);
  const auto bubble = [&t] { return t.Shown("NetMessageLayer/prefTextMessage/bgimage/text"); };
  for (int shot = 0; shot < 40 && !bubble(); ++shot) {
    // On the tour's turn it fires at the other sea, and the turn passes on a miss.
    GUIField* sea = t.Sea(other);
    const auto mine = [&t, sea] {
      return sea && sea->tapController && sea->tapController->tapActive && !t.Finished();
    };
    if (!t.LiveUntil([&] { return bubble() || mine(); }, 60))
      return t.Fail("neither the tour's turn nor the chat line came\n" + t.server->Tails());
    if (bubble()) break;
    t.LiveWait(1.0);
    const int cell = t.WaterCell(other);
    if (cell < 0) return t.Fail("no cell left to fire at");
    const std::size_t before = t.FiredAt(other).size();
    if (!t.LiveTap("GUIField_" + std::to_string(other) + "/PlaceLayerField/GuiCell_" +
                       std::to_string(cell),
                   0))
      return false;
    t.LiveUntil([&] { return bubble() || t.FiredAt(other).size() > before; }, 20);
  }
  if (!bubble()) return t.Fail("the other device's chat line never showed");
  t.LiveWait(0.6);
  return true;
}

// The player menu at the other player's badge.
bool OnlinePlayerMenu(Tour& t) {
  const int other = OtherSeat(t);
  if (!t.LiveTap("GUIField_" + std::to_string(other) + "/PlayerGUI/PlayerIcon")) return false;
  return t.Expect(kAsk + "button_answer_1");
}

// Leaving the match ends on the online screen; its account button opens the sign-in panel.
bool OnlineSignIn(Tour& t) {
  if (auto* ask = AskPanel::Instance()) ask->Hide();
  if (!t.LiveTap("ActionGUIButton/ButtonContainer/button_menu", 0.3) ||
      !t.LiveTap("PanelSubmenu/body/button_ExitToMenu", 0.3) ||
      !t.LiveTap(kAsk + "button_answer_0", 0.3))
    return false;
  if (!t.LiveUntil([&t] { return t.Shown("MenuOnline/column/button_makegame"); }, 30))
    return t.Fail("leaving the online match did not end on the online screen");
  t.LiveWait(1.0);
  if (auto* popups = PopupMessage::Instance()) popups->FastClear();
  return t.LiveTap("MenuOnline/column/button_accountin") &&
         t.Expect("MenuOnlineLogin/column/panelaccount/button_login");
}

bool TypeInto(Tour& t, const std::string& field, const std::string& text) {
  if (!t.LiveTap("MenuOnlineLogin/column/" + field, 0.2)) return false;
  t.app().events().TextInput(text);
  t.LiveWait(0.2);
  return true;
}

// The mail and a password entered and "Register" tapped: the server's answer shows.
bool OnlineRegistration(Tour& t) {
  MenuOnlineLogin* login = Login(t);
  if (!login || !login->Logininfo) return t.Fail("the sign-in panel is not on the scene");
  if (!TypeInto(t, "input_Login", kMail) || !TypeInto(t, "input_Password", kPassword) ||
      !t.LiveTap("MenuOnlineLogin/column/panelaccount/button_reg", 0))
    return false;
  if (!t.LiveUntil([login] { return !login->Logininfo->text().empty(); }, 30))
    return t.Fail("the server did not answer the registration\n" + t.server->Tails());
  t.LiveWait(0.6);
  return true;
}

// The link of the mail is followed as the player's browser would, and the player signs in.
bool OnlineSignedIn(Tour& t) {
  const auto token = t.server->MailedToken(kMail);
  if (!token) return t.Fail("no registration mail in the server's outbox");
  platform::HttpClient client;
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Post;
  request.url = t.server->Host() + "multiv4/multilogin/confirm.php";
  request.form = {{"token", *token}, {"action", "confirm"}};
  std::optional<platform::HttpResponse> answer;
  client.Start(request, [&answer](const platform::HttpResponse& r) { answer = r; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!answer && std::chrono::steady_clock::now() < until) client.Drain(0.1);
  if (!answer || answer->Failed())
    return t.Fail("the mailed link was not confirmed: " +
                  (answer ? std::to_string(answer->status) + " " + answer->body : "no answer"));
  MenuOnlineLogin* login = Login(t);
  if (!t.LiveTap("MenuOnlineLogin/column/panelaccount/button_login", 0)) return false;
  if (!t.LiveUntil(
          [&t, login] {
            return login->panellogout && login->panellogout->activeSelf() && !login->PanelShown() &&
                   t.Shown("MenuOnline/column/button_makegame");
          },
          30))
    return t.Fail("the account did not sign in\n" + t.server->Tails());
  t.LiveWait(1.5);
  if (auto* popups = PopupMessage::Instance()) popups->FastClear();
  t.LiveWait(0.2);
  return true;
}

bool OnlineAccount(Tour& t) {
  return t.LiveTap("MenuOnline/column/button_accountin") &&
         t.Expect("MenuOnlineLogin/column/panellogout/button_cabinet") &&
         t.Expect("MenuOnlineLogin/column/panellogout/button_logout");
}

bool OnlineBestPlayers(Tour& t) {
  if (!t.LiveTap("MenuOnlineLogin/column/button_closepanel") ||
      !t.LiveTap("MenuOnline/column/button_showonlinescore") || !t.Expect("MenuScore"))
    return false;
  t.LiveUntil([&t] { return t.Shown("MenuScore/list/viewport/content/row_0"); }, 15);
  t.LiveWait(1.0);
  return t.Expect("MenuScore");
}

// Two more devices play a match the tour watches: the maker makes a game and, on its turn, fires
// at open water of the other sea; the joiner takes the game the tour names and does the same.
const std::string kWatchedMaker = kMakeAGame + R"(wait-until GUIPointTimer/text_turn "Your turn" 600
wait 1
tap GUIField_1/PlaceLayerField/GuiCell_2
wait-until GUIPointTimer/text_timer *** 600
)";
std::string WatchedJoiner(const std::string& row) {
  return "wait 0.5\ntap MenuMain/button_online\nwait 1\ntap MenuTouchCalibrate/but_ok\n"
         "wait-until " +
         row +
         "/iconTypeGameController/playercount/value 1/2 120\n"
         "tap content/" +
         row +
         "\n"
         "wait-until GUIPointTimer/text_turn \"Your turn\" 600\nwait 1\n"
         "tap GUIField_0/PlaceLayerField/GuiCell_2\n"
         "wait-until GUIPointTimer/text_timer *** 600\n";
}

// The tour, signed in, finds the two devices' running match in the lobby's spectators' rows and
// watches it until both have fired.
bool OnlineWatch(Tour& t) {
  std::error_code ec;
  const auto game = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string why;
  if (ec || !t.server->StartDevice(game, kWatchedMaker, why, "watched_maker"))
    return t.Fail("the watched match's maker did not start: " + why);
  if (!t.Home() || !t.LiveTap("MenuMain/button_online")) return false;
  if (!t.LiveUntil([&t] { return LobbyListed(t); }, 90))
    return t.Fail("the lobby never listed the watched maker's game\n" + t.server->Tails());
  engine::Node* listed = ListedRow(t);
  if (!listed) return t.Fail("the watched maker's game left the lobby");
  const std::string row = listed->name();
  if (!t.server->StartDevice(game, WatchedJoiner(row), why, "watched_joiner"))
    return t.Fail("the watched match's joiner did not start: " + why);
  // The spectators' row of that game, once it runs.
  MenuOnline* online = Online(t);
  const std::string watched = "watch_" + row.substr(row.find('_') + 1);
  const auto watchRow = [online, watched]() -> engine::Node* {
    for (const auto& r : online->watchgamelist)
      if (r && r->name() == watched) return r.get();
    return nullptr;
  };
  if (!t.LiveUntil([&] { return online->PanelShown() && watchRow(); }, 90))
    return t.Fail("the running match never showed among the tables to watch\n" + t.server->Tails());
  t.LiveWait(1.0);  // the row settles in its place
  if (!watchRow()) return t.Fail("the row to watch went away");
  if (!t.LiveTap(watched + "/button_watch")) return false;
  if (!t.LiveUntil(
          [&t] {
            return t.Shown("ReadOnlyBattle/controls/watch") && t.State().historylist.size() >= 2;
          },
          90))
    return t.Fail("the watched match did not show both players' shots\n" + t.server->Tails());
  t.LiveWait(1.5);
  return true;
}

// Taken when a game server program is found; otherwise the index says why they are missing.
const std::vector<Stop>& OnlineStops() {
  static const std::vector<Stop> stops = {
      {"online_lobby", "Online screen of a guest: the lobby lists another device's open game",
       OnlineLobby},
      {"online_waiting", "Online: a game of one's own made, waiting for players", OnlineWaiting},
      {"online_match_chat", "Online match: the other player's chat line at his badge",
       OnlineMatchChat},
      {"online_player_menu", "Online match: the player menu at the other player's badge",
       OnlinePlayerMenu},
      {"online_sign_in", "Online: the sign-in panel, after leaving the match", OnlineSignIn},
      {"online_registration", "Online: a registration sent, the server's answer shown",
       OnlineRegistration},
      {"online_signed_in", "Online screen of a signed-in account", OnlineSignedIn},
      {"online_account", "Online: the account panel with the personal cabinet and log out",
       OnlineAccount},
      {"online_best_players", "Online best players", OnlineBestPlayers},
      {"online_watch", "Online: another match watched live from the lobby's Watch row",
       OnlineWatch},
  };
  return stops;
}

// The tour, in order. Each stop starts from where the one before it left the game.
const std::vector<Stop>& Stops() {
  static const std::vector<Stop> stops = {
      {"main_menu", "Main menu", [](Tour& t) { return t.Home(); }},
      {"best_players_empty", "Best players before any match", BestPlayers},
      {"setup", "Game setup of a robot match: seats, turn time, weapons", OpenSetup},
      {"setup_robot_level", "Game setup of a robot match: the robot level list open",
       SetupRobotLevel},
      {"setup_friends", "Game setup of a match among friends",
       [](Tour& t) { return t.Home() && t.Tap("MenuMain/button_friends"); }},
      {"arrangement", "Fleet arrangement of the human player", OpenArrangement},
      {"arrangement_handover", "Match among friends: the hand-over between two arrangements",
       ArrangementHandOver},
      {"online", "Online button: the online screen, or the message saying no game server is set",
       [](Tour& t) { return t.Home() && t.Tap("MenuMain/button_online"); }},
      {"settings", "Settings, top of the list", OpenSettings},
      {"settings_end", "Settings, end of the list", ScrollSettingsDown},
      {"dialog_language", "Dialog: choice of language",
       [](Tour& t) { return t.Tap("MenuConfigSystem/list/viewport/content/button_Language"); }},
      {"names", "Player names editor",
       [](Tour& t) {
         return OpenSettings(t) && t.Tap("MenuConfigSystem/list/viewport/content/button_EditNames");
       }},
      {"calibration", "Touch calibration",
       [](Tour& t) {
         return OpenSettings(t) && t.Tap("MenuConfigSystem/list/viewport/content/button_calibrate");
       }},
      {"shop", "Shop with the coin wallet", OpenShop},
      {"dialog_advert", "Dialog: watch an advert for coins", AdvertQuestion},
      {"dialog_zoom", "Dialog of the first match: zoom onto a pressed sea?", ZoomQuestion},
      {"battle_2", "2-seat battle mid-match: a sunk ship, a wounded one, misses", Battle2},
      {"strike_panel", "2-seat battle: the strike selection panel open", StrikePanel},
      {"dialog_coins", "Dialog: not enough coins for the strike", NotEnoughCoins},
      {"shop_in_match", "The shop over the 2-seat battle, after \"Buy\"", ShopInMatch},
      {"strike_aim", "2-seat battle: a 3x3 strike being aimed", AimStrike},
      {"strike_fired", "2-seat battle: after the 3x3 strike", FireAimedStrike},
      {"own_hit", "2-seat battle: the robot's hit on the human's own ship", OwnShipHit},
      {"popups", "Popup stack and the one-off message over the battle", PopupStack},
      {"speech_bubble", "Speech bubble under the robot's badge", SpeechBubble},
      {"menu_in_match", "In-match menu", InMatchMenu},
      {"dialog_leave", "Dialog: leave the match?", LeaveQuestion},
      {"statistics_badge", "Statistics panel of the robot during the match", BadgeStatistics},
      {"result", "End of the 2-seat match: the result on the battle screen", ResultLabel},
      {"result_board", "End of the 2-seat match: the score board", ResultBoard},
      {"replay", "Replay of the 2-seat match from its board, paused a few shots in",
       ReplayMidMatch},
      {"recent_matches", "The recent matches under the best players", RecentMatches},
      {"result_lost", "End of a lost match: the score board says who won", LostMatch},
      {"guide_first", "Guide, first page", [](Tour& t) { return OpenGuide(t, 0); }},
      {"guide_later", "Guide, a later page over the tutorial match",
       [](Tour& t) { return OpenGuide(t, 3); }},
      {"countdown", "5-seat battle: the countdown before the first turn", Countdown},
      {"battle_5", "5-seat battle mid-match: sunk and wounded ships, misses", Battle5},
      {"battle_5_landscape", "5-seat battle in a landscape window", Landscape},
      {"hover_preview", "5-seat battle: a hovering mouse previews its shot", HoverPreview},
      {"keyboard_cursor", "5-seat battle: the keyboard's aiming cursor", KeyboardCursor},
      {"battle_9", "9-seat battle mid-match: sunk and wounded ships, misses", Battle9},
      {"battle_9_landscape", "9-seat battle in a landscape window", Landscape},
      {"dialog_resume", "Dialog: continue the saved match?", ResumeQuestion},
      {"handover", "Match among friends: the hand-over panel", HandOver},
      {"best_players", "Best players of this device", BestPlayers},
      {"statistics", "Statistics of a player from the best players", ListStatistics},
      {"theme_night", "Main menu in the night sea theme", [](Tour& t) { return Theme(t, 1); }},
      {"theme_night_battle", "2-seat battle in the night sea theme", ThemedBattle},
      {"theme_night_dialog", "Dialog in the night sea theme: choice of language", ThemedDialog},
      {"theme_night_statistics", "Statistics with the recent matches in the night sea theme",
       ThemedStatistics},
      {"theme_paper", "Main menu in the paper and ink theme", [](Tour& t) { return Theme(t, 2); }},
      {"theme_paper_battle", "2-seat battle in the paper and ink theme", ThemedBattle},
      {"theme_paper_dialog", "Dialog in the paper and ink theme: choice of language", ThemedDialog},
      {"theme_paper_statistics", "Statistics with the recent matches in the paper and ink theme",
       ThemedStatistics},
  };
  return stops;
}

void WriteFiles(const TourResult& result, const std::filesystem::path& dir) {
  std::ofstream index(dir / "index.txt");
  std::ofstream layout(dir / "layout.txt");
  for (const std::string& note : result.notes) index << "# " << note << "\n";
  for (const TourShot& shot : result.shots) {
    index << shot.file << "\t" << shot.what << "\n";
    for (const LayoutProblem& p : shot.problems) layout << shot.file << "\t" << Describe(p) << "\n";
  }
}

}  // namespace

TourResult RunTour(engine::App& app, const TourOptions& options) {
  TourResult result;
  std::error_code ec;
  std::filesystem::create_directories(options.dir, ec);
  if (ec) {
    result.error = "cannot make " + options.dir.string() + ": " + ec.message();
    return result;
  }
  platform::LogCapture log;
  platform::Random::Seed(options.seed);
  // The first-start questions (touch calibration) count as seen; the zoom question is kept.
  CountAccess::notShow("showcalibrate", 1);
  GameScene& scene = BuildGameScene(app, options.language);
  app.Step(0.5);
  Tour tour(app, scene, options);
  // The language is the device's at a first start; another one is chosen the way a player
  // chooses it, in the settings.
  if (Localization::selectlang != Localization::ValidIndex(options.language) &&
      !(OpenSettings(tour) && tour.Tap("MenuConfigSystem/list/viewport/content/button_Language") &&
        tour.Tap(kAsk + "button_answer_" +
                 std::to_string(Localization::ValidIndex(options.language))) &&
        tour.Home())) {
    result.error = "the text language cannot be chosen: " + tour.error;
    return result;
  }
  const Vec2 size = app.screenSize();
  std::size_t logged = 0;
  int number = 0;
  // Takes the stops in order; false when one cannot be reached or its picture not written.
  const auto take = [&](const std::vector<Stop>& stops) {
    for (const Stop& stop : stops) {
      ++number;
      if (!stop.go(tour)) {
        // What was on screen instead, for whoever looks into it.
        engine::ScriptRunner runner(app);
        std::ofstream(options.dir / "failed_tree.json") << runner.Dump();
        result.error = std::string("stop ") + std::to_string(number) + " (" + stop.file +
                       ") cannot be reached: " + tour.error + " (the screen's nodes are in " +
                       (options.dir / "failed_tree.json").string() + ")";
        return false;
      }
      if (!tour.Shoot(stop, number)) {
        result.error = tour.error;
        return false;
      }
      // A stop that turned the window leaves the next one the tour's own size.
      if (const Vec2 now = app.screenSize(); now.x != size.x || now.y != size.y) {
        app.Resize(static_cast<int>(size.x), static_cast<int>(size.y));
        app.Step(0.5);
      }
      // Pictures missing on the way to this stop belong to it.
      std::vector<std::string> lines(log.lines().begin() + static_cast<long>(logged),
                                     log.lines().end());
      logged = log.lines().size();
      for (auto& p : MissingPictureProblems(lines)) tour.shots.back().problems.push_back(p);
    }
    return true;
  };
  if (take(Stops()) && options.online) {
    // The online screens need a game server of the tour's own; without one they are left out.
    std::error_code ec;
    const auto game = std::filesystem::read_symlink("/proc/self/exe", ec);
    const char* path = std::getenv("PATH");
    const auto program = ec ? std::filesystem::path() : FindServerProgram(game, path ? path : "");
    TourServer server;
    std::string why;
    if (program.empty()) {
      result.notes.push_back(
          "online stops skipped: no ninefleets-server beside the game, in its build tree or on "
          "PATH");
    } else if (!server.Start(program, why)) {
      result.error = "the game server for the online stops did not start: " + why;
    } else {
      tour.server = &server;
      take(OnlineStops());
      tour.server = nullptr;
      // The online client goes quiet before its server does.
      if (auto* net = NetController::instant) net->OnApplicationQuit();
    }
  }
  result.shots = std::move(tour.shots);
  result.ok = result.error.empty();
  WriteFiles(result, options.dir);
  return result;
}

int TourMain(engine::App& app, const TourOptions& options, std::ostream& err) {
  // Without its pictures every screen would be drawn as plain boxes.
  const std::filesystem::path& assets = engine::Resources::Root();
  if (assets.empty()) {
    err << "ninefleets: tour: no assets folder found next to the program or in the tree it was "
           "installed or built in\n";
    return 1;
  }
  err << "ninefleets: tour: assets from " << assets.string() << "\n";
  const TourResult result = RunTour(app, options);
  std::size_t problems = 0;
  for (const auto& shot : result.shots) problems += shot.problems.size();
  if (!result.ok) {
    err << "ninefleets: tour: " << result.error << "\n";
    return 1;
  }
  for (const std::string& note : result.notes) err << "ninefleets: tour: " << note << "\n";
  err << "ninefleets: tour: " << result.shots.size() << " pictures in " << options.dir.string()
      << ", " << problems << " layout problems (layout.txt)\n";
  return 0;
}

}  // namespace nf
