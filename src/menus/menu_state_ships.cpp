// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_state_ships.h"

#include "battle/action_controller.h"
#include "battle/battle_theme.h"
#include "battle/gui_field.h"
#include "battle/gui_ship.h"
#include "battle/gui_ships_controller.h"
#include "battle/player_gui.h"
#include "battle/tap_controller.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/app.h"
#include "engine/resources.h"
#include "menus/menu_controller.h"
#include "menus/menu_game_settings.h"
#include "rules/fields_controller.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "toolkit/menu_builders.h"

namespace nf {

namespace {

// The sea is drawn this much larger than in battle: it is the only one on the screen.
constexpr float kFieldScale = 1.8f;

}  // namespace

// Takes the human players of a match through arranging their fleets, one at a time, in a single
// sea view. countnext is the seat being arranged: ShowPlayerField binds the view, badge and name
// to it, and ActionOk moves it on to the next human seat or closes the screen. Prepare has to run
// before ActionShowPanel, because the random placement made on opening works on the dataField that
// ShowPlayerField sets. Taps, keys and the two switches all act on that same bound field. Among
// friends a cover goes up between two players, and tapActive stays off until it is taken away.
MenuStateShips::MenuStateShips()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

// Called from the builder, Prepare and ActionShowPanel alike, so started_ lets it through once; a
// second pass would add every listener and the key handler again.
void MenuStateShips::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (button_random)
    AddToggle(
        *button_random, [this](bool on) { ActionRandom(on); }, false);
  if (button_member)
    AddToggle(
        *button_member, [this](bool on) { ActionMember(on); }, false);
  if (button_ok) AddButton(*button_ok, [this] { ActionOk(); });
  if (button_calibrate) AddButton(*button_calibrate, [this] { ActionOpenPanelCalibrate(); });
  if (tapController && actionController) actionController->Connect(*tapController);
  if (gUIField) gUIField->fieldindex = 0;
  if (auto* app = engine::App::Current()) {
    // The key handler holds a handle and tests it before use, so a key that arrives after this
    // screen has gone is simply not taken.
    engine::Handle<MenuStateShips> self(this);
    keys_ = app->events().AddKeyHandler(
        [self](const engine::KeyEventData& key) { return self && self->KeyDown(key); });
  }
}

// Returning false leaves the key to others, so nothing is taken while the screen is inactive or
// the sea cannot be reached, for example behind something that blocks it.
bool MenuStateShips::KeyDown(const engine::KeyEventData& key) {
  auto* app = engine::App::Current();
  GUIField* field = gUIField.get();
  if (!app || !field || !field->gUIShipsController || !node().activeInHierarchy() ||
      !app->events().Reachable(field->node()))
    return false;
  GUIShipsController& ships = *field->gUIShipsController;
  const int count = static_cast<int>(ships.shipslist.size());
  // An empty fleet has to leave here, because the Tab step below divides by count.
  if (count == 0) return false;
  const std::string& k = key.key;
  if (k == "Return") {
    // Forgets the picked ship even when ActionOk closes the screen, a path on which
    // ShowPlayerField does not run to reset it.
    keyship = -1;
    ActionOk();
    return true;
  }
  if (k == "Tab") {
    // Wraps at both ends. With 10 ships, Tab on 9 gives 10 % 10 = 0; Shift+Tab on 0 gives -1 % 10
    // = -1, and adding count before the second remainder turns that into 9.
    keyship = keyship < 0 ? (key.shift ? count - 1 : 0)
                          : ((keyship + (key.shift ? -1 : 1)) % count + count) % count;
    MarkKeyShip();
    return true;
  }
  int dx = 0, dy = 0;
  if (k == "Left") dx = -1;
  if (k == "Right") dx = 1;
  if (k == "Up") dy = -1;  // rows count from the top of the sea
  if (k == "Down") dy = 1;
  const bool turn = k == "R";
  if (!dx && !dy && !turn) return false;
  if (keyship < 0 || keyship >= count) {
    // The first key picks the first ship, so the player sees which one the keys move.
    keyship = 0;
  } else if (turn) {
    ships.TurnShip(keyship);
  } else {
    ships.StepShip(keyship, dx, dy);
  }
  // Runs after a pick, a turn or a step alike, so the mark follows the ship to its new place.
  MarkKeyShip();
  return true;
}

// Repaints the whole fleet first and tints the picked ship afterwards, so the redraw cannot paint
// over the tint. With keyship at -1 or past the end it only redraws.
void MenuStateShips::MarkKeyShip() {
  GUIField* field = gUIField.get();
  if (!field || !field->gUIShipsController) return;
  GUIShipsController& ships = *field->gUIShipsController;
  ships.RedrawGUIShips();
  if (keyship < 0 || keyship >= static_cast<int>(ships.shipslist.size())) return;
  if (GUIShip* ship = ships.shipslist[static_cast<std::size_t>(keyship)].get())
    ship->SetbgColor({0.2f, 1.0f, 0.3f, 0.5f});
}

