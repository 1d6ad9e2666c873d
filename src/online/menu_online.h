// SPDX-License-Identifier: GPL-3.0-or-later
// The online screens. MenuOnline shows the local player's row, the lobby's open games and the
// buttons to make a game, arrange the fleet, see the online best players and read the online
// guide; it also handles every code the client posts to NetActionMessage, during a match too.
// MenuOnlineLogin holds the mail and password inputs with the sign-in, registration, password
// reset, logout and cabinet buttons.
//
// Node names (under "Menus"):
//   MenuOnline/ localPlayerGUI, ContainerButtonSelectField (ButSelectField_<i>),
//     ContentPlayersList (rows "game_<id>", then "watch_<id>" with "button_watch" for the
//     running tables open to spectators, "label_empty"), blockcontent, button_makegame,
//     button_stateships/indicator_but_state, button_showonlinescore, button_infocabinet,
//     button_accountin, button_closepanel
//   MenuOnlineLogin/ input_Login, input_Password, Logininfo, panelaccount (button_login,
//     button_reg, button_droppass, button_info_reg, button_info_drop), panellogout
//     (button_logout, button_cabinet), button_closepanel
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/core_config_controller.h"
#include "core/player.h"
#include "engine/button.h"
#include "engine/event.h"
#include "engine/input_field.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "online/net_records.h"
#include "online/running_match.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;
class ContainerButtonSelectField;
class CoreController;
class MatchSetup;
class MenuController;
class MenuOnlineLogin;
class NetController;
class WatchView;

class MenuOnline : public MonoPanel {
 public:
  MenuOnline();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  MatchSetup* matchSetup = nullptr;
  engine::Handle<NetController> netController;
  engine::Handle<MenuOnlineLogin> menuOnlineLogin;
  engine::Handle<WatchView> watchView;
  // The match screen's disconnection mark.
  std::function<void()> showDisconnect;

  // The place of the local player's score row (made by the menus on the first refresh).
  engine::Handle<engine::Node> localPlayerGUI;
  engine::Handle<engine::Node> ContentPlayersList, blockcontent, label_empty, indicator_but_state;
  // The "Connecting..." overlay over the list; the empty-list label never shows under it.
  void ShowBlock(bool shown);
  bool BlockShown() const;
  std::vector<engine::Handle<engine::Node>> plsgamelist;
  // The rows of running tables this player may watch, below the open games.
  std::vector<engine::Handle<engine::Node>> watchgamelist;
  // The field sizes the lobby offers; the chosen one is the button that cannot be pressed.
  engine::Handle<ContainerButtonSelectField> ButtonSelectFieldOnlineList;
  engine::Handle<engine::Button> button_makegame, button_closepanel, button_showonlinescore,
      button_infocabinet, button_stateships, button_accountin;
  float rowHeight = 190;  // the pitch of the lobby rows

  void PanelStart() override;
  void ActionShowPanel() override;
  // The local player's score row for the chosen field size, then his avatar from the server.
  void UpdateLocalPlayer();
  std::shared_ptr<engine::Picture> GetLocalPlayerLogo() const { return logo_; }
  void ClearGameList();
  // Another field size was chosen: the list waits for the lobby of that size.
  void ClickButfield(int i);
  void UpdateOnlineGameList(const NetGameLobby& lobby);
  void ElementClick(const std::string& index);
  // The spectators' list arrived: one row with a "Watch" button for each table.
  void UpdateWatchList(const std::vector<NetWatchTable>& tables);
  // Opens the watch view of table `index`.
  void WatchClick(const std::string& index);
  void DropConfigUnActivatePlayer();
  void NetActionMessage(const std::string& code);
  // After a sign-in: asks the server about the online match kept from a crash or a lost
  // connection, and offers to return to it while it runs with this player in his seat.
  void OfferReturn();
  // A player's icon was tapped on the match screen: the player menu (information, a chat phrase,
  // friend, like, complaint) for another present human of a running online match, else his
  // statistics.
  void ActionSendMessage(const Ref<Player>& player);

  // True when the game is open to all, or `index` (read as an integer, 0 when it is not one) is
  // in `friendslist`.
  static bool Checkonlyfriends(const std::string& index, const std::vector<int>& friendslist,
                               bool onlyfriends);
  // The field size to show among the first `sizes` (the game's field sizes): `current` when
  // offered, else the last offered one, else 0.
  static int SelectField(const std::vector<int>& indexfield, int current,
                         std::size_t sizes = CoreConfigController::fieldssizelist.size());

 private:
  engine::Node* RowOf(const std::string& id) const;
  void LayOutRows();
  void Popup(const std::string& text);
  void ToMainMenu();
  // The online screen is open or the current match is an online one.
  bool OnlineInUse() const;
  void ShowStatistics(const Ref<Player>& player);
  void ShowLocalRow();
  void AskReturn(const RejoinAnswer& answer);
  bool started_ = false;
  bool askingReturn_ = false;
  double watchListAsked_ = -1000;  // the game clock's time of the last spectators' list asked
  std::shared_ptr<engine::Picture> logo_;
  engine::Subscriptions subscriptions_;
};

class MenuOnlineLogin : public MonoPanel {
 public:
  MenuOnlineLogin();

  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  engine::Handle<NetController> netController;
  engine::Handle<MenuOnline> menuOnline;

  engine::Handle<engine::InputField> input_Login, input_Password;
  engine::Handle<engine::Text> Logininfo;
  engine::Handle<engine::Node> panelaccount, panellogout;
  engine::Handle<engine::Button> button_login, button_logout, button_accountin, button_cabinet,
      button_info_drop, button_info_reg, button_droppass, button_reg, button_closepanel;

  void PanelStart() override;
  void ActionShowPanel() override;
  void ButtonTryEnter();
  void ButtonTryRegistration();
  void ButtonDropPassword();
  void ActionInputLogin(const std::string& text);
  void ActionInputPassword(const std::string& text);
  void SetInfoLogin(const std::string& text);
  void SetShowButtonInLogin(bool act);

  static constexpr std::size_t kMinPassword = 8;

 private:
  bool InputsUsable();
  bool NewPasswordUsable();
  bool started_ = false;
};

struct OnlineScreens {
  MenuOnline* menuOnline = nullptr;
  MenuOnlineLogin* menuOnlineLogin = nullptr;
};

// Builds both screens under the menu layer `parent` and joins them to the menus' router.
OnlineScreens MakeOnlineScreens(engine::Node& parent, MenuController& menus, NetController& net,
                                MatchSetup* matchSetup);

}  // namespace nf
