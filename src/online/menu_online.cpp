// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/menu_online.h"

#include <algorithm>

#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "flow/match_setup.h"
#include "menus/menu_controller.h"
#include "online/net_controller.h"
#include "online/watch_view.h"
#include "platform/services.h"
#include "rules/rules_build.h"
#include "rules/ships_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/container_button_select_field.h"
#include "toolkit/game_gui_table.h"
#include "toolkit/localization_controller.h"
#include "toolkit/menu_builders.h"
#include "toolkit/popup_message.h"
#include "toolkit/screen_parts.h"
#include "toolkit/ui_on_click.h"

namespace nf {
namespace {

// Runs the online lobby screen and its sign-in panel, and builds both. Opening the screen covers
// the list with blockcontent and starts a sign-in; the code that reports its outcome lifts the
// cover, and lobby replies then fill plsgamelist while the spectators' replies fill watchgamelist.
// Rows are matched to replies by node name, "game_" or "watch_" plus the id, so a row that is
// still listed is redrawn in place. Server codes arrive in NetActionMessage, which changes either
// panel. Replies and questions that come back later hold a Handle to the screen and test it first.
void SetShown(const engine::Handle<engine::Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

// Serves handles to components by switching the node the component sits on; for a node handle
// overload resolution picks the plain function above. An empty handle is skipped, so a screen
// built without some part still runs.
template <class T>
void SetShown(const engine::Handle<T>& c, bool shown) {
  if (c) c->node().SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- MenuOnline

MenuOnline::MenuOnline()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

// Called once when the screens are built and again by every ActionShowPanel. The started_ flag
// lets just the first call through; a second pass would add the listeners again and one click
// would act twice. Parts that are not set by then get no listener.
void MenuOnline::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  subscriptions_ += NetController::NetActionLobby.Add(
      [this](const NetGameLobby& lobby) { UpdateOnlineGameList(lobby); });
  subscriptions_ += NetController::NetActionMessage.Add(
      [this](const std::string& code) { NetActionMessage(code); });
  if (blockcontent) blockcontent->rectTransform().SetAnchoredPosition({0, 0});
  if (ButtonSelectFieldOnlineList)
    ButtonSelectFieldOnlineList->onSelectField.AddListener([this](int i) { ClickButfield(i); });
  if (button_makegame)
    AddButton(*button_makegame, [this] {
      if (menuController) menuController->ShowGameSetup();
    });
  if (button_closepanel)
    AddButton(*button_closepanel, [this] {
      if (menuController) menuController->ShowMenuToMenuMain();
    });
  if (button_showonlinescore)
    AddButton(*button_showonlinescore, [this] {
      if (menuController) menuController->ShowBestScoreOnline();
    });
  if (button_infocabinet)
    AddButton(*button_infocabinet, [this] {
      if (menuController) menuController->ShowGuidePage(6);
    });
  if (button_stateships)
    AddButton(*button_stateships, [this] {
      if (menuController) menuController->ShowFleetSetup();
    });
}

void MenuOnline::ActionShowPanel() {
  PanelStart();
  if (!netController) return;
  // Without a server address, a secret or a game name there is nothing to open: say why.
  if (!netController->Available()) {
    Popup(Localization::localization({"Онлайн-игра не настроена", "Online play is not set up"}));
    return;
  }
  // The cover goes up before ClearGameList, which shows the empty label whenever the cover is
  // down.
  ShowBlock(true);
  if (menuOnlineLogin) {
    SetShown(menuOnlineLogin->panelaccount, false);
    SetShown(menuOnlineLogin->panellogout, false);
  }
  // Both buttons are hidden before the sign-in is posted, so the code that answers it has the last
  // word: reg_0, reg_1 and reg_2 bring them back, and until then no game can be made from here.
  SetShown(button_accountin, false);
  SetShown(button_makegame, false);
  ClearGameList();
  UpdateLocalPlayer();
  netController->ActionTryEnter();
  if (blockcontent) blockcontent->rectTransform().Stretch();
  MonoPanel::ActionShowPanel();
  // The mark on the fleet button is shown when the check of the local fleet fails.
  SetShown(indicator_but_state, !coreController.shipsController->ShipsLocalCheck());
  // A first set-up, made while the sign-in may still be under way; ElementClick repeats it before
  // a seat is taken.
  if (matchSetup) matchSetup->PrepareGame();
}

// Draws the local row twice: at once with the picture in hand, and again when the server's picture
// arrives. Before the first sign-in the identifier is empty and no picture is asked for. A reply
// without a picture leaves the earlier one in place.
void MenuOnline::UpdateLocalPlayer() {
  ShowLocalRow();
  const std::string index = coreController.localplayer->netdatalogin->netindex;
  if (!netController || index.empty()) return;
  engine::Handle<MenuOnline> self(*this);
  netController->GetNetTexture2D(index, [self](std::shared_ptr<engine::Picture> picture) {
    if (!self || !picture) return;
    self->logo_ = std::move(picture);
    self->ShowLocalRow();
  });
}

void MenuOnline::ShowLocalRow() {
  if (!localPlayerGUI || !menuController) return;
  const auto& sizes = CoreConfigController::fieldssizelist;
  const auto index = static_cast<std::size_t>(CoreConfigController::SystemTypeGame());
  // A game type outside the table falls back to the first size. A negative type is covered as
  // well: cast to size_t, -1 becomes the largest value and fails the comparison.
  const int field = index < sizes.size() ? sizes[index] : sizes[0];
  menuController->ShowScoreRow(*localPlayerGUI, coreController.localplayer, field, logo_);
}

// Empties both lists, games and tables to watch. The nodes are destroyed first, since clearing the
// vectors drops just the handles. Call ShowBlock before this when the cover is to change, because
// the empty label follows the cover's state at this moment.
void MenuOnline::ClearGameList() {
  for (auto& row : plsgamelist) engine::Destroy(row);
  plsgamelist.clear();
  for (auto& row : watchgamelist) engine::Destroy(row);
  watchgamelist.clear();
  SetShown(label_empty, !BlockShown());
}

bool MenuOnline::BlockShown() const {
  return blockcontent && blockcontent->activeSelf();
}

void MenuOnline::ShowBlock(bool shown) {
  SetShown(blockcontent, shown);
  // "Connecting..." says nothing yet about the list: its empty label waits for the answer.
  SetShown(label_empty, !shown && plsgamelist.empty() && watchgamelist.empty());
}

// With onlyfriends off everyone passes and the list is not read. Otherwise the identifier is
// turned into a number by NetNumber and looked up, because friends lists hold integers.
bool MenuOnline::Checkonlyfriends(const std::string& index, const std::vector<int>& friendslist,
                                  bool onlyfriends) {
  if (!onlyfriends) return true;
  return std::find(friendslist.begin(), friendslist.end(), NetNumber(index)) != friendslist.end();
}

// Keeps the chosen size while it has a positive entry, otherwise takes the highest size that has
// one, and 0 when there is none. With indexfield {0, 3, 0, 5}, current 0 and sizes 3, count is 3:
// entry 0 is zero, so the search goes 2, 1 and returns 1. The 5 at position 3 is not looked at.
int MenuOnline::SelectField(const std::vector<int>& indexfield, int current, std::size_t sizes) {
  // Entries past the game's own field sizes name no size this game has.
  const int count = static_cast<int>(std::min(indexfield.size(), sizes));
  if (current >= 0 && current < count && indexfield[current] > 0) return current;
  for (int i = count - 1; i >= 0; --i)
    if (indexfield[i] > 0) return i;
  return 0;
}

// Nothing is posted here. The new size is stored in the configuration, and the next lobby poll
// sends it as indexfield; the cover stays over the emptied list until that reply is handled.
void MenuOnline::ClickButfield(int i) {
  ShowBlock(true);
  coreConfigController.configSystem.indexfieldselectonline = i;
  ClearGameList();
}

// The node's name is the key of a row, so renaming a row would make the next reply build a second
// one for the same game. Handles whose node is gone are passed over.
engine::Node* MenuOnline::RowOf(const std::string& id) const {
  for (const auto& row : plsgamelist)
    if (row && row->name() == "game_" + id) return row.get();
  return nullptr;
}

// Merges one lobby reply into the rows on screen: rows of vanished games go, known ones are
// redrawn, new ones are built, and then the whole column is laid out again. Rows that stay keep
// their node and their click listener.
void MenuOnline::UpdateOnlineGameList(const NetGameLobby& lobby) {
  // The spectators' list rides on the lobby's polls, every few seconds (the server gathers it
  // no more often).
  const double now = engine::Time::time();
  // With lobby replies at 10, 12 and 14 seconds the watch list is asked for at 10 and at 14, since
  // 12 is just 2 seconds after the last request. The time is noted before the request goes out, so
  // a slow or missing answer does not bring a new request with the next reply.
  if (netController && watchView && now - watchListAsked_ >= 3.0) {
    watchListAsked_ = now;
    engine::Handle<MenuOnline> self(*this);
    netController->watch().List([self](const std::vector<NetWatchTable>& tables) {
      // An answer that comes after the player has left the screen builds no rows.
      if (self && self->PanelShown()) self->UpdateWatchList(tables);
    });
  }
  auto& config = coreConfigController.configSystem;
  // The server's list may no longer offer the chosen size. The corrected choice is written back,
  // so the next poll asks for the size that is shown.
  config.indexfieldselectonline = SelectField(lobby.indexfield, config.indexfieldselectonline);
  if (ButtonSelectFieldOnlineList) {
    // Only the game's own sizes get buttons; a longer list from the server shows nothing more.
    std::vector<int> offered(CoreConfigController::fieldssizelist.size(), 0);
    // The loop stops at the shorter of the two lists, and sizes the server did not mention keep
    // the 0 they were made with. With three sizes and a reply of {2, 1}, the buttons get {2, 1,
    // 0}.
    for (std::size_t i = 0; i < offered.size() && i < lobby.indexfield.size(); ++i)
      offered[i] = lobby.indexfield[i];
    ButtonSelectFieldOnlineList->ShowSelectionsButtons(offered, config.indexfieldselectonline);
  }
  if (lobby.netgameslist.empty()) {
    // The server answered: no game is open, which the list may now say. The tables to watch
    // come with their own list.
    ShowBlock(false);
    // ClearGameList is not used here because it would take the watch rows too; LayOutRows moves
    // those up into the freed places.
    for (auto& row : plsgamelist) engine::Destroy(row);
    plsgamelist.clear();
    LayOutRows();
    return;
  }
  UpdateLocalPlayer();
  // Rows of games the server no longer lists go, from the last to the first.
  for (int k = static_cast<int>(plsgamelist.size()) - 1; k >= 0; --k) {
    const auto& row = plsgamelist[static_cast<std::size_t>(k)];
    // A row whose node is already gone counts as not listed, so its empty handle is removed as
    // well.
    const bool listed = row && std::any_of(lobby.netgameslist.begin(), lobby.netgameslist.end(),
                                           [&](const NetGame& g) {
                                             return row->name() == "game_" + g.gameTurn->netindex;
                                           });
    if (!listed) {
      // The node is destroyed before the erase because row is a reference into the vector. Going
      // backwards, the erase moves just the entries that were already checked, so the smaller
      // indices still fit.
      engine::Destroy(row);
      plsgamelist.erase(plsgamelist.begin() + k);
    }
  }
  const auto& local = *coreController.localplayer;
  const bool ownFriendsOnly = coreController.gameState->gameSettings->onlyfriends;
  for (const auto& game : lobby.netgameslist) {
    const auto& seats = game.players->playerslist;
    // A game without seats has no creator to check, and seats.front() below needs at least one
    // entry.
    if (seats.empty()) continue;
    // A game of another field size ends this pass; the list stays as it is until the next reply.
    if (game.gameSettings->indexgamename != config.indexfieldselectonline) return;
    const auto& creator = *seats.front();
    // The friends rule is tested from both sides. If the listed game is for friends, its creator
    // must be in the local player's list; if the local settings ask for friends, the local player
    // must be in the creator's list. A game that fails either test gets no row and no redraw.
    if (!Checkonlyfriends(creator.netdatalogin->netindex, local.netparameters->friendslistindex,
                          game.gameSettings->onlyfriends) ||
        !Checkonlyfriends(local.netdatalogin->netindex, creator.netparameters->friendslistindex,
                          ownFriendsOnly))
      continue;
    // A row draws itself from a GameState, so the three parts the lobby sends are put into one;
    // its other parts stay as they are constructed.
    GameState card;
    card.players = game.players;
    card.gameSettings = game.gameSettings;
    card.gameTurn = game.gameTurn;
    const std::string id = game.gameTurn->netindex;
    // A known game is redrawn and gets no second listener, which would post the join twice for one
    // click.
    if (engine::Node* row = RowOf(id)) {
      if (auto* table = row->GetComponentInChildren<GameGUITable>(true)) table->SetPlayers(card);
      continue;
    }
    if (!ContentPlayersList) return;
    GameGUITable& table = MakeGameGUITable(*ContentPlayersList);
    engine::Node& row = table.node();
    row.SetName("game_" + id);
    row.rectTransform().SetSizeDelta({menus::kColumnWidth, rowHeight - 10});
    table.menuController = menuController;
    table.netgameindex = id;
    table.SetPlayers(card);
    // The whole card is the button. Both components are added just where the card does not have
    // them yet.
    if (!row.GetComponent<UIOnClick>()) row.AddComponent<UIOnClick>();
    auto* button = row.GetComponent<engine::Button>();
    if (!button) button = &row.AddComponent<engine::Button>();
    // The id is captured by value, because the lobby reply it came from is gone by the time of the
    // click.
    button->onClick.AddListener([this, id] { ElementClick(id); });
    plsgamelist.emplace_back(&row);
  }
  ShowBlock(false);
  LayOutRows();
}

// Numbers both lists with one counter, so the games come first and the tables to watch follow
// without a gap. With two games and one watched table the rows stand at 0, -rowHeight and -2 *
// rowHeight, and the content becomes 3 * rowHeight + 100 high. A row whose node is gone takes no
// place. The empty label needs both lists empty and the cover down.
void MenuOnline::LayOutRows() {
  std::size_t k = 0;
  for (const auto* rows : {&plsgamelist, &watchgamelist})
    for (const auto& row : *rows) {
      if (!row) continue;
      auto& rt = row->rectTransform();
      rt.SetAnchors({0.5f, 1}, {0.5f, 1});
      rt.SetPivot({0.5f, 1});
      rt.SetAnchoredPosition({0, -rowHeight * static_cast<float>(k++)});
      if (auto* table = row->GetComponent<GameGUITable>()) table->SetBGImageAlpha(1.0f);
    }
  SetShown(label_empty, k == 0 && !BlockShown());
  if (ContentPlayersList)
    menus::FitContent(*ContentPlayersList, rowHeight * static_cast<float>(k) + 100);
}

// Merges the spectators' reply in the same way as UpdateOnlineGameList, but touches just the rows
// named "watch_". An empty reply removes all of them, and the games above stay.
void MenuOnline::UpdateWatchList(const std::vector<NetWatchTable>& tables) {
  auto listed = [&](const engine::Handle<engine::Node>& row) {
    return row && std::any_of(tables.begin(), tables.end(), [&](const NetWatchTable& t) {
             return row->name() == "watch_" + t.game_id;
           });
  };
  // Backwards, so that an erase does not shift rows still to be checked.
  for (int k = static_cast<int>(watchgamelist.size()) - 1; k >= 0; --k) {
    const auto& row = watchgamelist[static_cast<std::size_t>(k)];
    if (listed(row)) continue;
    engine::Destroy(row);
    watchgamelist.erase(watchgamelist.begin() + k);
  }
  for (const auto& entry : tables) {
    // An id is a table's number; anything else names no row.
    if (entry.game_id.empty() || entry.game_id.size() > 18 ||
        entry.game_id.find_first_not_of("0123456789") != std::string::npos)
      continue;
    GameState card;
    // A table sent without settings is drawn with those a new GameState is made with.
    if (entry.gameSettings) card.gameSettings = entry.gameSettings;
    for (const auto& name : entry.names) {
      auto seat = New<Player>();
      seat->dataplayer->playername = name;
      seat->netdatalogin->netindex = entry.game_id;  // a taken seat, for the card
      card.players->playerslist.push_back(seat);
    }
    const std::string id = entry.game_id;
    const std::string name = "watch_" + id;
    engine::Node* found = nullptr;
    for (const auto& row : watchgamelist)
      if (row && row->name() == name) found = row.get();
    if (found) {
      if (auto* table = found->GetComponentInChildren<GameGUITable>(true)) table->SetPlayers(card);
      continue;
    }
    if (!ContentPlayersList) return;
    GameGUITable& table = MakeGameGUITable(*ContentPlayersList);
    engine::Node& row = table.node();
    row.SetName(name);
    row.rectTransform().SetSizeDelta({menus::kColumnWidth, rowHeight - 10});
    table.menuController = menuController;
    table.netgameindex = id;
    table.SetPlayers(card);
    // The names make room for the button on their right.
    if (table.nameplayers) {
      auto& nrt = table.nameplayers->node().rectTransform();
      // The label loses 250 of its width and moves left by half of that, 125, which keeps the left
      // edge in place for a centred pivot. The button, 230 wide and 12 from the edge, takes 242 of
      // the 250 gained. Change these numbers together.
      nrt.SetSizeDelta({nrt.sizeDelta().x - 250, nrt.sizeDelta().y});
      nrt.SetAnchoredPosition({nrt.anchoredPosition().x - 125, nrt.anchoredPosition().y});
    }
    // In the card's top right corner, clear of its settings icons along the bottom.
    auto& watch = menus::MakeButton(row, "button_watch", {"Смотреть", "Watch"}, -8, 230, 96, 2);
    auto& wrt = watch.node().rectTransform();
    // Anchors and pivot both go to the top right corner, so the position that follows is the inset
    // from it: 12 to the left and 8 down.
    wrt.SetAnchors({1, 1}, {1, 1});
    wrt.SetPivot({1, 1});
    wrt.SetAnchoredPosition({-12, -8});
    watch.onClick.AddListener([this, id] { WatchClick(id); });
    watchgamelist.emplace_back(&row);
  }
  LayOutRows();
}

void MenuOnline::WatchClick(const std::string& index) {
  if (!watchView || !netController) return;
  ClearGameList();
  watchView->Watch(index);
}

// Takes a seat and puts up a waiting question over the list. The question has no choices, so its
// one callback is the way out: it leaves the game through ButtonCloseGame and clears the rows once
// more.
void MenuOnline::ElementClick(const std::string& index) {
  if (!netController) return;
  // The match is set up again now that the sign-in is done: the seat taken carries the identity
  // and fresh match figures of this sign-in, with the player's own fleet.
  if (matchSetup) matchSetup->PrepareGame();
  netController->ButtonGameJoin(index);
  ClearGameList();
  auto* ask = AskPanel::Instance();
  if (!ask) return;
  engine::Handle<MenuOnline> self(*this);
  ask->SetAskPanel(
      {},
      [self] {
        if (!self) return;
        if (self->netController) self->netController->ButtonCloseGame();
        self->ClearGameList();
      },
      LocalizationText::index21(), LocalizationText::index1(), {}, AskPanel::AskPhase::None, false);
  ask->ShowWithPlayers();
}

// Runs for a sign-in that is not an account. The friends-only choice is switched off, and the
// picture is dropped before the row is redrawn, so the guest does not appear with the picture of
// the account used before.
void MenuOnline::DropConfigUnActivatePlayer() {
  if (menuController) menuController->SetOnlyFriends(false);
  logo_.reset();
  ShowLocalRow();
}

void MenuOnline::Popup(const std::string& text) {
  if (auto* popup = PopupMessage::Instance()) popup->SetTextFast(text);
}

// Online play counts as in use while this screen is shown or the current match is a Net game.
// NetActionMessage asks this before it lets codes 1000, 1001, 1002 and 1004 close anything.
bool MenuOnline::OnlineInUse() const {
  const auto& settings = coreController.gameState->gameSettings;
  return PanelShown() || (settings && settings->indexgametype == GameType::Net);
}

void MenuOnline::ToMainMenu() {
  if (menuController) menuController->ShowMenuToMenuMain();
}

// Turns a code from the online client into changes on the two panels. The order of the tests
// matters: the branch with OnlineInUse stands before those for 1000, 1001, 1002 and 1004, so these
// are reached just while online play is in use. A code that is not listed changes nothing.
void MenuOnline::NetActionMessage(const std::string& code) {
  MenuOnlineLogin* login = menuOnlineLogin.get();
  auto& config = coreConfigController.configSystem;
  // Puts the stored login and password back into the fields; the two setters also save the
  // configuration again.
  auto refill = [&] {
    if (!login) return;
    login->ActionInputLogin(config.login);
    login->ActionInputPassword(config.password);
  };
  if (code == "reg_NO") {
    // Here the cover is lifted before the rows are cleared, so that ClearGameList shows the empty
    // label in place of "Connecting...".
    ShowBlock(false);
    SetShown(button_makegame, false);
    ClearGameList();
  } else if (code == "reg_0" || code == "reg_1" || code == "reg_2") {
    // The sign-in that follows leaving a match lands on the main menu: the lobby is not polled
    // while nobody looks at it.
    if (!PanelShown() && netController) netController->StopListPolling();
    // The screen is brought up to date before OfferReturn at the end of this branch, whose answer
    // may open a question over it.
    ShowBlock(false);
    UpdateLocalPlayer();
    SetShown(button_makegame, true);
    const bool account = code == "reg_2";
    if (login) login->SetShowButtonInLogin(account);
    if (!account) DropConfigUnActivatePlayer();
    OfferReturn();
  } else if (code == "2") {
    ClearGameList();
  } else if (code == "3") {
    if (login) login->ActionHidePanel();
  } else if (code == "1") {
    if (login) login->SetInfoLogin(LocalizationText::index46());
  } else if (code == "103") {
    if (login) login->SetInfoLogin(LocalizationText::index45());
    refill();
  } else if (code == "104") {
    Popup(LocalizationText::index41());
    if (login) login->SetInfoLogin(LocalizationText::index41());
    refill();
  } else if (code == AccountClient::kNameRefused) {
    // Under the form, where the registration's outcome shows: it stays while the player reads.
    if (login) login->SetInfoLogin(LocalizationText::online_name_needed());
  } else if (code == "400") {
    if (login) login->SetInfoLogin(LocalizationText::index48());
  } else if (code == "401") {
    if (login) login->SetInfoLogin(LocalizationText::index47());
  } else if (code == "5") {
    ActionHidePanel();
  } else if (code == "701") {
    // The lobby client raises this code for a join the server turned down and switches the list
    // poll back on. The waiting question opened by ElementClick is therefore closed and the list
    // uncovered.
    ShowBlock(false);
    Popup(LocalizationText::index86());
    if (auto* ask = AskPanel::Instance()) ask->Hide();
  } else if ((code == "1000" || code == "1001" || code == "1002" || code == "1004") &&
             !OnlineInUse()) {
    // A late report of the online client never leaves a match on this device.
    return;
  } else if (code == "1000") {
    ToMainMenu();
    Popup(LocalizationText::index42(platform::Services::Device().VersionText()));
  } else if (code == "1001" || code == "1002") {
    // The record of the running match is given up for these two codes; 1004 below takes the same
    // way out but leaves the record alone.
    if (netController) netController->ForgetRunningMatch();
    ActionHidePanel();
    ToMainMenu();
    Popup(LocalizationText::index43());
  } else if (code == "1004") {
    ActionHidePanel();
    ToMainMenu();
    Popup(LocalizationText::index43_1());
  } else if (code == "1100") {
    if (showDisconnect) showDisconnect();
  }
}

// Asks whether a match can be returned to, unless that question is already open. The answer may
// come later, so AskReturn tests the situation again when it arrives.
void MenuOnline::OfferReturn() {
  if (!netController || askingReturn_) return;
  engine::Handle<MenuOnline> self(*this);
  netController->rejoin().Check([self](const RejoinAnswer& answer) {
    if (self) self->AskReturn(answer);
  });
}

void MenuOnline::AskReturn(const RejoinAnswer& answer) {
  auto* ask = AskPanel::Instance();
  // Only over the menus, with no other question open and no other game joined meanwhile; the
  // record stays for the next sign-in otherwise.
  if (!ask || ask->Shown() || askingReturn_ || !netController || netController->game_id() != "-1" ||
      (menuController && !menuController->PanelShown()))
    return;
  // Stays set until the player chooses, so another sign-in code in the meantime does not start a
  // second check.
  askingReturn_ = true;
  engine::Handle<MenuOnline> self(*this);
  ask->SetAskPanel(
      [self, answer](int choice) {
        if (!self) return;
        self->askingReturn_ = false;
        if (!self->netController) return;
        // The choice is the position in the list of labels below: 0 returns to the match and the
        // other leaves it. The order of the labels must stay in step with this test.
        if (choice == 0) {
          // The per-match state starts afresh at the seat the server gave, then the table in
          // hand is merged: it opens the battle screen at the match's current state.
          if (self->matchSetup) self->matchSetup->RejoinOnlineMatch(answer.seat);
          self->netController->rejoin().Return(answer);
          NetController::NetActionOnTable.Raise(*answer.table);
        } else {
          self->ClearGameList();
          self->netController->rejoin().Leave();
        }
      },
      {}, LocalizationText::rejoin_question(), "",
      {LocalizationText::rejoin_return(), LocalizationText::rejoin_leave()},
      AskPanel::AskPhase::None, false);
}

void MenuOnline::ShowStatistics(const Ref<Player>& player) {
  if (menuController)
    menuController->ShowPlayerStatistics(player,
                                         coreController.gameState->gameSettings->FieldSize(), true);
}

// Opens the player menu for another human who is still in a started, unfinished Net match; for
// anyone else it goes straight to the statistics. Labels and actions are filled in pairs, so the
// position chosen is the position of the action.
void MenuOnline::ActionSendMessage(const Ref<Player>& player) {
  if (!player) return;
  const auto& state = *coreController.gameState;
  const auto& local = *coreController.localplayer;
  const bool menu = state.gameSettings->indexgametype == GameType::Net &&
                    state.gameTurn->gameturnindex >= 1 &&
                    state.gameTurn->gameFinishStatus.finishgame == 0 &&
                    player->datagamescore->resultat != ScoreResultat::outgame &&
                    player->netdatalogin->status == PlayerNetStatus::ingame &&
                    player->dataplayer->playertype != PlayerType::CPU &&
                    player->netdatalogin->netindex != local.netdatalogin->netindex;
  auto* ask = AskPanel::Instance();
  if (!menu || !ask || !netController) {
    ShowStatistics(player);
    return;
  }
  engine::Handle<MenuOnline> self(*this);
  // Copied as text, so the actions keep their addressee even if the table is replaced while the
  // menu is open.
  const std::string to = player->netdatalogin->netindex;
  // Friends and likers lists hold integers, so the own identifier is compared as a number.
  const int me = NetNumber(local.netdatalogin->netindex);
  auto& sent = netController->senderCounter();
  std::vector<std::string> labels;
  std::vector<std::function<void()>> actions;
  labels.push_back(LocalizationText::index57());
  actions.push_back([self, player] {
    if (self) self->ShowStatistics(player);
  });
  labels.push_back(LocalizationText::index54());
  actions.push_back([self, to] {
    // The phrases take over the same AskPanel. The number chosen is again an index into lines,
    // which the callback holds as a copy and checks before use.
    auto* phrases = AskPanel::Instance();
    if (!self || !phrases) return;
    const auto lines = LocalizationText::index100();
    phrases->SetAskPanel(
        [self, to, lines](int i) {
          if (self && self->netController && i >= 0 && i < static_cast<int>(lines.size()))
            self->netController->ActionSendChat(lines[static_cast<std::size_t>(i)], to);
        },
        {}, LocalizationText::index54(), "", lines);
  });
  // Tells whether the local player stands in a list of the other player, who is then not offered
  // the same action again.
  const auto has = [me](const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), me) != list.end();
  };
  // Friend, like and complaint need an account on both sides. The value 2 is the one on which
  // leaving a match chooses the account sign-in over the free one.
  if (player->netparameters->activation == 2 && local.netparameters->activation == 2) {
    if (!has(player->netparameters->friendslistindex) && sent.sendfriend == 0) {
      labels.push_back(LocalizationText::index56());
      actions.push_back([self, to] {
        if (!self || !self->netController) return;
        // Marked before the request is sent, so a menu opened again no longer offers it. The lobby
        // client resets these marks when a game is made or joined.
        self->netController->senderCounter().sendfriend = 1;
        self->netController->ActionSendAddFriend(to);
        self->netController->ActionSendChat(LocalizationText::index58(), to);
        self->Popup(LocalizationText::index58());
      });
    }
    if (!has(player->netparameters->likerslistindex) && sent.sendlike == 0) {
      labels.push_back(LocalizationText::index76());
      actions.push_back([self, to] {
        if (!self || !self->netController) return;
        self->netController->senderCounter().sendlike = 1;
        self->netController->ActionSendLike(to);
        self->netController->ActionSendChat(LocalizationText::index76(), to);
        self->Popup(LocalizationText::index76());
      });
    }
    // The complaint is marked and sent just from the confirming question, so a player who backs
    // out there can still make it later.
    if (sent.sendclaim == 0) {
      labels.push_back(LocalizationText::index55());
      actions.push_back([self, to] {
        auto* confirm = AskPanel::Instance();
        if (!self || !confirm) return;
        confirm->SetAskPanel(
            [self, to](int) {
              if (!self || !self->netController) return;
              self->netController->senderCounter().sendclaim = 1;
              self->netController->ActionSendClaim(to);
              self->Popup(LocalizationText::index55());
            },
            {}, LocalizationText::index68(), LocalizationText::index1(),
            {LocalizationText::index2()});
      });
    }
  }
  // Positions shift with what was left out. Between two accounts where the friend entry is
  // missing, the labels are statistics, phrases, like and complaint, so choice 2 runs the like. A
  // number outside the list does nothing.
  ask->SetAskPanel(
      [actions](int i) {
        if (i >= 0 && i < static_cast<int>(actions.size())) actions[static_cast<std::size_t>(i)]();
      },
      {}, player->dataplayer->playername, "", labels);
}

// ---------------------------------------------------------------- MenuOnlineLogin

MenuOnlineLogin::MenuOnlineLogin() : coreConfigController(CoreConfigController::CoreBuild()) {}

// Links the buttons and fields once. The button_accountin wired here stands on the online screen,
// so MakeOnlineScreens has to assign it before this call, or it would open nothing. The panel
// starts in its guest state.
void MenuOnlineLogin::PanelStart() {
  if (started_) return;
  started_ = true;
  // Makes a click handler for one guide page. The page is copied into the inner function, which
  // runs long after this one has returned.
  auto guide = [this](int page) {
    return [this, page] {
      if (menuController) menuController->ShowGuidePage(page);
    };
  };
  if (button_accountin) AddButton(*button_accountin, [this] { ActionShowPanel(); });
  if (button_login) AddButton(*button_login, [this] { ButtonTryEnter(); });
  if (button_logout)
    AddButton(*button_logout, [this] {
      if (netController) netController->ButtonLogout();
    });
  if (button_info_drop) AddButton(*button_info_drop, guide(5));
  if (button_info_reg) AddButton(*button_info_reg, guide(4));
  if (button_droppass) AddButton(*button_droppass, [this] { ButtonDropPassword(); });
  if (button_reg) AddButton(*button_reg, [this] { ButtonTryRegistration(); });
  if (button_cabinet)
    AddButton(*button_cabinet, [this] {
      if (netController) netController->ButtonOpenCabinetOnline();
    });
  if (button_closepanel) AddButton(*button_closepanel, [this] { ActionHidePanel(); });
  if (input_Login)
    AddInputField(*input_Login, [this](const std::string& text) { ActionInputLogin(text); });
  if (input_Password)
    AddInputField(*input_Password, [this](const std::string& text) { ActionInputPassword(text); });
  MonoPanel::PanelStart();
  SetShowButtonInLogin(false);
}

// The fields are filled from the stored configuration at each opening, and the message of the last
// attempt is wiped.
void MenuOnlineLogin::ActionShowPanel() {
  PanelStart();
  const auto& config = coreConfigController.configSystem;
  ActionInputLogin(config.login);
  ActionInputPassword(config.password);
  if (Logininfo) Logininfo->SetText("");
  MonoPanel::ActionShowPanel();
}

// Runs for typed text as well as for text set by the program. Setting the field without
// notification keeps its listener from calling this method again. The configuration is saved with
// each change, so it matches the field at the moment a button is pressed.
void MenuOnlineLogin::ActionInputLogin(const std::string& text) {
  if (input_Login) input_Login->SetTextWithoutNotify(text);
  coreConfigController.configSystem.login = text;
  coreConfigController.ConfigSave();
}

void MenuOnlineLogin::ActionInputPassword(const std::string& text) {
  if (input_Password) input_Password->SetTextWithoutNotify(text);
  // Saved into the protected credential storage, never into the stored configuration.
  coreConfigController.configSystem.password = text;
  coreConfigController.ConfigSave();
}

// The login must have the form of a mail address and the password must not be empty. A missing
// field reads as empty text, so without a password field the test fails. A refusal shows the popup
// here, and callers simply stop.
bool MenuOnlineLogin::InputsUsable() {
  const std::string login = input_Login ? input_Login->text() : "";
  const std::string password = input_Password ? input_Password->text() : "";
  if (NetController::CheckEmail(login) && !password.empty()) return true;
  if (auto* popup = PopupMessage::Instance()) popup->SetOnceFastText(LocalizationText::index47());
  return false;
}

// The length of the password is not tested here, so a short one still goes to the server. Login
// and password are not passed along, since the fields have already stored them in the
// configuration. The cover raised here is lifted by the code that reports the outcome.
void MenuOnlineLogin::ButtonTryEnter() {
  if (!InputsUsable() || !netController) return;
  if (menuOnline) menuOnline->ShowBlock(true);
  netController->ActionTryEnter();
}

// A new password (registration, reset) has at least 8 characters; the server refuses shorter.
bool MenuOnlineLogin::NewPasswordUsable() {
  if (!InputsUsable()) return false;
  const std::string password = input_Password ? input_Password->text() : "";
  std::size_t characters = 0;
  // Counts characters of UTF-8 text instead of bytes, by skipping continuation bytes, those of the
  // form 10xxxxxx. The word "пароль" has 12 bytes but counts as 6, so it is refused as too short.
  for (const char c : password) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters >= kMinPassword) return true;
  if (auto* popup = PopupMessage::Instance()) popup->SetOnceFastText(LocalizationText::index47_1());
  return false;
}

