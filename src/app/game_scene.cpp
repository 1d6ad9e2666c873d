// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_scene.h"

#include "battle/action_controller.h"
#include "battle/action_gui_button.h"
#include "battle/battle_effects.h"
#include "battle/battle_keys.h"
#include "battle/gui_controller.h"
#include "battle/gui_env_controller.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_next_player.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_place_players.h"
#include "battle/gui_point_timer.h"
#include "battle/gui_strike.h"
#include "battle/player_gui.h"
#include "battle/read_only_battle.h"
#include "battle/replay_player.h"
#include "battle/tap_controller.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/image.h"
#include "engine/key_focus.h"
#include "engine/resources.h"
#include "flow/game_controller.h"
#include "flow/match_feedback.h"
#include "flow/match_setup.h"
#include "flow/timer_controller_component.h"
#include "menus/menu_config_system.h"
#include "menus/menu_controller.h"
#include "menus/menu_guide.h"
#include "menus/menu_layer.h"
#include "menus/menu_main.h"
#include "menus/menu_shop.h"
#include "menus/tutorial.h"
#include "online/menu_online.h"
#include "online/net_controller.h"
#include "online/net_match.h"
#include "online/watch_view.h"
#include "rules/players_controller.h"
#include "rules/rules_build.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/audio_controller.h"
#include "toolkit/popup_message.h"

namespace nf {

// Builds the screen tree of the game on one canvas and ties its parts together. BuildGameScene
// makes the nodes in drawing order, joins them by pointers, handles and callbacks, so that the
// parts call each other through what is set here, and at the end shows the main menu. GameScene
// keeps handles to the parts it watches; Update works out afresh from them whether the match clock
// must stand still and whether a lesson must give way to a panel. Until the handles are set, those
// two checks return early.
GameScene::GameScene() : matchSetup(std::make_unique<MatchSetup>()) {}
GameScene::~GameScene() = default;

void GameScene::Update() {
  HoldLocalClock();
  CloseLessonUnderPanels();
}

// The lesson is hidden when the match menu, the ask panel, a shop panel or the strike panel is up.
// It is a one-way step: nothing here shows the lesson again when the panel closes.
void GameScene::CloseLessonUnderPanels() {
  if (!menus || !menus->menuGuide || !menus->menuGuide->tutorial) return;
  Tutorial& lesson = *menus->menuGuide->tutorial;
  if (!lesson.node().activeSelf()) return;
  bool panel = inMatchMenu && inMatchMenu->activeInHierarchy();
  if (auto* ask = AskPanel::Instance(); ask && ask->Shown()) panel = true;
  if (menus->menuShop && menus->menuShop->PanelShown()) panel = true;
  if (guiController && guiController->gUIPanelSelectStrike &&
      guiController->gUIPanelSelectStrike->Shown())
    panel = true;
  if (panel) lesson.HideTutorial();
}

void GameScene::HoldLocalClock() {
  if (!gameController) return;
  // The match of this device waits while another one is shown read-only over it (the hub's
  // state is then the shown one).
  if (readOnlyBattle && readOnlyBattle->IsOpen()) {
    // Holds whatever the game type, and returns before the state is read, because gameSettings
    // would describe the shown match, not the waiting one.
    gameController->Timer().HoldTimer(true);
    return;
  }
  const GameState& state = *CoreController::CoreBuild().gameState;
  const bool local = state.gameSettings->indexgametype != GameType::Net;
  bool covered = inMatchMenu && inMatchMenu->activeInHierarchy();
  if (auto* ask = AskPanel::Instance(); ask && ask->Shown()) covered = true;
  if (menus && menus->menuShop && menus->menuShop->PanelShown()) covered = true;
  // Set to true or false on each pass that gets here, so closing the last panel lifts the hold
  // again. An online match gives false even with a menu open: its clock runs on. The strike panel
  // is not counted here.
  gameController->Timer().HoldTimer(local && covered);
}

namespace {

// Looks the controller up at each call and drops the sound when there is none. WireBattleSounds
// runs before BuildGameScene adds the AudioController, so a pointer taken at wiring time would be
// too early.
template <class F>
void WithAudio(F&& f) {
  if (auto* audio = AudioController::Instance()) f(*audio);
}

// The sounds of the seas go to the game's sound controller.
void WireBattleSounds() {
  BattleSound::weaponStrike = [] { WithAudio([](AudioController& a) { a.PlayWeaponStrike(); }); };
  BattleSound::shootHit = [] { WithAudio([](AudioController& a) { a.PlayShootHit(); }); };
  BattleSound::shootDestroy = [] { WithAudio([](AudioController& a) { a.PlayShootDestroy(); }); };
}

engine::Node& MakeDisconnectImage(engine::Node& parent) {
  engine::Node& n = parent.AddChild("Disconnectimage");
  n.rectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  n.rectTransform().SetSizeDelta({256, 256});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("battle/disconnect"));
  // The picture lies over the battle, so it must not take the taps meant for what is under it.
  image.SetRaycastTarget(false);
  n.SetActive(false);
  return n;
}

}  // namespace

