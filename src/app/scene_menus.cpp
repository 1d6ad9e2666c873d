/*
 * Builds the menu nodes once and then switches between them by hiding, showing and reordering
 * them. MakeSceneMenus creates the component on the canvas, fills its handles and attaches the
 * clicks; the methods then act on those handles and mostly skip one that is empty. Starting a
 * match writes the chosen seats into the remembered settings, hands these to the current game
 * state and lets the match setup take over. At the end of a match the result list is filled at
 * once, but its panel opens after a delay, through one routine whose id is kept so that it can be
 * cancelled.
 */
#include "app/scene_menus.h"

#include <algorithm>
#include <string>

#include "app/main_scene.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "flow/game_controller.h"
#include "flow/match_feedback.h"
#include "flow/match_setup.h"
#include "platform/log.h"
#include "text/localization.h"
#include "text/localization_text.h"

namespace nf {

namespace {

// The given size is the upper limit: a text that doesn't fit shrinks, down to 20 at the least.
engine::Text& AddLabel(engine::Node& parent, const std::string& name, const std::string& text,
                       int size, engine::Color color) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().Stretch();
  auto& label = n.AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetBestFit(true, 20, size);
  label.SetRaycastTarget(false);
  return label;
}

// A button hung from the top centre of its parent.
engine::Node& AddButton(engine::Node& parent, const std::string& name, const std::string& text,
                        engine::Vec2 pos, engine::Vec2 size, engine::Color color,
                        std::function<void()> click) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(pos);
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(color);
  auto& button = n.AddComponent<engine::Button>();
  button.SetTargetGraphic(&image);
  // An empty function adds no listener, so such a button is drawn but does nothing.
  if (click) button.onClick.AddListener(std::move(click));
  AddLabel(n, "Text", text, 52, engine::Color::White()).SetFontStyle(engine::FontStyle::Bold);
  return n;
}

// A full-screen panel with a card in the middle; the panel itself swallows touches.
engine::Node& AddPanel(engine::Node& parent, const std::string& name, engine::Vec2 card) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().Stretch();
  // The dimming image has no sprite and keeps its raycast setting, which is how the panel catches
  // touches beside the card.
  n.AddComponent<engine::Image>().SetColor(engine::Color::Bytes(0, 0, 0, 150));
  engine::Node& body = n.AddChild("card");
  body.rectTransform().SetSizeDelta(card);
  auto& image = body.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  image.SetType(engine::Image::Type::Sliced);
  // A new panel starts hidden; ShowInGameSubmenu and ShowScorePanel are what open the two built
  // here.
  n.SetActive(false);
  return n;
}

const engine::Color kBlue = engine::Color::Bytes(46, 134, 193);
const engine::Color kGreen = engine::Color::Bytes(23, 165, 137);
const engine::Color kOrange = engine::Color::Bytes(243, 156, 18);
const engine::Color kRed = engine::Color::Bytes(228, 87, 46);
const engine::Color kInk = engine::Color::Bytes(27, 58, 92);

}  // namespace

// Does nothing until matchSetup is set. The order matters: the settings are completed and saved,
// then put into the game state, and only then does the setup run its three steps.
void SceneMenus::StartMatch(int gametype, int players) {
  if (!matchSetup) return;
  auto& config = CoreConfigController::CoreBuild();
  auto& core = CoreController::CoreBuild();
  auto settings = config.TransferGameSettingsByTypeGame(gametype);
  settings->indexgametype = gametype;
  // The field holds an index, not a number of seats: the count is first forced into the allowed
  // range, then shifted by the offset.
  settings->indexcountplayers = std::clamp(players, 2, CoreConfigController::limitplayers) -
                                CoreConfigController::offsetindexplayer;
  // The remembered settings of the game type are the ones the match plays with.
  config.ConfigSave();
  core.gameState->gameSettings = settings;
  matchSetup->DropCountsGame();
  matchSetup->PrepareGame();
  matchSetup->ActionStartSettingGame();
}

void SceneMenus::ActionStartSingle() {
  StartMatch(GameType::Single, seats);
}

// Uses the same seat count as the robot match, though that count first came from the robot match's
// settings.
void SceneMenus::ActionStartFriends() {
  StartMatch(GameType::Friend, seats);
}