void MenuOnlineLogin::ButtonTryRegistration() {
  if (NewPasswordUsable() && netController) netController->ActionTryRegistration();
}

void MenuOnlineLogin::ButtonDropPassword() {
  if (NewPasswordUsable() && netController) netController->ActionDropPassword();
}

void MenuOnlineLogin::SetInfoLogin(const std::string& text) {
  if (!Logininfo) return;
  // Switched off and on so its appearance starts again.
  Logininfo->node().SetActive(false);
  Logininfo->node().SetActive(true);
  Logininfo->SetText(text);
}

// Shows the panel for a signed-in account or for a guest. The group with the sign-in fields'
// buttons is shown in both cases; act decides the caption of the button on the online screen and
// whether the cabinet and logout group appears.
void MenuOnlineLogin::SetShowButtonInLogin(bool act) {
  SetShown(panelaccount, true);
  // The online screen's account button stays: a guest signs in with it, a signed-in account
  // reaches the cabinet and logout through it.
  SetShown(button_accountin, true);
  if (button_accountin)
    if (auto* label = button_accountin->node().GetComponentInChildren<menus::FixedText>(true)) {
      label->pair = act ? TextPair{"Учётная запись", "Account"} : TextPair{"Вход", "Sign in"};
      // The LocalizationController keeps its own pair of texts, so it is given the new caption as
      // well, before the label is refreshed.
      if (auto* local = label->node().GetComponent<LocalizationController>())
        local->local = {label->pair[0], label->pair[1]};
      label->Refresh();
    }
  SetShown(panellogout, act);
}

