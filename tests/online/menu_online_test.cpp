// SPDX-License-Identifier: GPL-3.0-or-later
// The online screen's lobby list and code handler on a headless scene: which games get rows, where
// the rows go, rows that follow the replies, the friends rule, and what the codes show.
#include "online/menu_online.h"

#include <gtest/gtest.h>

#include "battle/player_icon_gui.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/app.h"
#include "engine/scroll_rect.h"
#include "menus/menu_controller.h"
#include "menus/menu_statistics.h"
#include "menus/player_gui_table.h"
#include "online/net_controller.h"
#include "online/running_match.h"
#include "platform/random.h"
#include "platform/services.h"
#include "rules/rules_build.h"
#include "rules/score_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/container_button_select_field.h"
#include "toolkit/menu_builders.h"
#include "toolkit/popup_message.h"

namespace {

using nf::MenuOnline;
using nf::NetGame;
using nf::NetGameLobby;

NetGame Game(const std::string& id, int fieldIndex = 0, bool friendsOnly = false,
             const std::string& creator = "12") {
  NetGame g;
  g.gameTurn->netindex = id;
  g.gameSettings->indexgamename = fieldIndex;
  g.gameSettings->onlyfriends = friendsOnly;
  auto seat = g.players->AddNew();
  seat->dataplayer->playername = "Creator" + id;
  seat->netdatalogin->netindex = creator;
  auto free = g.players->AddNew();
  free->netdatalogin->netindex = "none";
  return g;
}

NetGameLobby Lobby(std::vector<NetGame> games) {
  NetGameLobby l;
  l.indexfield = {1};
  l.netgameslist = std::move(games);
  return l;
}

class OnlineScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Services::UseMemory();
    nf::CoreController::Reset();
    nf::CoreConfigController::Reset();
    platform::Random::Seed(3);
    nf::CoreBuildAll();
    app = std::make_unique<engine::App>(engine::AppOptions::Headless(width, height));
    auto& layer = app->canvas().AddChild("Menus");
    menus = &layer.AddComponent<nf::MenuController>();
    menus->Panel = &layer;
    net = &app->canvas().AddChild("NetController").AddComponent<nf::NetController>();
    auto screens = nf::MakeOnlineScreens(layer, *menus, *net, nullptr);
    online = screens.menuOnline;
    login = screens.menuOnlineLogin;
    app->Step(0.1);
  }
  void TearDown() override { app.reset(); }

  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (const auto& row : online->plsgamelist) names.push_back(row ? row->name() : "?");
    return names;
  }

  int width = 540, height = 960;  // the headless screen, in pixels
  std::unique_ptr<engine::App> app;
  nf::MenuController* menus = nullptr;
  nf::NetController* net = nullptr;
  MenuOnline* online = nullptr;
  nf::MenuOnlineLogin* login = nullptr;
};

TEST_F(OnlineScreen, RowsFollowTheRepliesAndLieOneUnderAnother) {
  online->UpdateOnlineGameList(Lobby({Game("1"), Game("2"), Game("3")}));
  ASSERT_EQ(RowNames(), (std::vector<std::string>{"game_1", "game_2", "game_3"}));
  const float h = online->rowHeight;
  for (int k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(online->plsgamelist[k]->rectTransform().anchoredPosition().y, -h * k) << k;
  EXPECT_FLOAT_EQ(online->ContentPlayersList->rectTransform().sizeDelta().y, 3 * h + 100);
  EXPECT_FALSE(online->label_empty->activeSelf());
  EXPECT_FALSE(online->blockcontent->activeSelf());

  // The same game again refreshes its row; a game missing from the reply loses its row.
  online->UpdateOnlineGameList(Lobby({Game("3"), Game("1")}));
  app->Step(0.05);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"game_1", "game_3"}));
  // An empty reply removes every row and shows the empty-list label.
  online->UpdateOnlineGameList(Lobby({}));
  EXPECT_TRUE(online->plsgamelist.empty());
  EXPECT_TRUE(online->label_empty->activeSelf());
}