GameScene& BuildGameScene(engine::App& app, int language) {
  CoreController& core = CoreBuildAll();
  CoreConfigController& config = CoreConfigController::CoreBuild();
  config.ConfigLoad();
  // Chosen after ConfigLoad, so the caller's language stands over a loaded one, and before the
  // first Make call, so the screens are built with it. systemlanguage takes the checked index, not
  // the raw argument.
  Localization::selectlang = Localization::ValidIndex(language);
  config.configSystem.systemlanguage = Localization::selectlang;
  WireBattleSounds();

  engine::Node& canvas = app.canvas();
  auto& scene = canvas.AddComponent<GameScene>();

  // Behind everything: the decoration.
  GUIEnvController& env = MakeGUIEnvController(canvas);

  // The battle screen.
  engine::Node& panel = canvas.AddChild("PanelGame");
  // Children added later lie over earlier ones, so the order of the Make calls below is the
  // drawing order: the seas come before the strike panel and the next-player panel. Moving a call
  // changes what covers what.
  panel.rectTransform().Stretch();
  GUIFieldController& fields = MakeGuiFieldController(panel);
  GUIPointTimer& status = MakeGUIPointTimer(panel);
  GUIStrike& strike = MakeGuiStrike(panel);
  ActionController& taps = MakeActionController(panel);
  ActionGUIButton& bar = MakeActionGUIButton(panel);
  GUIPanelSelectStrike& select = MakeGuiPanelSelectStrike(panel);
  engine::Node& disconnect = MakeDisconnectImage(panel);
  GUIPanelNextPlayer& next = MakeGUIPanelNextPlayer(panel);
  ReadOnlyBattle& readOnly = MakeReadOnlyBattle(panel);
  auto& places = panel.AddChild("GUIPlacePlayers").AddComponent<GUIPlacePlayers>();
  auto& game = panel.AddChild("GameController").AddComponent<GameController>();
  auto& gui = panel.AddChild("GuiController").AddComponent<GuiController>();

  // The speech bubbles of the players lie over the battle but under every menu and dialog.
  engine::Node& bubbles = canvas.AddChild("NetMessageLayer");
  bubbles.rectTransform().Stretch();

  // The online client, whose tables reach the match flow.
  NetController& net = MakeNetController(canvas);

  // The menus over the battle, then the toolkit's layers over everything.
  MenuController& menus =
      *MakeMenuLayer(canvas, {scene.matchSetup.get(), &gui, &net}).menuController;
  MakeAskPanel(canvas);
  MakePopupMessage(canvas).NetMessageLayer = &bubbles;
  canvas.AddChild("AudioController").AddComponent<AudioController>();

  // The battle screen's hub.
  gui.canvas = canvas.GetComponent<engine::Canvas>();
  gui.PanelGame = panel;
  gui.Disconnectimage = disconnect;
  gui.gUIStrike = strike;
  gui.gUIFieldController = fields;
  gui.gUIPlacePlayers = places;
  gui.gUIPanelSelectStrike = select;
  gui.gUIPanelNextPlayer = next;
  gui.gUIPointTimer = status;
  gui.gUIEnvController = env;
  gui.bGTiled = fields.bGTiled;
  gui.actionGUIButton = &bar;
  gui.menuController = &menus;
  gui.ButtonContainer = bar.ButtonContainer;
  // The callbacks below capture handles and test them before use, because they are stored in other
  // parts and may be called when their target is gone. Capturing core by reference binds the
  // controller itself, not the local name, so it outlasts this function.
  engine::Handle<ActionController> tapsHandle(taps);
  engine::Handle<ActionGUIButton> barHandle(bar);
  engine::Handle<GameController> gameHandle(game);
  engine::Handle<GuiController> guiHandle(gui);
  // The online screens in the menu layer; the main menu's Online button leads there.
  OnlineScreens online = MakeOnlineScreens(*menus.Panel, menus, net, scene.matchSetup.get());
  online.menuOnline->showDisconnect = [guiHandle] {
    if (guiHandle) guiHandle->ShowDisconnect();
  };
  if (menus.menuMain && menus.menuMain->button_online)
    menus.menuMain->button_online->SetInteractable(true);
  // A tapped badge opens the player menu online, the player's statistics otherwise.
  engine::Handle<MenuOnline> onlineHandle(online.menuOnline);
  places.onIconClick = [onlineHandle, &core](int index) {
    if (onlineHandle)
      onlineHandle->ActionSendMessage(core.playersController->GetPlayerByListIndex(index));
  };
  // The avatars of an online match: the local player's own choice at once, every other seat's
  // from the server, each fading in when it arrives.
  engine::Handle<GUIPlacePlayers> placesHandle(places);
  engine::Handle<NetController> netHandle(net);
  gui.requestNetAvatars = [placesHandle, netHandle, onlineHandle, &core] {
    if (!placesHandle) return;
    if (onlineHandle)
      if (auto logo = onlineHandle->GetLocalPlayerLogo())
        placesHandle->SetPlayerLogo(core.localplayer, logo);
    if (!netHandle) return;
    for (const auto& player : core.gameState->players->playerslist) {
      const std::string& netindex = player->netdatalogin->netindex;
      // A seat still waiting for its player has no account to ask for.
      if (player == core.localplayer || netindex.empty() || netindex == "none") continue;
      // The answer may come after the loop is over, so player is copied into the callback rather
      // than referenced, and the badges are tested again then. An empty picture leaves the badge
      // as it is.
      netHandle->GetNetTexture2D(netindex, [placesHandle, player](auto picture) {
        if (placesHandle && picture) placesHandle->SetPlayerLogo(player, picture);
      });
    }
  };
  gui.prepareAction = [tapsHandle] {
    if (tapsHandle) tapsHandle->PrepareAction();
  };
  gui.actionSettings = [barHandle](const GameSettings& settings) {
    if (barHandle) barHandle->ActionSettings(settings);
  };
  env.guiController = gui;

  // The badges and the opening of turns.
  places.guiController = gui;
  places.gUIFieldController = fields;
  places.gUIPointTimer = status;
  places.gUIPanelNextPlayer = next;
  places.gUIPanelSelectStrike = select;
  places.actionController = &bar;
  places.timer = [gameHandle]() -> TimerControllerComponent* {
    return gameHandle ? &gameHandle->Timer() : nullptr;
  };
  places.openChipPlayer = [gameHandle] {
    if (gameHandle) gameHandle->ActionOpenChipPlayer();
  };
  places.robotShot = [barHandle](const Logic::LogicToken& choice, double delay) {
    if (barHandle) barHandle->StartRobotShot(choice, delay);
  };
  engine::Handle<GUIPlacePlayers> placesTake(places);
  next.onOpenChipPlayer = [placesTake] {
    if (placesTake) placesTake->TakeDevice();
  };
  next.onShowLastHistory = [guiHandle] {
    if (guiHandle) guiHandle->ShowLastHistory();
  };

  // The match flow.
  game.guiController = &gui;
  game.menuController = &menus;
  game.actionController = &bar;
  game.netController = &net;

  // The action bar and the taps.
  bar.guiController = &gui;
  bar.menuController = &menus;
  bar.gameController = game;
  bar.actionController = taps;
  bar.gUIStrike = strike;
  bar.gUIPanelSelectStrike = select;
  taps.gUIFieldController = fields;
  taps.gUIStrike = strike;

  // The seas: each sea view gets its tap source (routed to the action controller) and its badge.
  fields.gUIStrike = strike;
  // Must be set before the first sea is made: a sea made earlier would get no tap source and no
  // badge here. The type and index go into the tap before Connect, so that the action controller
  // receives a tap already set up.
  fields.onFieldMade = [tapsHandle](GUIField& field) {
    auto& tap = field.node().AddComponent<TapController>();
    tap.type = TapType::Shoot;
    tap.fieldindex = field.fieldindex;
    field.tapController = tap;
    if (tapsHandle) tapsHandle->Connect(tap);
    field.playerGUI = MakePlayerGUI(field.node());
  };
  fields.onChangeField = [tapsHandle](GUIField* field) {
    if (tapsHandle) tapsHandle->gUIField = field;
  };
  fields.onShowActionPanel = [barHandle](bool show) {
    if (barHandle) barHandle->ShowPanel(show);
  };
  engine::Handle<GUIFieldController> fieldsHandle(fields);
  fields.isTapActive = [fieldsHandle](int fieldindex) {
    GUIField* field = fieldsHandle ? fieldsHandle->GetGuiFieldByIndex(fieldindex) : nullptr;
    return field && field->tapController && field->tapController->tapActive;
  };

  // Aiming and firing.
  strike.gUIFieldController = fields;
  strike.gUIPanelSelectStrike = select;
  strike.setTextLevel = [guiHandle](const std::string& text) {
    if (guiHandle) guiHandle->SetTextLevel(text);
  };
  strike.onShotEnded = [barHandle] {
    if (barHandle) barHandle->ActionSetTurn();
  };

  // The strike panel.
  engine::Handle<GUIPanelSelectStrike> selectHandle(select);
  select.onSelectionChanged = [barHandle] {
    if (barHandle) barHandle->UpdateSelectStrikeButton();
  };
  select.onNoShots = [](const std::string& text) { feedback::Popup(text); };
  // The shop opens over the battle; closing it goes back to the strike panel of the same turn,
  // where the coins just collected count at once. A turn that moved on meanwhile (online the
  // clock runs on) is left alone.
  engine::Handle<MenuController> menusHandle(menus);
  select.onShowShop = [menusHandle, selectHandle, &core] {
    // menuShop is held as a more general type, so the cast gives null for anything but a MenuShop,
    // and the call then does nothing.
    auto* shop = menusHandle ? dynamic_cast<MenuShop*>(menusHandle->menuShop.get()) : nullptr;
    if (!shop) return;
    // Phase, seat and history length are copied as they are when the shop opens; the callback
    // compares them with the state at closing. Opened at seat 1 with 12 entries in the history and
    // closed with 13, the turn counts as moved on even if seat 1 plays again.
    const int phase = core.gameState->gameTurn->gameturnindex;
    const int seat = core.gameState->gameTurn->playerturnindex;
    const std::size_t shots = core.gameState->historylist.size();
    shop->ShowOverMatch([selectHandle, &core, phase, seat, shots] {
      const GameTurn& now = *core.gameState->gameTurn;
      const bool same = now.gameturnindex == phase && now.playerturnindex == seat &&
                        core.gameState->historylist.size() == shots &&
                        now.gameFinishStatus.finishgame == 0 && !core.flagslocal.stopgame;
      if (selectHandle && same) selectHandle->ActionShowPanel();
    });
  };
  select.onNotEnoughCoins = [](std::function<void()> buy) {
    auto* ask = AskPanel::Instance();
    if (!ask) return;
    ask->SetAskPanel(
        [buy](int) {
          if (buy) buy();
        },
        [] {}, LocalizationText::index27(), LocalizationText::index1(),
        {LocalizationText::index28()});
  };

  // A finger or button let go outside the window may not be reported here, so open taps are ended
  // when the focus goes. The subscription is kept in the scene.
  scene.focusLost = engine::App::FocusLost.Add([] { TapController::EndAllTaps(); });

  // The setup of matches from the menus.
  scene.matchSetup->gameController = &game;
  scene.matchSetup->menuController = &menus;

  scene.guiController = gui;
  scene.gameController = game;
  scene.actionGUIButton = bar;
  scene.actionController = taps;
  scene.menus = menus;
  // If the settings menu is of another type, inMatchMenu stays empty, and both checks of Update
  // take the menu as closed.
  if (auto* settings = dynamic_cast<MenuConfigSystem*>(menus.menuConfigSystem.get()))
    scene.inMatchMenu = settings->PanelSubmenu;

  // The keyboard: battle play while the battle screen is in front, and a visible focus over the
  // controls of every other screen.
  BattleKeys& keys = MakeBattleKeys(panel);
  keys.gUIFieldController = fields;
  keys.gUIStrike = strike;
  keys.gUIPanelSelectStrike = select;
  keys.actionGUIButton = bar;
  readOnly.guiController = gui;
  readOnly.actionGUIButton = bar;
  readOnly.battleKeys = keys;
  scene.readOnlyBattle = readOnly;
  ReplayPlayer& replay = MakeReplayPlayer(panel);
  // Replay and watching share this one read-only screen, so HoldLocalClock has just this part to
  // ask, whichever of the two is open.
  replay.view = readOnly;
  scene.replayPlayer = replay;
  engine::Handle<ReplayPlayer> replayHandle(replay);
  // False means that no replay was opened. When the replay player is gone, back is not called
  // either, so the menu has to act on the result.
  menus.hooks.openReplay = [replayHandle](const GameState& final, std::function<void()> back) {
    return replayHandle && replayHandle->Open(final, std::move(back));
  };
  // Watching another table shows it on the read-only battle screen.
  engine::Handle<ReadOnlyBattle> readOnlyHandle(readOnly);
  // WatchView gets functions instead of the ReadOnlyBattle itself. Each one tests its handle, and
  // with the screen gone open, show and isOpen give false.
  WatchScreen shown;
  shown.open = [readOnlyHandle](const GameState& s) {
    return readOnlyHandle && readOnlyHandle->Open(s);
  };
  shown.show = [readOnlyHandle](const GameState& s) {
    return readOnlyHandle && readOnlyHandle->Show(s, true);
  };
  shown.caption = [readOnlyHandle](const std::string& text) {
    if (readOnlyHandle) readOnlyHandle->SetCaption(text);
  };
  shown.close = [readOnlyHandle] {
    if (readOnlyHandle) readOnlyHandle->Close();
  };
  shown.isOpen = [readOnlyHandle] { return readOnlyHandle && readOnlyHandle->IsOpen(); };
  // Taken as it is now, not through a function: readOnly.controls must be made already, and a
  // later change of it would not reach the watch view.
  shown.controls = readOnly.controls;
  WatchView& watch = MakeWatchView(canvas, std::move(shown));
  watch.netController = net;
  watch.menuController = &menus;
  online.menuOnline->watchView = watch;
  // The match is by name, so a cancel or back button renamed in a screen has to be renamed here
  // too.
  engine::MakeKeyFocus(canvas).backNames = {"button_cancel", "button_resume", "button_back",
                                            "button_closepanel"};

  gui.AlignGamePanels();
  // Comes last, because a menu that can be tapped may reach any hook set above.
  menus.ShowMenuToMenuMain();
  return scene;
}

}  // namespace nf