// GameStateCheck takes no argument, so the current game state is swapped for a probe while it
// runs. Needs a current game state, since the probe is a copy of it.
int SceneMenus::ResumableGameType() const {
  auto& core = CoreController::CoreBuild();
  auto& config = CoreConfigController::CoreBuild();
  for (int type : {GameType::Single, GameType::Friend}) {
    // The slot is looked up for a probe of that type, so the current match stays untouched.
    const auto current = core.gameState;
    auto probe = New<GameState>(*current);
    // Points only the probe at the settings of this type; the current match keeps its own.
    probe->gameSettings = config.TransferGameSettingsByTypeGame(type);
    core.gameState = probe;
    const bool stored = !core.saveController.GameStateCheck().gameStatesSaveList.empty();
    // Put back before the return below, or a found save would leave the probe as the current
    // match.
    core.gameState = current;
    if (stored) return type;
  }
  return -1;
}

// Looks for the save again instead of relying on the button being visible, since the button
// reflects only the last check. When nothing can be resumed, the button is hidden.
void SceneMenus::ActionContinue() {
  const int type = ResumableGameType();
  if (type < 0 || !matchSetup) {
    if (button_continue) button_continue->SetActive(false);
    return;
  }
  if (!matchSetup->ResumeSavedGame(type) && button_continue) button_continue->SetActive(false);
}

// Steps past either end have no effect: at 2 seats, -1 gives 1, which is raised to 2 again. A
// delta of 0 just brings the count into range and writes the label.
void SceneMenus::ChangeSeats(int delta) {
  seats = std::clamp(seats + delta, 2, CoreConfigController::limitplayers);
  if (text_seats) text_seats->SetText(std::to_string(seats));
}

void SceneMenus::ShowMenuToMenuMain() {
  if (PanelSubmenu) PanelSubmenu->SetActive(false);
  if (MenuScore) MenuScore->SetActive(false);
  // Cancels a result list that is still waiting to open; otherwise it would pop up over the main
  // menu.
  StopRoutine(scoreDelay_);
  scoreDelay_ = {};
  // Checked at each return to the menu, because a match may have left or used up a save since the
  // last time.
  if (button_continue) button_continue->SetActive(ResumableGameType() >= 0);
  if (MenuMain) {
    MenuMain->SetActive(true);
    // Later siblings are drawn on top, so this lifts the menu over the other canvas nodes. The
    // loop below then lifts its layers in order, which leaves AudioController last.
    MenuMain->SetAsLastSibling();
  }
  // The dialog and the popups stay above the menu.
  for (const char* layer : {"AskPanel", "PopupMessage", "AudioController"})
    if (engine::Node* n = node().Find(layer)) n->SetAsLastSibling();
}

void SceneMenus::CloseMenuToPlay() {
  if (PanelSubmenu) PanelSubmenu->SetActive(false);
  if (MenuScore) MenuScore->SetActive(false);
  if (MenuMain) MenuMain->SetActive(false);
}

// Keeps the buttons of the in-game menu and of the result list in step.
void SceneMenus::ShowPlayAgainButton(bool show) {
  if (button_PlayAgain) button_PlayAgain->SetActive(show);
  if (score_PlayAgain) score_PlayAgain->SetActive(show);
}

void SceneMenus::ShowInGameSubmenu() {
  if (!PanelSubmenu) return;
  PanelSubmenu->SetActive(true);
  PanelSubmenu->SetAsLastSibling();
}

// Replaces the old rows with one for each player, in the order given; it doesn't sort. An empty
// title falls back to a standard text.
void SceneMenus::FillScoreList(const BestPlayers& result) {
  if (score_title)
    score_title->SetText(result.title.empty() ? LocalizationText::index23() : result.title);
  if (!score_list) return;
  for (const auto& child : score_list->children()) child->Destroy();
  float y = 0;
  int place = 1;
  for (const auto& player : result.players) {
    // An empty entry takes no place number and leaves no gap.
    if (!player) continue;
    // Node names count from 0 and places from 1: the first player is "1." in row_0.
    engine::Node& row = score_list->AddChild("row_" + std::to_string(place - 1));
    row.rectTransform().SetAnchors({0, 1}, {1, 1});
    row.rectTransform().SetPivot({0.5f, 1});
    row.rectTransform().SetSizeDelta({0, 90});
    row.rectTransform().SetAnchoredPosition({0, y});
    const auto& score = *player->datagamescore;
    const std::string line =
        std::to_string(place) + ". " + player->dataplayer->playername + "   " +
        std::to_string(std::max(0, score.score)) + "   " +
        LocalizationText::ResultLabel(score.resultat, player->netdatalogin->status);
    engine::Text& text = AddLabel(row, "Text", line, 44, kInk);
    text.SetAlignment(engine::TextAnchor::MiddleLeft);
    // Rows 90 high at steps of 96 leave a gap of 6: they start at 0, -96, -192 and so on.
    y -= 96;
    ++place;
  }
}