// The local row is a score row: avatar, name, rank and score of the chosen field size; a tap on
// the avatar opens his statistics, not those of a match.
TEST_F(OnlineScreen, LocalRowIsAScoreRowWhoseAvatarOpensTheStatistics) {
  nf::Localization::selectlang = 1;
  auto& stats = nf::MakeMenuStatistics(app->canvas());
  menus->menuStatistics = &stats;
  auto& core = nf::CoreBuildAll();
  core.localplayer->dataplayer->playername = "Skipper";
  nf::DataTopScore::Data entry;
  entry.field = nf::CoreConfigController::fieldssizelist[0];
  entry.exp = 4321;
  entry.win = 17;
  core.localplayer->datatopscore->datalist = {entry};
  online->UpdateLocalPlayer();
  app->Step(0.05);
  auto* row = online->localPlayerGUI->GetComponentInChildren<nf::PlayerGUITable>(true);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->nameplayer->text(), "Skipper");
  EXPECT_EQ(row->score->text(), "4321");
  EXPECT_EQ(row->otherinfo->text(), "17");
  const auto ranks = nf::LocalizationText::index102();
  EXPECT_EQ(row->bestword->text(),
            ranks[static_cast<std::size_t>(nf::ScoreController::CalculateLevel(4321).lvl)]);
  ASSERT_NE(row->playerIconGUI, nullptr);

  // A refresh fills the same row again.
  core.localplayer->dataplayer->playername = "Captain";
  online->UpdateLocalPlayer();
  EXPECT_EQ(online->localPlayerGUI->GetComponentsInChildren<nf::PlayerGUITable>(true).size(), 1u);
  EXPECT_EQ(row->nameplayer->text(), "Captain");

  auto* tap = row->playerIconGUI->node().GetComponent<engine::Button>();
  ASSERT_NE(tap, nullptr);
  tap->onClick.Invoke();
  EXPECT_EQ(stats.player, core.localplayer);
  EXPECT_EQ(stats.fieldsize, entry.field);
  EXPECT_FALSE(stats.ingame);
}

// The lobby's field sizes are offered as buttons: today the one size, shown as the chosen one.
TEST_F(OnlineScreen, FieldSizeSelectorShowsTheOfferedSizeAsChosen) {
  auto* sizes = online->ButtonSelectFieldOnlineList.get();
  ASSERT_NE(sizes, nullptr);
  ASSERT_EQ(sizes->ButFieldList.size(), nf::CoreConfigController::fieldssizelist.size());
  const auto shown = [&] {
    std::vector<std::string> out;
    for (const auto& b : sizes->ButFieldList)
      if (b && b->node().activeInHierarchy()) {
        auto* label = b->node().GetComponentInChildren<engine::Text>();
        out.push_back((label ? label->text() : "?") + (b->interactable() ? "" : " chosen"));
      }
    return out;
  };
  menus->PanelStart();
  online->Panel->SetActive(true);
  // A server listing more sizes than the game has gets no extra button.
  for (const std::vector<int>& offered : {std::vector<int>{1}, std::vector<int>{1, 1, 1}}) {
    NetGameLobby lobby = Lobby({Game("1")});
    lobby.indexfield = offered;
    online->UpdateOnlineGameList(lobby);
    EXPECT_EQ(shown(), std::vector<std::string>{"10x10 chosen"});
  }
  // A size without games is not offered.
  NetGameLobby none = Lobby({});
  none.indexfield = {0};
  online->UpdateOnlineGameList(none);
  EXPECT_TRUE(shown().empty());

  // Choosing a size waits for its lobby: the list empties under the connecting overlay.
  online->UpdateOnlineGameList(Lobby({Game("1")}));
  ASSERT_EQ(online->plsgamelist.size(), 1u);
  sizes->onSelectField.Invoke(0);
  EXPECT_TRUE(online->plsgamelist.empty());
  EXPECT_TRUE(online->BlockShown());
}

