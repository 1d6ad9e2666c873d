// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/read_only_battle.h"

#include "battle/action_gui_button.h"
#include "battle/battle_keys.h"
#include "battle/gui_controller.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/player_icon_gui.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/button.h"
#include "flow/match_feedback.h"
#include "flow/menu_routes.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "toolkit/popup_message.h"

namespace nf {

namespace {

// A shown state must hold what the screen reads; a watched table leaves the ships afloat out.
bool Showable(const GameState& state) {
  // An empty text means the state passed. Any other text is logged and the state refused, so Open
  // and Show only have to test a bool.
  const std::string problem = GameStateProblem(state, {.hiddenFleets = true});
  if (!problem.empty()) platform::Log("read-only match refused: ", problem);
  return problem.empty();
}

// Whether `next` only adds shots to `shown`, seat for seat.
bool Extends(const GameState& shown, const GameState& next) {
  // The shown history must be the beginning of the new one. With 5 entries on view, 7 arriving
  // with the same first five give true; 4 arriving, or 7 with a different third, give false. Equal
  // histories also pass, so a table that arrives twice does not force a rebuild.
  if (shown.players->playerslist.size() != next.players->playerslist.size()) return false;
  if (shown.dataField.size() != next.dataField.size()) return false;
  const auto& a = shown.historylist;
  const auto& b = next.historylist;
  if (b.size() < a.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!platform::json::Equal(a[i], b[i])) return false;
  return true;
}

}  // namespace

// While the view is closed the hub's state is its own match, so null is returned instead of
// passing that off as the state on view.
const GameState* ReadOnlyBattle::Shown() const {
  return open_ ? CoreController::CoreBuild().gameState.get() : nullptr;
}

// Everything that can refuse comes before the first change, so a false leaves the hub as it was.
// An open view goes to Show instead: saving a second time would put the shown copy in saved_ and
// lose the hub's own match.
bool ReadOnlyBattle::Open(const GameState& state) {
  if (open_) return Show(state, false);
  if (!guiController || !Showable(state)) return false;
  auto& core = CoreController::CoreBuild();
  saved_ = core.gameState;
  savedFlags_ = core.flagslocal;
  // The status line is saved as text because SetCaption overwrites it while the view is open;
  // RestoreScreen writes it back.
  if (auto* timer = guiController->gUIPointTimer.get()) {
    savedTimer_ = timer->timer ? timer->timer->text() : std::string{};
    savedCaption_ = timer->FullText();
  }
  // A deep copy, so the hub's state shares nothing with the caller's, which may change or go while
  // the view is open.
  core.gameState = New<GameState>(platform::json::DeepCopy(state));
  core.flagslocal = FlagsLocal{};
  core.flagslocal.viewonly = true;
  core.flagslocal.stopgame = true;  // late reports of any match find it ended
  core.flagslocal.guiready = true;
  open_ = true;

  feedback::HideAsk();
  if (auto* popup = PopupMessage::Instance()) popup->CloseOnceMessage();
  if (guiController->menuController) guiController->menuController->CloseMenuToPlay();
  // Read before SetActiveTap(false) below, since afterwards the seas could no longer tell whether
  // a turn was open. One sea taking taps is enough.
  tapsWereOn_ = false;
  if (auto* fields = guiController->gUIFieldController.get(); fields && fields->isTapActive)
    for (const auto& field : fields->fieldslist)
      if (field && fields->isTapActive(field->fieldindex)) tapsWereOn_ = true;
  if (auto* bar = actionGUIButton.get()) {
    bar->StopRobotShot();
    bar->SetActiveTap(false);
    bar->node().SetActive(false);
  }
  if (auto* keys = battleKeys.get()) {
    keysWereOn_ = keys->enabled();
    keys->SetEnabled(false);
  }
  if (auto* places = guiController->gUIPlacePlayers.get()) {
    savedIconClick_ = std::move(places->onIconClick);
    // A moved-from std::function is not guaranteed to be empty, so it is cleared by hand to make
    // the badges open nothing.
    places->onIconClick = nullptr;
  }
  node().SetActive(true);
  node().SetAsLastSibling();
  // The seas take the room above the view's own controls.
  savedContainer_ = guiController->ButtonContainer;
  // The container is exchanged before AlignGamePanels, so the panels are laid out against this
  // view's bar. Close does the same two steps in the same order.
  guiController->ButtonContainer = controls;
  guiController->AlignGamePanels();
  Refresh(true, false);
  return true;
}

bool ReadOnlyBattle::Show(const GameState& state, bool animate) {
  if (!open_ || !Showable(state)) return false;
  auto& core = CoreController::CoreBuild();
  // The comparison needs the state still on view, so it must run before the next line replaces the
  // hub's.
  const bool grows = Extends(*core.gameState, state);
  core.gameState = New<GameState>(platform::json::DeepCopy(state));
  // Exactly one of the two arguments is true. A growing history with `animate` gives (false,
  // true); a step back, even with `animate`, gives (true, false) and a fresh screen.
  Refresh(!(animate && grows), animate && grows);
  return true;
}

void ReadOnlyBattle::Refresh(bool rebuild, bool animate) {
  GuiController* gui = guiController.get();
  if (!gui) return;
  if (gui->gUIStrike) gui->gUIStrike->ClearTarget();
  if (rebuild) {
    // The rebuild branch ends here with its own return; the updates further down serve only a
    // screen that already shows the earlier shots of the same match.
    gui->ActionSetGUIReadOnly();
    // The badges open nothing here, so the keyboard's focus passes them by.
    if (auto* places = gui->gUIPlacePlayers.get())
      for (const auto& badge : places->playerslist)
        if (badge && badge->PlayerIcon)
          if (auto* button = badge->PlayerIcon->node().GetComponent<engine::Button>())
            button->SetInteractable(false);
    return;
  }
  if (auto* fields = gui->gUIFieldController.get()) {
    fields->SetFieldFromHistory();  // the ships' new damage explodes here
    fields->ShowAllShips();
  }
  if (auto* places = gui->gUIPlacePlayers.get()) {
    places->UpdateScorePlayers();
    places->UpdateIconsPlayers();
    places->ShowPlayerWhoTurn();
  }
  // Effects come last, once the seas, scores and turn marks already agree with the new history.
  if (animate) gui->ShowLastHistory();
}

void ReadOnlyBattle::SetCaption(const std::string& text) {
  if (open_ && guiController) guiController->SetTextLevel(text);
}

void ReadOnlyBattle::Close() {
  if (!open_) return;
  // Cleared first, so a second Close returns at once and Shown and SetCaption no longer act for
  // this view.
  open_ = false;
  auto& core = CoreController::CoreBuild();
  // If the hub had no match, an empty one takes its place, because RestoreScreen dereferences the
  // hub's state.
  core.gameState = saved_ ? saved_ : New<GameState>();
  core.flagslocal = savedFlags_;
  saved_.reset();
  node().SetActive(false);
  if (GuiController* gui = guiController.get()) {
    gui->ButtonContainer = savedContainer_;
    gui->AlignGamePanels();
  }
  if (auto* keys = battleKeys.get()) keys->SetEnabled(keysWereOn_);
  if (GuiController* gui = guiController.get())
    if (auto* places = gui->gUIPlacePlayers.get()) places->onIconClick = std::move(savedIconClick_);
  if (auto* bar = actionGUIButton.get()) bar->node().SetActive(true);
  // This comes last: it reads the hub's match and flags put back above and lays the screen out
  // with the container already returned.
  RestoreScreen();
}

void ReadOnlyBattle::RestoreScreen() {
  GuiController* gui = guiController.get();
  if (!gui) return;
  auto& core = CoreController::CoreBuild();
  const GameState& state = *core.gameState;
  if (gui->gUIStrike) gui->gUIStrike->ClearTarget();
  // The view drew another match on these seas and badges, so they are made anew and then filled
  // from the hub's own history.
  gui->MakeSeasAndBadges();
  gui->SetPrepareBegin();
  gui->HideAllPanels();
  // Any value but 0 counts as ended. It decides which fleets are shown, whether the turn marks go,
  // whether the result button appears and whether an open turn may be resumed.
  const bool ended = state.gameTurn->gameFinishStatus.finishgame != 0;
  if (auto* fields = gui->gUIFieldController.get()) {
    fields->SetFieldFromHistory();
    // The fleets in view as the match left them: all at its end, else the own one.
    const int type = state.gameSettings->indexgametype;
    if (ended) {
      fields->ShowAllShips();
    } else if (type == GameType::Single || type == GameType::Tutorial) {
      // In these two types the own fleet is on sea 0; in a Net match it is looked up by the local
      // player's index. For other unfinished types no fleet is uncovered here.
      fields->ShowShipsByFieldIndex(0);
    } else if (type == GameType::Net && core.localplayer) {
      fields->ShowShipsByFieldIndex(core.localplayer->dataplayer->playerindex);
    }
  }
  if (auto* places = gui->gUIPlacePlayers.get()) {
    places->UpdateScorePlayers();
    places->UpdateIconsPlayers();
    if (ended) places->ClearMarkTurns();
  }
  if (auto* bar = actionGUIButton.get()) {
    bar->ShowResultButton(ended);
    // A turn that was open before the view opens again where it was.
    if (tapsWereOn_ && !ended) {
      bar->SetActiveTap(true);
      bar->OpenButtonPlayer();
      gui->ShowAttackField();
    }
  }
  if (auto* timer = gui->gUIPointTimer.get()) {
    gui->SetTimerText(savedTimer_.empty() ? "0" : savedTimer_, gui->TimerDefaultColor());
    timer->SetTextLevel(savedCaption_);
  }
}

ReadOnlyBattle& MakeReadOnlyBattle(engine::Node& parent) {
  engine::Node& root = parent.AddChild("ReadOnlyBattle");
  root.rectTransform().Stretch();
  engine::Node& bar = root.AddChild("controls");
  auto& rt = bar.rectTransform();
  // The action bar's place: hung from the bottom, 200 units high, 20 up.
  rt.SetAnchors({0, 0}, {1, 0});
  // The anchors span the parent's width, so a width delta of 0 means full width. With the pivot on
  // the lower edge, the bar reaches from 20 to 220 units above the bottom.
  rt.SetPivot({0.5f, 0});
  rt.SetSizeDelta({0, 200});
  rt.SetAnchoredPosition({0, 20});
  auto& self = root.AddComponent<ReadOnlyBattle>();
  self.controls = bar;
  // Hidden until Open shows it; Close hides it again.
  root.SetActive(false);
  return self;
}

}  // namespace nf