void SceneMenus::ShowScoreBoardInGame(const BestPlayers& result, double delay) {
  FillScoreList(result);
  // A second call replaces the first one's wait, so at most one delayed opening is pending.
  StopRoutine(scoreDelay_);
  scoreDelay_ = {};
  // With the component inactive no routine is started: the list is filled, but the panel waits for
  // a direct call of ShowScorePanel.
  if (!isActiveAndEnabled()) return;
  scoreDelay_ = StartRoutine(ShowScoreLater(delay));
}

engine::Routine SceneMenus::ShowScoreLater(double delay) {
  co_await engine::WaitSeconds{delay};
  // The routine is about to end, so its id is dropped first and no later StopRoutine is given a
  // stale one.
  scoreDelay_ = {};
  ShowScorePanel();
}

void SceneMenus::ShowScorePanel() {
  if (!MenuScore) return;
  MenuScore->SetActive(true);
  MenuScore->SetAsLastSibling();
  for (const char* layer : {"AskPanel", "PopupMessage"})
    if (engine::Node* n = node().Find(layer)) n->SetAsLastSibling();
}

// The statistics panel of a match comes with the score screens; until then there is none to
// refresh or hide.
void SceneMenus::UpdateStatistics() {}
void SceneMenus::HideStatistics() {}

void SceneMenus::ShowCalibration() {
  // The touch calibration screen comes with the settings screens; the finger offset stays (0, 0).
  platform::Log("touch calibration: no calibration screen in this build");
}

// Saves the choice at once; the message appears only when the option is turned on.
void SceneMenus::FocusField(bool on) {
  auto& config = CoreConfigController::CoreBuild();
  config.configSystem.focusfield = on;
  config.ConfigSave();
  if (on) feedback::Popup(LocalizationText::index83_1());
}