TEST_F(OnlineScreen, ConnectingAndTheEmptyListAreNeverShownTogether) {
  online->ClearGameList();
  online->blockcontent->SetActive(true);  // waiting for the sign-in
  online->ClearGameList();
  EXPECT_FALSE(online->label_empty->activeSelf()) << "no verdict on the list while connecting";
  // The server's answer that no game is open ends the wait.
  online->UpdateOnlineGameList(Lobby({}));
  EXPECT_FALSE(online->blockcontent->activeSelf());
  EXPECT_TRUE(online->label_empty->activeSelf());
  nf::NetController::NetActionMessage.Raise(std::string("reg_NO"));  // a sign-in again
  EXPECT_FALSE(online->blockcontent->activeSelf() && online->label_empty->activeSelf());
}

TEST_F(OnlineScreen, SkippedGamesAndAGameOfAnotherSizeEndingThePass) {
  NetGame noSeats = Game("5");
  noSeats.players->playerslist.clear();
  online->blockcontent->SetActive(true);
  online->UpdateOnlineGameList(Lobby({noSeats, Game("6"), Game("7", 1), Game("8")}));
  // The game without seats is skipped; the one of another field size ends the pass before the
  // overlay is hidden and the rows laid out.
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"game_6"}));
  EXPECT_TRUE(online->blockcontent->activeSelf());
}

TEST_F(OnlineScreen, FriendsOnlyGamesAreListedToTheCreatorsFriends) {
  const struct {
    std::vector<int> friends;
    bool onlyFriends;
    bool listed;
  } cases[] = {{{}, false, true}, {{}, true, false}, {{12}, true, true}, {{4, 5}, true, false}};
  for (const auto& c : cases) {
    online->ClearGameList();
    nf::CoreBuildAll().localplayer->netparameters->friendslistindex = c.friends;
    online->UpdateOnlineGameList(Lobby({Game("9", 0, c.onlyFriends)}));
    EXPECT_EQ(online->plsgamelist.size(), c.listed ? 1u : 0u)
        << "friends " << c.friends.size() << " only " << c.onlyFriends;
  }
  EXPECT_TRUE(MenuOnline::Checkonlyfriends("x", {0}, true)) << "not a number reads as 0";
  EXPECT_EQ(MenuOnline::SelectField({0, 1, 1, 0}, 0, 4), 2);
  EXPECT_EQ(MenuOnline::SelectField({1, 1}, 1, 2), 1);
  EXPECT_EQ(MenuOnline::SelectField({0, 0}, 1, 2), 0);
}

TEST_F(OnlineScreen, TheLobbysFieldSizesAreReadOnlyWithinTheGamesList) {
  auto& config = nf::CoreConfigController::CoreBuild().configSystem;
  const int sizes = static_cast<int>(nf::CoreConfigController::fieldssizelist.size());
  const struct {
    std::vector<int> indexfield;
    int stored;
  } cases[] = {
      {{0, 0, 0, 1}, 0},  // only a size the game lacks is offered
      {{1, 1, 1, 1}, 0},
      {{1}, sizes + 3},  // a stored index beyond the list
      {{}, 0},
  };
  for (const auto& c : cases) {
    config.indexfieldselectonline = c.stored;
    auto lobby = Lobby({Game("1")});
    lobby.indexfield = c.indexfield;
    online->UpdateOnlineGameList(lobby);
    EXPECT_GE(config.indexfieldselectonline, 0);
    EXPECT_LT(config.indexfieldselectonline, sizes) << "stored " << c.stored;
  }
}