bool MenuStateShips::MemberAllowed() const {
  const int type = coreController.gameState->gameSettings->indexgametype;
  return type == GameType::Single || type == GameType::Net;
}

// Restarts from seat 0 without testing its player type; the search for human seats is made in
// ActionOk.
void MenuStateShips::Prepare() {
  PanelStart();
  countnext = 0;
  // If the screen was left while the hand-over cover was up, its children are still hidden and
  // listed in covered_. Uncovering them first keeps the new round from opening behind the old
  // cover.
  if (handover && handover->activeSelf()) ActionReady();
  ShowPlayerField();
}

// Rebinds the one sea view to the player at countnext. It can be called again for each player,
// since everything that depends on the seat is set anew here.
void MenuStateShips::ShowPlayerField() {
  if (!gUIField) return;
  keyship = -1;
  GUIField& field = *gUIField;
  if (tapController) {
    tapController->type = TapType::Shift;
    // The index stays 0 for every player because the screen has one sea; whose fleet it shows is
    // decided by dataField below.
    tapController->fieldindex = 0;
  }
  field.fieldsize = coreController.gameState->gameSettings->FieldSize();
  field.fieldindex = 0;

  // The cells first: the ships are placed on their snap points.
  auto* ships = field.gUIShipsController.get();
  if (ships) {
    ships->gUIField = &field;
    // Fields and seats share one numbering, so countnext picks the field here and the badge and
    // name further down.
    ships->dataField = coreController.fieldsController->GetFieldByIndex(countnext);
  }
  field.MakeGuiCells();
  field.UpdateDrawField();
  // The labels and the border in the background theme's ink, so that they read on its card.
  field.SetLook(BattleTheme::StoredLook());
  if (ships) {
    ships->MakeGUIShips();
    ships->ShowShips(true);
    ships->EnabledAnimeMoved();
  }
  field.RedrawField();

  if (auto* badge = field.playerGUI.get()) {
    badge->playerindex = countnext;
    badge->FreshScore();
    badge->FreshIcons();
    badge->FreshShips();
  }
  if (playername) {
    const auto& seats = coreController.gameState->players->playerslist;
    // A seat missing from the list gives an empty name instead of reading past its end.
    const bool seated = countnext >= 0 && countnext < static_cast<int>(seats.size());
    playername->SetText(seated ? seats[static_cast<std::size_t>(countnext)]->dataplayer->playername
                               : std::string());
  }

  if (actionController) actionController->gUIField = &field;
  // Turned on again here because ActionOk switches taps off when it closes the screen.
  // ShowHandOver relies on running after this line to switch them off.
  if (tapController) tapController->tapActive = true;
}

// Leaves the fleet as it stands when an arrangement is stored and places it at random otherwise,
// then sets both switches and the indicators to match.
void MenuStateShips::ActionShowPanel() {
  PanelStart();
  MonoPanel::ActionShowPanel();
  const bool stored = coreController.shipsController->ShipsLocalCheck();
  if (!stored) ActionRandom(true);
  SetIndicators(!stored);
  // Set without notifying, since a notified change would call ActionMember or ActionRandom and so
  // save or erase the stored fleet merely by opening the screen.
  if (button_member) button_member->SetIsOnWithoutNotify(stored);
  if (button_random) button_random->SetIsOnWithoutNotify(!stored);
  // A Friend match remembers no arrangement: several people arrange on one device. The random
  // switch then takes the middle of the row.
  const bool member = MemberAllowed();
  if (button_member) button_member->node().SetActive(member);
  if (button_random) {
    auto& rt = button_random->rectTransform();
    const float half = rt.sizeDelta().x;
    // Beside its partner the switch sits half a width plus half the 30 gap left of centre: a width
    // of 400 gives -215. Alone it sits at 0.
    rt.SetAnchoredPosition({member ? -(half + 30) / 2 : 0, rt.anchoredPosition().y});
  }
}

// Ignores the value passed: pressing the switch while it is on would turn it off, so it is put
// back on and the press means another shuffle. The stored arrangement is erased as well, which
// makes this the way to stop remembering a fleet.
void MenuStateShips::ActionRandom(bool) {
  if (button_random) button_random->SetIsOnWithoutNotify(true);
  auto& ships = *coreController.shipsController;
  ships.ShipLocalErase();
  if (gUIField && gUIField->gUIShipsController) {
    auto* view = gUIField->gUIShipsController.get();
    // Changes the ships in the field data first; the two redraws after it then show the new
    // places.
    if (view->dataField) ships.RandomStateAllShips(*view->dataField);
    view->RedrawGUIShips();
    gUIField->RedrawField();
  }
  SetIndicators(true);
  if (button_member) button_member->SetIsOnWithoutNotify(false);
}

