// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_controller.h"

#include "battle/battle_pictures.h"
#include "battle/gui_env_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "commerce/count_access.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/button.h"
#include "engine/dropdown.h"
#include "engine/input_field.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/toggle.h"
#include "flow/match_feedback.h"
#include "flow/menu_routes.h"
#include "flow/timer_controller.h"
#include "flow/timer_controller_component.h"
#include "platform/services.h"
#include "rules/players_controller.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/popup_message.h"
#include "toolkit/ui_on_click.h"

namespace nf {

namespace {

// The slots are function-local statics, created at first use and shared by every GuiController,
// which lets the static getters work without an instance.
engine::Handle<engine::Canvas>& CanvaSlot() {
  static engine::Handle<engine::Canvas> slot;
  return slot;
}

engine::SpriteRef& DefaultAvatarSlot() {
  static engine::SpriteRef slot;
  return slot;
}

engine::SpriteRef& LasticSlot() {
  static engine::SpriteRef slot;
  return slot;
}

}  // namespace

// Both cores are held as plain pointers to the objects CoreBuild returns by reference; nothing in
// this class deletes them.
GuiController::GuiController()
    : coreController(&CoreController::CoreBuild()),
      coreConfigController(&CoreConfigController::CoreBuild()) {}

engine::SpriteRef GuiController::IconTextureDefault() {
  // Loaded on demand, so a menu may ask before Start has run. A failed load leaves the slot null
  // and the next call tries again.
  if (!DefaultAvatarSlot()) DefaultAvatarSlot() = engine::Resources::LoadSprite("userempty");
  return DefaultAvatarSlot();
}

engine::SpriteRef GuiController::IconLastikLogo() {
  if (!LasticSlot()) LasticSlot() = engine::Resources::LoadSprite("lastic");
  return LasticSlot();
}

const std::vector<std::vector<engine::SpriteRef>>& GuiController::shipsspritelist() {
  return BattlePictures::shipsspritelist();
}

const std::vector<engine::SpriteRef>& GuiController::iconshootspritelist() {
  return BattlePictures::iconshootspritelist();
}

// Null until some controller's Awake has filled the slot.
engine::Canvas* GuiController::canva() {
  return CanvaSlot().get();
}

std::vector<std::vector<engine::SpriteRef>> GuiController::LoadSprite(const std::string& patch) {
  return BattlePictures::LoadShipSets(patch);
}

std::vector<engine::SpriteRef> GuiController::LoadSpriteStream(const std::string& patch) {
  return BattlePictures::LoadStrikeIcons(patch);
}

void GuiController::Awake() {
  // A canvas assigned beforehand wins; the parent chain is searched only when there is none.
  if (!canvas) canvas = node().GetComponentInParent<engine::Canvas>();
  CanvaSlot() = canvas;
  // The pictures every screen shares, loaded once.
  shipsspritelist();
  iconshootspritelist();
  // The handler captures this, so its subscription is kept in a member of the same object. A theme
  // change reaches the seas through here in mid-match, while a new match reads the stored theme in
  // MakeSeasAndBadges.
  themeChanged_ = BattleTheme::ThemeBGChanged.Add(
      [this](const ThemeData& theme) { ApplyLook(BattleLook::Of(theme)); });
}

namespace {

// Every control of the scene, inactive ones included, plays the button sound when pressed.
void AddClickSounds(engine::Node& node) {
  const bool control = node.GetComponent<engine::Button>() || node.GetComponent<engine::Toggle>() ||
                       node.GetComponent<engine::InputField>() ||
                       node.GetComponent<engine::Dropdown>();
  // A node that already carries a UIOnClick keeps it, so no control gets a second one from this
  // pass.
  if (control && !node.GetComponent<UIOnClick>()) node.AddComponent<UIOnClick>();
  // The walk goes on below controls too, since one control can hold another among its children.
  // Nodes added after this pass are not visited by it.
  for (const auto& child : node.children()) AddClickSounds(*child);
}

}  // namespace

void GuiController::Start() {
  for (const auto& root : scene().roots()) AddClickSounds(*root);
  // Unlike the getters, this assigns without testing the slot, so each Start replaces the sprite
  // held there. Both slots are filled before UnloadUnused runs, and so hold their pictures while
  // it does.
  DefaultAvatarSlot() = engine::Resources::LoadSprite("userempty");
  LasticSlot() = engine::Resources::LoadSprite("lastic");
  engine::Resources::UnloadUnused();
  if (gUIStrike) {
    // Arrows start at the shooter's avatar.
    engine::Handle<GUIPlacePlayers> places = gUIPlacePlayers;
    // The lambda holds the handle and looks the badge up at each call, because MakePlayers makes
    // the badges afresh for every match and a stored badge would go stale. A seat without a badge
    // or icon gives no position.
    gUIStrike->badgePosition = [places](int playerindex) -> std::optional<engine::Vec2> {
      PlayerGUI* badge = places ? places->GetPlayerGui(playerindex) : nullptr;
      if (!badge || !badge->PlayerIcon) return std::nullopt;
      return badge->PlayerIcon->rectTransform().position().xy();
    };
  }
  SetPrepareBegin();
}

void GuiController::SetPrepareBegin() {
  if (actionGUIButton) {
    actionGUIButton->HideInGame();
    actionGUIButton->ShowResultButton(false);
  }
  if (gUIPanelNextPlayer) gUIPanelNextPlayer->HidePanel();
  if (Disconnectimage) Disconnectimage->SetActive(false);
}

void GuiController::Update() {
  const engine::Vec2 screen = scene().screenSize();
  // The layout is redone only on a frame whose screen size differs from the last one seen. The
  // size is stored even if AlignGamePanels returns early for a missing part; the start of a match
  // calls it again.
  if (screen.x == screen_.x && screen.y == screen_.y) return;
  screen_ = screen;
  AlignGamePanels();
}

void GuiController::AlignGamePanels() {
  if (!gUIFieldController || !gUIFieldController->PlaceFields || !PanelGame) return;
  // The space taken at the bottom is the bar's height plus its distance from its anchor; abs makes
  // the direction of the offset irrelevant. Without a container nothing is reserved, and the same
  // holds for the timer frame below.
  float a = 0;
  if (ButtonContainer) {
    const auto& rt = ButtonContainer->rectTransform();
    a = rt.size().y + std::abs(rt.anchoredPosition().y);
  }
  float c = 0;
  if (gUIPointTimer && gUIPointTimer->Frame) {
    const auto& rt = gUIPointTimer->Frame->rectTransform();
    c = rt.size().y + std::abs(rt.anchoredPosition().y);
  }
  // Example: a panel 1000 high, a bar 120 high offset by 20 (a = 140) and a frame 80 high offset
  // by -10 (c = 90) leave the seas 1000 - 230 = 770 units, starting 140 above the bottom.
  const float e = PanelGame->rectTransform().size().y;
  auto& place = gUIFieldController->PlaceFields->rectTransform();
  // The place hangs from the bottom of the panel, as wide as the panel less 50 units.
  place.SetAnchors({0, 0}, {1, 0});
  place.SetPivot({0.5f, 0});
  // The anchors span the full width but share one height, so x is relative to the parent's width
  // while y is the height itself.
  place.SetSizeDelta({-50, e - (a + c)});
  place.SetAnchoredPosition({0, a});
}

void GuiController::ActionSetGUIBeginGame() {
  auto& core = *coreController;
  auto& state = *core.gameState;
  feedback::HideAsk();
  feedback::PlayStart();
  if (menuController) {
    menuController->CloseMenuToPlay();
    menuController->ShowPlayAgainButton(false);
  }
  if (auto* popup = PopupMessage::Instance()) popup->CloseOnceMessage();
  AlignGamePanels();
  SetPrepareBegin();

  // This has to come before the switch: the cases below show fleets on the new seas and, online,
  // replace the default avatars that are set here.
  MakeSeasAndBadges();

  switch (state.gameSettings->indexgametype) {
    case GameType::Single:
      SetTextLevel(LocalizationText::index94());
      if (gUIFieldController) gUIFieldController->ShowShipsByFieldIndex(0);
      break;
    case GameType::Friend:
      SetTextLevel(LocalizationText::index35());
      break;
    case GameType::Net:
      // MakeSeasAndBadges has just put the default picture on every badge that is not a robot's,
      // so avatars requested earlier could be overwritten.
      if (requestNetAvatars) requestNetAvatars();
      // The turn clock follows the server's from the first table on.
      if (gUIPlacePlayers && gUIPlacePlayers->timer)
        if (TimerControllerComponent* timer = gUIPlacePlayers->timer())
          timer->dataTimer.isTimer = true;
      // The local player may sit at any seat online, so the own fleet is found by player index and
      // not taken to be field 0.
      if (gUIFieldController)
        gUIFieldController->ShowShipsByFieldIndex(core.localplayer->dataplayer->playerindex);
      break;
    case GameType::Tutorial:
      // The learner plays against a robot as in a robot match, so the own fleet is in view.
      if (gUIFieldController) gUIFieldController->ShowShipsByFieldIndex(0);
      break;
    default:
      break;
  }

  // A count of zero or less is shown as a plain "0" and not passed to the time format.
  const int seconds = state.gameSettings->CountTimer();
  SetTimerText(seconds > 0 ? TimerController::GetTimeFormat(seconds) : "0", TimerDefaultColor());
  if (actionSettings) actionSettings(*state.gameSettings);
  // Never over an online match: its countdown and turns run on the server's clock and a question
  // would hide them. It waits for the first match on this device.
  if (state.gameSettings->indexgametype != GameType::Net) AskFieldScaling();
}

// The look is applied first so that the new seas are made with it, and the background is redrawn
// only once the seas exist. Without a badge holder the seas are still made and the badge part is
// skipped.
void GuiController::MakeSeasAndBadges() {
  const auto& state = *coreController->gameState;
  const int seats = static_cast<int>(state.players->playerslist.size());
  // The seas of the new match are made in the background theme chosen now.
  ApplyLook(BattleTheme::StoredLook());
  if (gUIFieldController) gUIFieldController->MakeFields(seats);
  if (gUIEnvController) gUIEnvController->ReDrawBG();
  if (gUIFieldController) gUIFieldController->ChangeField(0);
  if (!gUIPlacePlayers) return;
  gUIPlacePlayers->MakePlayers();
  for (const auto& player : state.players->playerslist) {
    // Badge pictures depend on the player type alone: a CPU player gets the robot's, everyone else
    // the default until something replaces it.
    if (player->dataplayer->playertype == PlayerType::CPU) {
      gUIPlacePlayers->SetLogoLastic(player);
    } else {
      gUIPlacePlayers->SetPlayerLogo(player, IconTextureDefault());
    }
  }
}

// The seas and badges are made first because the later steps mark shots, reveal fleets and update
// scores on them; making them afterwards would discard that work.
void GuiController::ActionSetGUIReadOnly() {
  const auto& state = *coreController->gameState;
  MakeSeasAndBadges();
  SetPrepareBegin();
  HideAllPanels();
  if (gUIFieldController) {
    gUIFieldController->SetFieldFromHistory();
    gUIFieldController->ShowAllShips();
  }
  if (gUIPlacePlayers) {
    gUIPlacePlayers->UpdateScorePlayers();
    gUIPlacePlayers->UpdateIconsPlayers();
    gUIPlacePlayers->ShowPlayerWhoTurn();
  }
  if (state.gameSettings->indexgametype == GameType::Net && requestNetAvatars) requestNetAvatars();
  SetTimerText("0", TimerDefaultColor());
}

// Each part is optional, so a screen without a strike panel, for example, still recolours the
// rest. The timer takes only the ribbon colour, not the whole look.
void GuiController::ApplyLook(const BattleLook& look) {
  if (gUIFieldController) gUIFieldController->SetLook(look);
  if (gUIPanelSelectStrike) gUIPanelSelectStrike->SetLook(look);
  if (gUIEnvController) gUIEnvController->SetLook(look);
  if (gUIPointTimer) gUIPointTimer->SetRibbonColor(look.colorribbon);
}

void GuiController::AskFieldScaling() {
  // Asked once ever, at the first match, and only on a touch screen: the zoom is for fingers,
  // and on a desktop it stays off (its creation value) unless chosen in the settings.
  if (!platform::Services::Device().TouchScreen()) return;
  // The touch test above comes first, so a device without a touch screen never reaches this
  // counter.
  if (!CountAccess::notShow("scalefield", 1)) return;
  MenuRoutes* routes = menuController;
  auto* ask = AskPanel::Instance();
  if (!ask || !routes) return;
  // "Yes" switches the zoom onto a pressed sea on, "Cancel" (or a tap outside) off.
  ask->SetAskPanel([routes](int) { routes->FocusField(true); },
                   [routes] { routes->FocusField(false); }, LocalizationText::index38_1(),
                   LocalizationText::index1(), {LocalizationText::index2()});
}

// The order matters to what is seen: the marks and scores are brought up to date from the history
// first, then the aim is reset, and only then are the beam and arrows of the newest shot drawn
// over the refreshed seas.
void GuiController::UpdateGUIGame() {
  if (gUIFieldController) gUIFieldController->SetFieldFromHistory();
  if (gUIPlacePlayers) {
    gUIPlacePlayers->UpdateScorePlayers();
    gUIPlacePlayers->UpdateIconsPlayers();
  }
  if (prepareAction) prepareAction();
  ShowLastHistory();
  if (menuController) menuController->UpdateStatistics();
}

// Only the newest entry is drawn. Before the first shot the history is empty, and the early return
// keeps back() from being called on it.
void GuiController::ShowLastHistory() {
  const auto& history = coreController->gameState->historylist;
  if (history.empty() || !gUIStrike) return;
  gUIStrike->MakeBeam(history.back());
  gUIStrike->MakeArrow(history.back());
}

void GuiController::HideAllPanels() {
  if (actionGUIButton) actionGUIButton->HideInGame();
  if (gUIPanelNextPlayer) gUIPanelNextPlayer->HidePanel();
  if (gUIPanelSelectStrike) gUIPanelSelectStrike->HidePanel();
}

void GuiController::ShowDisconnect() {
  if (Disconnectimage) Disconnectimage->SetActive(true);
}

// The message hangs on the badge of the seat that spoke; if the popup or that badge does not
// exist, the text is dropped.
void GuiController::ShowChat(const std::string& text, int seat) {
  auto* popup = PopupMessage::Instance();
  PlayerGUI* badge = gUIPlacePlayers ? gUIPlacePlayers->GetPlayerGui(seat) : nullptr;
  if (popup && badge) popup->SetNetMessage(text, badge->node(), seat);
}

void GuiController::LastikSay() {
  if (!coreConfigController->configSystem.robotspeak) return;
  // The range excludes its upper end, so the roll gives 0 to 4 and the value 3 comes up one time
  // in five. The flag is tested first, so no number is drawn on a turn when the robot may not
  // speak.
  if (ActiveLastikVoice == 1 && engine::Random::Range(0, 5) == 3) {
    const auto phrases = LocalizationText::index101();
    auto* popup = PopupMessage::Instance();
    // There may be no players controller or no current player; either leaves the badge null and
    // the robot silent.
    Ref<Player> current = coreController->playersController
                              ? coreController->playersController->GetCurrentlyTurnPlayer()
                              : nullptr;
    PlayerGUI* badge = current && gUIPlacePlayers
                           ? gUIPlacePlayers->GetPlayerGui(current->dataplayer->playerindex)
                           : nullptr;
    if (!phrases.empty() && popup && badge) {
      // The excluded upper end makes every result a valid index, and the emptiness test above
      // rules out a range with nothing in it.
      const auto pick = engine::Random::Range(0, static_cast<int>(phrases.size()));
      popup->SetNetMessage(phrases[static_cast<std::size_t>(pick)], badge->node(), 3);
    }
  }
  // Cleared whether or not a phrase was shown, so raising the flag once allows one roll at most.
  ActiveLastikVoice = 0;
}

// From here down the calls are passed on to the component that does the work and do nothing when
// its handle is empty, so the match flow needs no checks of its own.
void GuiController::SetOpenPlayer() {
  if (gUIPlacePlayers) gUIPlacePlayers->SetOpenPlayer();
}
void GuiController::UpdateIconsPlayers() {
  if (gUIPlacePlayers) gUIPlacePlayers->UpdateIconsPlayers();
}
void GuiController::UpdateScorePlayers() {
  if (gUIPlacePlayers) gUIPlacePlayers->UpdateScorePlayers();
}
void GuiController::ClearMarkTurns() {
  if (gUIPlacePlayers) gUIPlacePlayers->ClearMarkTurns();
}
void GuiController::HidePanelNextPlayer() {
  if (gUIPanelNextPlayer) gUIPanelNextPlayer->HidePanel();
}
void GuiController::DefaultStrike() {
  if (gUIPanelSelectStrike) gUIPanelSelectStrike->DefaultStrike();
}
void GuiController::ClearTarget() {
  if (gUIStrike) gUIStrike->ClearTarget();
}
void GuiController::ShowAttackField() {
  if (gUIFieldController) gUIFieldController->ShowAttackField();
}
void GuiController::UpdateFields() {
  if (gUIFieldController) gUIFieldController->UpdateFields();
}
void GuiController::ShowAllShips() {
  if (gUIFieldController) gUIFieldController->ShowAllShips();
}
void GuiController::SetTimerText(const std::string& timer, const engine::Color& color) {
  if (gUIPointTimer) gUIPointTimer->SetTimerText(timer, color);
}
void GuiController::SetTimerColor(const engine::Color& color) {
  // This overload takes only a colour, so the caller need not know the text now on the clock.
  if (gUIPointTimer) gUIPointTimer->SetTimerText(color);
}
// Callers always get a usable colour: the timer's own when there is one, otherwise the shared
// constant.
engine::Color GuiController::TimerDefaultColor() const {
  return gUIPointTimer ? gUIPointTimer->timerdefaultcolor : kTimerDefaultColor;
}
void GuiController::SetTextLevel(const std::string& text) {
  if (gUIPointTimer) gUIPointTimer->SetTextLevel(text);
}

}  // namespace nf