SceneMenus& MakeSceneMenus(engine::App& app, int language) {
  const bool ru = language == 0;
  engine::Node& canvas = app.canvas();
  auto& menus = canvas.AddComponent<SceneMenus>();
  // The click functions outlive this call, so they hold a handle and test it before use instead of
  // keeping a plain reference.
  engine::Handle<SceneMenus> self(menus);

  // The main menu: its buttons close up to make room for the continue button and the seats.
  engine::Node& menu = BuildMainScene(app, language);
  if (auto* background = menu.GetComponent<engine::Image>())
    background->SetRaycastTarget(true);  // nothing under the menu takes a touch
  menus.MenuMain = menu;
  // The six buttons land at -690, -860, -1030, -1200, -1370 and -1540. That frees the place one
  // step higher, -520, for the continue button, and the seats go below at -1720.
  float y = -690;
  for (const char* name : {"button_single", "button_friends", "button_online",
                           "button_topscorelocal", "button_config", "button_shop"}) {
    if (engine::Node* button = menu.Find(name)) {
      button->rectTransform().SetAnchoredPosition({0, y});
      button->rectTransform().SetSizeDelta({720, 140});
    }
    // Runs even when a name was not found, so the remaining buttons keep their places.
    y -= 170;
  }
  if (engine::Node* single = menu.Find("button_single"))
    single->GetComponent<engine::Button>()->onClick.AddListener([self] {
      if (self) self->ActionStartSingle();
    });
  if (engine::Node* friends = menu.Find("button_friends"))
    friends->GetComponent<engine::Button>()->onClick.AddListener([self] {
      if (self) self->ActionStartFriends();
    });
  menus.button_continue = AddButton(menu, "button_continue", LocalizationText::index26(), {0, -520},
                                    {720, 140}, kGreen, [self] {
                                      if (self) self->ActionContinue();
                                    });

  engine::Node& seatsrow = menu.AddChild("seats");
  seatsrow.rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
  seatsrow.rectTransform().SetSizeDelta({720, 130});
  seatsrow.rectTransform().SetAnchoredPosition({0, -1720});
  // In a row 720 wide, a button 140 wide centred at -290 reaches exactly to the left edge at -360;
  // its partner at 290 mirrors it.
  AddButton(seatsrow, "button_less", "-", {-290, -65}, {140, 120}, kOrange, [self] {
    if (self) self->ChangeSeats(-1);
  });
  AddButton(seatsrow, "button_more", "+", {290, -65}, {140, 120}, kOrange, [self] {
    if (self) self->ChangeSeats(+1);
  });
  engine::Node& seatstext = seatsrow.AddChild("text_seats");
  seatstext.rectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  seatstext.rectTransform().SetSizeDelta({400, 120});
  auto& seatslabel = seatstext.AddComponent<engine::Text>();
  seatslabel.SetFontSize(64);
  seatslabel.SetFontStyle(engine::FontStyle::Bold);
  seatslabel.SetAlignment(engine::TextAnchor::MiddleCenter);
  seatslabel.SetColor(engine::Color::White());
  seatslabel.SetRaycastTarget(false);
  menus.text_seats = seatslabel;
  engine::Node& seatscaption = seatsrow.AddChild("caption");
  seatscaption.rectTransform().SetAnchors({0, 1}, {1, 1});
  // The pivot at the bottom and the anchors at the top make the caption stand just above the row.
  seatscaption.rectTransform().SetPivot({0.5f, 0});
  seatscaption.rectTransform().SetSizeDelta({0, 50});
  AddLabel(seatscaption, "Text", ru ? "Игроков" : "Players", 40, engine::Color::White());
  {
    auto settings =
        CoreConfigController::CoreBuild().TransferGameSettingsByTypeGame(GameType::Single);
    menus.seats = settings->MaxPlayers();
    // Brings the remembered count into range and writes it to the label, so text_seats must be set
    // before this.
    menus.ChangeSeats(0);
  }

  // The in-game menu of the action bar's menu button.
  engine::Node& submenu = AddPanel(canvas, "PanelSubmenu", {820, 700});
  engine::Node* card = submenu.Find("card");
  menus.PanelSubmenu = submenu;
  engine::Handle<engine::Node> submenuHandle(submenu);
  AddButton(*card, "button_exit", ru ? "Выйти в меню" : "Exit to menu", {0, -160}, {640, 140}, kRed,
            [self] {
              // The panel is hidden here before the game controller ends the match.
              if (self && self->PanelSubmenu) self->PanelSubmenu->SetActive(false);
              if (self && self->gameController) self->gameController->ActionEndGame();
            });
  menus.button_PlayAgain = AddButton(*card, "button_PlayAgain", ru ? "Играть снова" : "Play again",
                                     {0, -340}, {640, 140}, kGreen, [self] {
                                       // Without a match setup the click does nothing and the menu
                                       // stays open. Otherwise the menus close before the new
                                       // match begins.
                                       if (!self || !self->matchSetup) return;
                                       self->CloseMenuToPlay();
                                       self->matchSetup->ActionPlayAgain();
                                     });
  AddButton(*card, "button_close", LocalizationText::index1(), {0, -520}, {640, 140}, kBlue,
            [submenuHandle] {
              if (submenuHandle) submenuHandle->SetActive(false);
            });

  // The plain result list of a match.
  engine::Node& board = AddPanel(canvas, "MenuScore", {960, 1400});
  engine::Node* boardcard = board.Find("card");
  menus.MenuScore = board;
  engine::Node& title = boardcard->AddChild("text_title");
  title.rectTransform().SetAnchors({0, 1}, {1, 1});
  title.rectTransform().SetPivot({0.5f, 1});
  title.rectTransform().SetSizeDelta({-80, 140});
  // Starting 40 below the card's top and 140 high, the title ends at 180, just above the list,
  // which begins at 200.
  title.rectTransform().SetAnchoredPosition({0, -40});
  auto& titletext = title.AddComponent<engine::Text>();
  titletext.SetFontSize(64);
  titletext.SetFontStyle(engine::FontStyle::Bold);
  titletext.SetAlignment(engine::TextAnchor::MiddleCenter);
  titletext.SetColor(kInk);
  titletext.SetRaycastTarget(false);
  menus.score_title = titletext;
  engine::Node& list = boardcard->AddChild("list");
  // Insets of 70 at the sides, 360 below and 200 above leave 820 by 840 of the 960 by 1400 card.
  // The space below holds the two buttons.
  list.rectTransform().Stretch({70, 360}, {-70, -200});
  menus.score_list = list;
  AddButton(*boardcard, "button_menu", ru ? "В меню" : "Menu", {-200, -1250}, {360, 140}, kBlue,
            [self] {
              if (self) self->ShowMenuToMenuMain();
            });
  menus.score_PlayAgain = AddButton(*boardcard, "button_PlayAgain", ru ? "Ещё раз" : "Again",
                                    {200, -1250}, {360, 140}, kGreen, [self] {
                                      if (!self || !self->matchSetup) return;
                                      self->CloseMenuToPlay();
                                      self->matchSetup->ActionPlayAgain();
                                    });
  // The caller still has to set matchSetup and gameController; until then the buttons that start,
  // resume or end a match start, resume or end nothing.
  return menus;
}

}  // namespace nf