TEST_F(OnlineScreen, CodesShowTheAccountControlsAndTheLoginTexts) {
  nf::NetController::NetActionMessage.Raise(std::string("reg_0"));
  EXPECT_TRUE(login->panelaccount->activeSelf());
  EXPECT_TRUE(online->button_accountin->node().activeSelf()) << "a guest may sign in";
  EXPECT_FALSE(login->panellogout->activeSelf());
  EXPECT_TRUE(online->button_makegame->node().activeSelf());

  nf::Localization::selectlang = 1;
  nf::NetController::NetActionMessage.Raise(std::string("reg_2"));
  // A signed-in account reaches the cabinet and logout from the online screen.
  ASSERT_TRUE(online->button_accountin->node().activeSelf());
  EXPECT_EQ(online->button_accountin->node().GetComponentInChildren<engine::Text>(true)->text(),
            "Account");
  EXPECT_TRUE(login->panellogout->activeSelf());
  EXPECT_TRUE(login->button_cabinet->node().activeSelf());
  EXPECT_TRUE(login->button_logout->node().activeSelf());
  nf::NetController::NetActionMessage.Raise(std::string("reg_0"));
  EXPECT_EQ(online->button_accountin->node().GetComponentInChildren<engine::Text>(true)->text(),
            "Sign in");

  nf::NetController::NetActionMessage.Raise(std::string("reg_NO"));
  EXPECT_FALSE(online->button_makegame->node().activeSelf());

  nf::Localization::selectlang = 1;
  nf::NetController::NetActionMessage.Raise(std::string("401"));
  EXPECT_EQ(login->Logininfo->text(), "Enter mail and password");
  nf::NetController::NetActionMessage.Raise(std::string("400"));
  EXPECT_EQ(login->Logininfo->text(), "Confirm password reset via email");
}

TEST_F(OnlineScreen, ANewPasswordOfFewerThanEightCharactersIsNotSent) {
  auto& popup = nf::MakePopupMessage(app->canvas());
  app->Step(0.1);
  nf::Localization::selectlang = 1;
  login->input_Login->SetText("sailor@example.org");
  const auto said = [&] {
    auto* text = popup.Once ? popup.Once->GetComponentInChildren<engine::Text>(true) : nullptr;
    return text ? text->text() : std::string();
  };
  login->input_Password->SetText("Seven-7");
  login->ButtonTryRegistration();
  EXPECT_EQ(said(), "The password needs at least 8 characters");
  popup.Once = {};
  login->ButtonDropPassword();
  EXPECT_EQ(said(), "The password needs at least 8 characters");
  popup.Once = {};
  // Characters are counted, not bytes: eight will do, seven will not, however many bytes.
  login->input_Password->SetText("пароль12");
  login->ButtonTryRegistration();
  EXPECT_EQ(said(), "");
  login->input_Password->SetText("пароль1");
  login->ButtonTryRegistration();
  EXPECT_EQ(said(), "The password needs at least 8 characters");
}

// The registration sends the player's own name; one the server would clean down to nothing is
// refused here, in the player's language, and nothing goes out.
TEST_F(OnlineScreen, ARegistrationUnderANameOfNoLetterOrDigitIsRefusedOnTheDevice) {
  login->input_Login->SetText("sailor@example.org");
  login->input_Password->SetText("Sea-Wolf-7");
  const auto said = [&] { return login->Logininfo->text(); };
  auto& names = nf::CoreConfigController::CoreBuild().configSystem.playernames;
  const std::string english =
      "Online play needs a name of letters or digits: change the first name in Player names";
  const std::string russian =
      "Для игры в сети нужно имя из букв или цифр: исправьте первое имя в «Имена игроков»";
  for (const char* typed : {"★★★", "-_-", "日本語"}) {
    for (const int lang : {1, 0}) {
      nf::Localization::selectlang = lang;
      names = {typed, "Friend"};
      login->Logininfo->SetText("");
      const auto pending = net->http().Pending();
      login->ButtonTryRegistration();
      EXPECT_EQ(said(), lang == 1 ? english : russian) << typed;
      EXPECT_EQ(net->http().Pending(), pending) << "nothing is sent for " << typed;
    }
  }
  nf::Localization::selectlang = 1;
  names = {"Ёж 7", "Friend"};
  login->Logininfo->SetText("");
  login->ButtonTryRegistration();
  EXPECT_EQ(said(), "");
}

TEST_F(OnlineScreen, WithoutAServerTheScreenStaysClosed) {
  // The settings of this test name no server: online play is off and says why.
  ASSERT_FALSE(net->Available());
  EXPECT_NE(net->DisabledMessage().find("online play is off"), std::string::npos)
      << net->DisabledMessage();
  online->ActionShowPanel();
  EXPECT_FALSE(online->PanelShown());
}

}  // namespace