// Also ignores its value, so a press while the switch is on keeps it on and saves again. Only
// ActionRandom, or reopening the screen with nothing stored, turns it off.
void MenuStateShips::ActionMember(bool) {
  if (button_member) button_member->SetIsOnWithoutNotify(true);
  coreController.shipsController->ShipLocalSave();
  SetIndicators(false);
  if (button_random) button_random->SetIsOnWithoutNotify(false);
}

// Accepts the fleet shown and goes on to the next human player, or finishes when no such seat is
// left.
void MenuStateShips::ActionOk() {
  const auto& seats = coreController.gameState->players->playerslist;
  const int count = coreController.gameState->gameSettings->MaxPlayers();
  // A seat index beyond the player list counts as not human, so MaxPlayers may be larger than the
  // list.
  auto isHuman = [&](int i) {
    return i < static_cast<int>(seats.size()) &&
           seats[static_cast<std::size_t>(i)]->dataplayer->playertype == PlayerType::Human;
  };
  // Steps off the current seat before searching. With 4 seats and humans in 0 and 3, the first
  // press goes from 0 to 1 and the loop runs on to 3; the next press gives 4, which ends the
  // arranging.
  ++countnext;
  while (countnext < count && !isHuman(countnext)) ++countnext;
  if (countnext < count) {
    // Must come before ShowHandOver: it turns taps on, and in the other order they would stay live
    // behind the cover.
    ShowPlayerField();
    // Among friends the device goes to the next one before the fleet shows.
    if (coreController.gameState->gameSettings->indexgametype == GameType::Friend) ShowHandOver();
    return;
  }
  // Saves once more at the end, because ships may have been moved since the switch was pressed.
  // The activeSelf test leaves out matches where the switch is hidden but may still be on.
  if (button_member && button_member->isOn() && button_member->node().activeSelf())
    ActionMember(true);
  if (tapController) tapController->tapActive = false;
  ActionHidePanel();
  // Back on the setup screen, its fleet button tells at once whether a fleet is remembered.
  if (menuController && menuController->menuGameSettings)
    menuController->menuGameSettings->UpdateIndicator();
}

// Hides the other active children of Panel and lists them in covered_. The list is filled only
// when empty, so a second call under an open cover keeps the first list.
void MenuStateShips::ShowHandOver() {
  if (!handover) return;
  const auto& seats = coreController.gameState->players->playerslist;
  const std::string name = countnext >= 0 && countnext < static_cast<int>(seats.size())
                               ? seats[static_cast<std::size_t>(countnext)]->dataplayer->playername
                               : std::string();
  if (handoverlabel)
    handoverlabel->SetText(Localization::localization(
        {"Игрок " + name + ", возьмите устройство", "Player " + name + ", take the device"}));
  if (tapController) tapController->tapActive = false;
  // The rest of the screen goes away behind the cover, so nothing of the fleet is drawn or pressed.
  if (covered_.empty() && Panel)
    for (const auto& child : Panel->children())
      if (child.get() != handover.get() && child->activeSelf()) {
        // Only children that were showing are listed, so ActionReady does not reveal one that was
        // hidden for another reason.
        covered_.emplace_back(*child);
        child->SetActive(false);
      }
  handover->SetActive(true);
  handover->SetAsLastSibling();
}

void MenuStateShips::ActionReady() {
  if (handover) handover->SetActive(false);
  for (auto& child : covered_)
    if (child) child->SetActive(true);
  // Has to be emptied, or the next ShowHandOver would find it filled and hide nothing.
  covered_.clear();
  if (tapController) tapController->tapActive = true;
}

void MenuStateShips::ActionOpenPanelCalibrate() {
  if (menuController) menuController->ShowCalibration();
}

void MenuStateShips::SetIndicators(bool on) {
  for (auto& indicator : indicators)
    if (indicator) indicator->SetActive(on);
}