// ---------------------------------------------------------------- the scene objects

namespace {

// Builds one text field with its background, text and hint. The masked flag chooses between a
// password field and a mail field, and y is the distance from the top of the column, negative
// going down.
engine::InputField& MakeInput(engine::Node& parent, const std::string& name, const TextPair& hint,
                              float y, bool masked) {
  engine::Node& field = parent.AddChild(name);
  menus::PlaceTop(field, y);
  field.rectTransform().SetSizeDelta({menus::kColumnWidth, 130});
  auto& image = field.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/input_soft"));
  image.SetType(engine::Image::Type::Sliced);
  auto& input = field.AddComponent<engine::InputField>();
  input.SetTargetGraphic(&image);
  input.SetContentType(masked ? engine::InputField::ContentType::Password
                              : engine::InputField::ContentType::EmailAddress);
  input.SetCharacterLimit(128);
  field.AddComponent<UIOnClick>();
  engine::Node& text = field.AddChild("Text");
  // Text and placeholder get the same inset rectangle, so the hint stands where the typed text
  // will.
  text.rectTransform().Stretch({24, 6}, {-24, -6});
  auto& label = menus::MakeLabel(text, "", "", 46, engine::TextAnchor::MiddleLeft);
  label.SetWrap(false);
  input.SetTextComponent(&label);
  engine::Node& placeholder = field.AddChild("Placeholder");
  placeholder.rectTransform().Stretch({24, 6}, {-24, -6});
  auto& shown = menus::MakeFixedLabel(placeholder, "", hint, 42, engine::TextAnchor::MiddleLeft);
  shown.SetColor({0.4f, 0.45f, 0.5f, 0.7f});
  input.SetPlaceholder(&shown);
  return input;
}

// Makes an empty container whose children are placed from its own top. The button at -170 in the
// group at -650 therefore stands at -820 in the column.
engine::Node& MakeGroup(engine::Node& parent, const std::string& name, float y, float height) {
  engine::Node& group = parent.AddChild(name);
  menus::PlaceTop(group, y);
  group.rectTransform().SetSizeDelta({menus::kColumnWidth, height});
  return group;
}

}  // namespace