namespace {

class PlayerMenu : public OnlineScreen {
 protected:
  void SetUp() override {
    OnlineScreen::SetUp();
    ask = &nf::MakeAskPanel(app->canvas());
    app->Step(0.1);
    auto& core = nf::CoreBuildAll();
    core.gameState->gameSettings->indexgametype = nf::GameType::Net;
    core.gameState->gameTurn->gameturnindex = 3;
    core.localplayer->netdatalogin->netindex = "7";
  }
  nf::Ref<nf::Player> Other(int type = nf::PlayerType::Online) {
    auto p = nf::New<nf::Player>();
    p->dataplayer->playertype = type;
    p->dataplayer->playername = "Rival";
    p->netdatalogin->netindex = "8";
    p->datagamescore->resultat = nf::ScoreResultat::ingame;
    return p;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    if (!ask->Shown()) return out;
    for (const auto& b : ask->buttons)
      if (b && b->activeSelf())
        if (auto* t = b->GetComponentInChildren<engine::Text>()) out.push_back(t->text());
    return out;
  }
  nf::AskPanel* ask = nullptr;
};

TEST_F(PlayerMenu, OffersWhatFitsThePlayerAndEachSocialActionOncePerMatch) {
  nf::Localization::selectlang = 1;
  auto robot = Other(nf::PlayerType::CPU);
  online->ActionSendMessage(robot);
  EXPECT_TRUE(Labels().empty()) << "a robot's icon opens his statistics";
  auto gone = Other();
  gone->netdatalogin->status = nf::PlayerNetStatus::leftgame;
  online->ActionSendMessage(gone);
  EXPECT_TRUE(Labels().empty()) << "so does the icon of a player who left";

  auto guest = Other();
  online->ActionSendMessage(guest);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Information", "Message"}));
  ask->Hide();

  auto account = Other();
  account->netparameters->activation = 2;
  nf::CoreBuildAll().localplayer->netparameters->activation = 2;
  online->ActionSendMessage(account);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Information", "Message", "Add friends list...",
                                                "Like...", "Сomplain..."}));
  ask->Hide();
  net->senderCounter().sendlike = 1;
  account->netparameters->friendslistindex = {7};
  online->ActionSendMessage(account);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Information", "Message", "Сomplain..."}));
}

// The guide's page on friends and the cabinet names the controls a signed-in player really
// finds: the online screen's account button, then the cabinet and logout buttons, in both
// languages.
TEST_F(OnlineScreen, GuideNamesTheAccountCabinetAndLogoutButtonsAsTheyRead) {
  login->SetShowButtonInLogin(true);  // signed in: the account button reads Account
  const auto label = [](const engine::Node* node) {
    auto* text = node ? node->GetComponentInChildren<nf::menus::FixedText>(true) : nullptr;
    return text ? text->pair : nf::TextPair{};
  };
  const nf::TextPair account = label(&online->button_accountin->node());
  const nf::TextPair cabinet = label(&login->button_cabinet->node());
  const nf::TextPair logout = label(&login->button_logout->node());
  for (int lang : {0, 1}) {
    nf::Localization::selectlang = lang;
    const std::string page = nf::LocalizationText::index206();
    for (const auto* pair : {&account, &cabinet, &logout}) {
      const std::string& name = (*pair)[static_cast<std::size_t>(lang)];
      ASSERT_FALSE(name.empty());
      EXPECT_NE(page.find(name), std::string::npos) << "the guide misses \"" << name << "\"";
    }
  }
}