// Builds the node tree and hands each part to the menu's handles; the order matters at the end,
// where PanelStart wires what has been set.
MenuStateShips& MakeMenuStateShips(engine::Node& parent) {
  using namespace menus;
  engine::Node& screen = MakeScreen(parent, "MenuStateShips");
  auto& menu = screen.AddComponent<MenuStateShips>();
  menu.Panel = &screen;

  engine::Node& title = MakeColumn(screen, "title", 60, 100);
  MakeFixedLabel(title, "Text", {"Расстановка кораблей", "Arrange the fleet"}, 64)
      .SetFontStyle(engine::FontStyle::Bold);
  engine::Node& name = MakeColumn(screen, "playername", 160, 80);
  menu.playername = &MakeLabel(name, "", "", 52);
  // Any name fits: a long one wraps and shrinks down to a small size rather than being cut.
  menu.playername->SetBestFit(true, 14, 52);

  // A pale card behind the sea, so the grid reads on any background.
  engine::Node& card = screen.AddChild("fieldcard");
  auto& crt = card.rectTransform();
  crt.SetAnchors({0.5f, 1}, {0.5f, 1});
  crt.SetPivot({0.5f, 1});
  // Adds 20 to the scaled width, which leaves a 10 unit rim on each side of the sea; the height
  // has no rim.
  crt.SetSizeDelta(
      {GUIField::regionwidth * kFieldScale + 20, GUIField::regionheight * kFieldScale});
  crt.SetAnchoredPosition({0, -250});
  auto& cardImage = card.AddComponent<engine::Image>();
  cardImage.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  cardImage.SetType(engine::Image::Type::Sliced);
  cardImage.SetColor({1, 1, 1, 0.85f});
  cardImage.SetRaycastTarget(false);

  GUIField& field = MakeGuiField(screen, "GUIField");
  auto& frt = field.node().rectTransform();
  frt.SetAnchors({0.5f, 1}, {0.5f, 1});
  frt.SetPivot({0.5f, 1});
  // Scaling works about the pivot at the top centre, so the sea grows downwards and to both sides
  // while its top stays level with the card's.
  frt.SetLocalScale({kFieldScale, kFieldScale, 1});
  frt.SetAnchoredPosition({0, -250});
  auto& ships = field.node().GetOrAddComponent<GUIShipsController>();
  ships.gUIField = &field;
  // The ships view and the field point at each other; KeyDown, MarkKeyShip and ActionRandom reach
  // the ships through this link and do nothing without it.
  field.gUIShipsController = &ships;
  auto& tap = field.node().AddComponent<TapController>();
  tap.type = TapType::Shift;
  field.tapController = &tap;
  menu.tapController = &tap;
  field.playerGUI = &MakePlayerGUI(field.node());
  menu.gUIField = &field;
  // The screen's own router: the arrangement never moves the battle screen's aimed sea.
  menu.actionController = &MakeActionController(screen, "ActionController");

  // The first button row starts 40 below the scaled sea: a region 500 high would give -250 - 900 -
  // 40 = -1190. The rows below are counted from this value.
  const float buttons = -250 - GUIField::regionheight * kFieldScale - 40;
  // Two switches of this width and the 30 gap between them fill the column exactly.
  const float half = (kColumnWidth - 30) / 2;
  auto& random =
      MakeToggleButton(screen, "button_random", {"Случайно", "At random"}, buttons, half);
  random.node().rectTransform().SetAnchoredPosition({-(half + 30) / 2, buttons});
  auto& member =
      MakeToggleButton(screen, "button_member", {"Запомнить", "Remember"}, buttons, half);
  member.node().rectTransform().SetAnchoredPosition({(half + 30) / 2, buttons});
  engine::Node& mark = MakeAttentionMark(member.node(), "indicator", 56);
  menu.button_random = &random;
  menu.button_member = &member;
  menu.indicators.push_back(&mark);

  menu.button_ok =
      &MakeButton(screen, "button_ok", {"Готово", "Done"}, buttons - 180, kColumnWidth, 150, 3);
  menu.button_calibrate =
      &MakeButton(screen, "button_calibrate", {"Калибровка касания", "Touch calibration"},
                  buttons - 360, kColumnWidth, 120, 0);
  engine::Node& cover = screen.AddChild("handover");
  cover.rectTransform().Stretch();
  // Opaque, and it takes every tap: the fleet behind it belongs to the next friend.
  cover.AddComponent<engine::Image>().SetColor(engine::Color::Bytes(14, 27, 43));
  engine::Node& picture = MakeColumn(cover, "picture", 420, 420);
  auto& image = picture.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("battle/handover"));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  // White on the dark cover in every theme, so the label is not one the themes recolour.
  engine::Node& label = MakeColumn(cover, "label", 900, 260);
  auto& text = label.AddComponent<engine::Text>();
  text.SetFontSize(72);
  text.SetBestFit(true, 28, 72);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetFontStyle(engine::FontStyle::Bold);
  text.SetColor(engine::Color::White());
  text.SetRaycastTarget(false);
  menu.handoverlabel = &text;
  menu.button_ready = &MakeButton(cover, "button_ready", {"Я готов", "I'm ready"}, -1240,
                                  kColumnWidth * 0.7f, 160, 1);
  engine::Handle<MenuStateShips> self(menu);
  menu.button_ready->onClick.AddListener([self] {
    if (self) self->ActionReady();
  });
  menu.handover = &cover;
  cover.SetActive(false);
  // Comes last because PanelStart skips handles that are still empty and started_ prevents another
  // try; a button set after it would never be wired.
  menu.PanelStart();
  return menu;
}

}  // namespace nf