// Builds both screens, links them to each other and to the menu, and starts them. The steps depend
// on order: parts first, then the links between the panels, then PanelStart, which wires what it
// finds set.
OnlineScreens MakeOnlineScreens(engine::Node& parent, MenuController& menus, NetController& net,
                                MatchSetup* matchSetup) {
  // Two buttons share a row with a gap of 20, their centres at half / 2 + 10 on either side of the
  // middle. For a column 1000 wide, half is 490 and the centres lie at -255 and 255, so the left
  // button runs from -500 to -10.
  const float half = (menus::kColumnWidth - 20) / 2;

  // The online screen.
  engine::Node& screen = menus::MakeScreen(parent, "MenuOnline");
  auto& online = screen.AddComponent<MenuOnline>();
  online.Panel = &screen;
  online.menuController = &menus;
  online.matchSetup = matchSetup;
  online.netController = net;
  engine::Node& column = menus::MakeColumn(screen, "column", 60, 1800);
  menus::MakeHeading(column, "title", {"Онлайн", "Online"}, 0);
  online.localPlayerGUI = &MakeGroup(column, "localPlayerGUI", -120, 160);
  online.button_accountin =
      &menus::MakeButton(column, "button_accountin", {"Вход", "Sign in"}, -300, half, 130, 5);
  online.button_accountin->node().rectTransform().SetAnchoredPosition({-half / 2 - 10, -300});
  online.button_infocabinet =
      &menus::MakeButton(column, "button_infocabinet", {"Друзья и кабинет", "Friends and cabinet"},
                         -300, half, 130, 4);
  online.button_infocabinet->node().rectTransform().SetAnchoredPosition({half / 2 + 10, -300});

  ContainerButtonSelectField& sizes = MakeContainerButtonSelectField(column);
  menus::PlaceTop(sizes.node(), -445);
  online.ButtonSelectFieldOnlineList = &sizes;

  // The list runs from -565 down 825 to -1390, which leaves 20 above the button at -1410. A change
  // of height has to be carried on to the parts below.
  engine::Node& listArea = MakeGroup(column, "list", -565, 825);
  engine::Node& content = menus::MakeScrollList(listArea, "ContentList", 0, 0);
  online.ContentPlayersList = &content;
  // The label lives in the scrolled content but in neither row list, so clearing the rows does not
  // destroy it.
  engine::Node& empty = content.AddChild("label_empty");
  menus::PlaceTop(empty, -20);
  empty.rectTransform().SetSizeDelta({menus::kColumnWidth, 120});
  menus::MakeFixedLabel(empty, "", {"Открытых игр нет", "No open games"}, 46);
  online.label_empty = &empty;
  engine::Node& block = listArea.AddChild("blockcontent");
  block.rectTransform().Stretch();
  auto& dim = block.AddComponent<engine::Image>();
  dim.SetColor({1, 1, 1, 0.75f});
  // The cover catches the clicks, so rows beneath it cannot be pressed while an answer is awaited.
  // It is added after the list and so lies over it.
  dim.SetRaycastTarget(true);
  menus::MakeFixedLabel(block, "wait", {"Связь с сервером...", "Connecting..."}, 50);
  block.SetActive(false);
  online.blockcontent = &block;

  online.button_makegame =
      &menus::MakeButton(column, "button_makegame", {"Создать игру", "Make a game"}, -1410,
                         menus::kColumnWidth, 150, 1);
  online.button_stateships =
      &menus::MakeButton(column, "button_stateships", {"Флот", "Fleet"}, -1575, half, 130, 0);
  online.button_stateships->node().rectTransform().SetAnchoredPosition({-half / 2 - 10, -1575});
  online.indicator_but_state =
      &menus::MakeAttentionMark(online.button_stateships->node(), "indicator_but_state", 56);
  online.indicator_but_state->SetActive(false);
  online.button_showonlinescore = &menus::MakeButton(
      column, "button_showonlinescore", {"Лучшие игроки", "Best players"}, -1575, half, 130, 2);
  online.button_showonlinescore->node().rectTransform().SetAnchoredPosition({half / 2 + 10, -1575});
  online.button_closepanel = &menus::MakeButton(column, "button_closepanel", {"Назад", "Back"},
                                                -1720, menus::kColumnWidth, 130, 5);

  // The login panel, over the online screen.
  engine::Node& loginScreen = menus::MakeScreen(parent, "MenuOnlineLogin");
  auto& login = loginScreen.AddComponent<MenuOnlineLogin>();
  login.Panel = &loginScreen;
  login.menuController = &menus;
  login.netController = net;
  login.menuOnline = online;
  engine::Node& col = menus::MakeColumn(loginScreen, "column", 60, 1800);
  menus::MakeHeading(col, "title", {"Учётная запись", "Account"}, 0);
  login.input_Login = &MakeInput(col, "input_Login", {"Почта", "E-mail"}, -160, false);
  login.input_Password = &MakeInput(col, "input_Password", {"Пароль", "Password"}, -320, true);
  // The message area ends at -630, 20 above the account group; that group ends at -1150, 20 above
  // the logout group. A longer message has to fit these 160 or everything below must move.
  engine::Node& info = MakeGroup(col, "Logininfo", -470, 160);
  login.Logininfo = &menus::MakeLabel(info, "", "", 42);
  login.Logininfo->SetWrap(true);

  engine::Node& account = MakeGroup(col, "panelaccount", -650, 500);
  login.panelaccount = &account;
  login.button_login = &menus::MakeButton(account, "button_login", {"Войти", "Sign in"}, 0,
                                          menus::kColumnWidth, 150, 1);
  login.button_reg =
      &menus::MakeButton(account, "button_reg", {"Регистрация", "Register"}, -170, half, 130, 0);
  login.button_reg->node().rectTransform().SetAnchoredPosition({-half / 2 - 10, -170});
  login.button_info_reg =
      &menus::MakeButton(account, "button_info_reg", {"Как?", "How?"}, -170, half, 130, 4);
  login.button_info_reg->node().rectTransform().SetAnchoredPosition({half / 2 + 10, -170});
  login.button_droppass = &menus::MakeButton(
      account, "button_droppass", {"Сбросить пароль", "Reset password"}, -320, half, 130, 2);
  login.button_droppass->node().rectTransform().SetAnchoredPosition({-half / 2 - 10, -320});
  login.button_info_drop =
      &menus::MakeButton(account, "button_info_drop", {"Как?", "How?"}, -320, half, 130, 4);
  login.button_info_drop->node().rectTransform().SetAnchoredPosition({half / 2 + 10, -320});

  engine::Node& logout = MakeGroup(col, "panellogout", -1170, 300);
  login.panellogout = &logout;
  login.button_cabinet =
      &menus::MakeButton(logout, "button_cabinet", {"Личный кабинет", "Personal cabinet"}, 0,
                         menus::kColumnWidth, 130, 0);
  login.button_logout = &menus::MakeButton(logout, "button_logout", {"Выйти", "Log out"}, -150,
                                           menus::kColumnWidth, 130, 3);
  login.button_closepanel = &menus::MakeButton(col, "button_closepanel", {"Назад", "Back"}, -1720,
                                               menus::kColumnWidth, 130, 5);
  // The online screen's sign-in button opens the login panel.
  login.button_accountin = online.button_accountin;

  // Right above the main menu, so the setup, fleet and score screens they open draw over them.
  menus.PlaceAboveMainMenu(loginScreen);
  // Placed after the login panel and, like it, right above the main menu, so it ends up beneath
  // the login panel, which opens over it.
  menus.PlaceAboveMainMenu(screen);

  online.menuOnlineLogin = login;
  menus.menuOnline = online;
  menus.menuOnlineLogin = login;
  engine::Handle<NetController> client(net);
  menus.SetOnlineScoreSource(
      [client](int fieldsize, std::function<void(std::optional<BestPlayers>)> reply) {
        // The menu may ask for scores after the client is gone; the handle is then empty, and the
        // request ends without calling reply.
        if (client) client->GetOnlineScore(std::move(reply), fieldsize);
      });
  // Comes last, since a button or field assigned after this call would get no listener, and a
  // repeated call returns at once.
  online.PanelStart();
  login.PanelStart();
  return {&online, &login};
}

}  // namespace nf