// A small landscape window: the dialog body must still fit the screen, and every entry, the
// ones past the fourth too, must come fully into the list's view when the list is scrolled.
class SmallWindowPlayerMenu : public PlayerMenu {
 protected:
  void SetUp() override {
    width = 640;
    height = 360;
    PlayerMenu::SetUp();
  }
  // Each entry scrolled into view in turn lies inside the list's viewport and on the screen.
  void EveryEntryComesIntoView(std::size_t entries) {
    app->Step(0.1);
    ASSERT_EQ(ask->buttons.size(), entries);
    const engine::Rect screen = app->canvas().rectTransform().ScreenRect();
    const engine::Rect body = ask->imageBG->rectTransform().ScreenRect();
    EXPECT_GE(body.y, screen.y - 0.5f);
    EXPECT_LE(body.y + body.height, screen.y + screen.height + 0.5f);
    auto* scroll = ask->list->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const engine::Rect view = ask->list->rectTransform().ScreenRect();
    // A list longer than the body: its last entry starts out of view, below it.
    EXPECT_LT(ask->buttons.back()->rectTransform().ScreenRect().y, view.y);
    for (std::size_t i = 0; i < entries; ++i) {
      scroll->ScrollToShow(*ask->buttons[i]);
      app->Step(0.05);
      const engine::Rect row = ask->buttons[i]->rectTransform().ScreenRect();
      EXPECT_GE(row.y, view.y - 0.5f) << "entry " << i;
      EXPECT_LE(row.y + row.height, view.y + view.height + 0.5f) << "entry " << i;
    }
    // Scrolled to the end by the player, the last entry is whole.
    scroll->SetVerticalNormalizedPosition(0);
    app->Step(0.05);
    const engine::Rect last = ask->buttons.back()->rectTransform().ScreenRect();
    EXPECT_GE(last.y, view.y - 0.5f);
    EXPECT_LE(last.y + last.height, view.y + view.height + 0.5f);
  }
};

TEST_F(SmallWindowPlayerMenu, AllFiveEntriesAndAllChatPhrasesCanBeReached) {
  nf::Localization::selectlang = 1;
  auto account = Other();
  account->netparameters->activation = 2;
  nf::CoreBuildAll().localplayer->netparameters->activation = 2;
  online->ActionSendMessage(account);
  EveryEntryComesIntoView(5);
  // The second entry opens the chat phrases, a list far longer than the body.
  auto* chat = ask->buttons[1]->GetComponent<engine::Button>();
  ASSERT_NE(chat, nullptr);
  chat->onClick.Invoke();
  EveryEntryComesIntoView(nf::LocalizationText::index100().size());
}

}  // namespace

namespace {

TEST_F(OnlineScreen, ReportsOfTheClientNeverLeaveAMatchOnThisDevice) {
  auto& core = nf::CoreBuildAll();
  menus->PanelStart();
  core.gameState->gameSettings->indexgametype = nf::GameType::Single;
  menus->ActionHidePanel();  // a match on this device is in front
  for (const char* code : {"1004", "1001", "1002", "1000"}) {
    nf::NetController::NetActionMessage.Raise(std::string(code));
    EXPECT_FALSE(menus->PanelShown()) << code;
  }
  // In an online match the lost connection leads back to the main menu.
  core.gameState->gameSettings->indexgametype = nf::GameType::Net;
  nf::NetController::NetActionMessage.Raise(std::string("1004"));
  EXPECT_TRUE(menus->PanelShown());

  // A sign-in that ends while the online screen is closed leaves the lobby unpolled.
  net->pump().polls().SetList(true);
  nf::NetController::NetActionMessage.Raise(std::string("reg_0"));
  EXPECT_FALSE(net->repeatTikList());
}

TEST_F(OnlineScreen, AKeptMatchIsForgottenWhenTheServerSaysItIsGoneNotWhenTheLinkIsLost) {
  auto& core = nf::CoreBuildAll();
  menus->PanelStart();
  core.gameState->gameSettings->indexgametype = nf::GameType::Net;
  nf::StoredRunningMatch kept;
  kept.match = {"77", 1, "42", 0};
  kept.gametoken = "seat-token";
  kept.regtoken = "reg-token";
  const struct {
    const char* code;
    bool kept;
  } cases[] = {{"1004", true}, {"1100", true}, {"1001", false}, {"1002", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(nf::RunningMatchStore::Save(kept));
    nf::NetController::NetActionMessage.Raise(std::string(c.code));
    EXPECT_EQ(nf::RunningMatchStore::Load().has_value(), c.kept) << c.code;
  }
  // Quitting the game signs off, which leaves the match on the server.
  ASSERT_TRUE(nf::RunningMatchStore::Save(kept));
  net->ButtonLoginClose();
  EXPECT_FALSE(nf::RunningMatchStore::Load());
}

}  // namespace
